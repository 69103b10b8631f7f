#include "files/Playlist.h"

#include "files/MediaRecordFormat.h"
#include "files/TextLines.h"
#include "platform/core/Paths.h"

namespace {

// The text after the first occurrence of ch; FALSE when there is none.
BOOL TextAfter(const CString& line, char16_t ch, CString& text) {
    int pos = line.Find(ch);
    if (pos < 0) return FALSE;
    text = line.Mid(pos + 1);
    return TRUE;
}

void ParsePlsLine(const CString& line, const CString& lower, CStringArray& locations, CStringArray& titles) {
    if (lower == u"[playlist]" || lower.Find(u"numberofentries") >= 0) return;
    CString text;
    if (lower.Find(u"file") >= 0) {
        if (TextAfter(line, u'=', text)) locations.Add(text);
    } else if (lower.Find(u"title") >= 0) {
        if (TextAfter(line, u'=', text)) titles.Add(text);
    }
}

void ParseM3uLine(const CString& line, const CString& lower, CStringArray& locations, CStringArray& titles) {
    CString text;
    if (lower.Find(u"#extinf:-1") >= 0) {
        if (TextAfter(line, u',', text)) titles.Add(text);
    } else if (lower.Left(4) == u"http") {
        locations.Add(line);
    }
}

void WriteTopicM3uRaw(const CTopic& topic, CStdioFileEx& file, int* pCount) {
    for (const CMediaItem& item : topic.m_Media) {
        if (IsDiscFileItem(item)) continue;
        file.WriteString(CString(u"#EXTINF:-1,") + OneLine(item.m_strName) + kCrLf + OneLine(item.m_strUrl) + kCrLf +
                         kCrLf);
        if (pCount) ++*pCount;
    }
    for (const CTopic& child : topic.m_Children) WriteTopicM3uRaw(child, file, pCount);
}

BOOL ReadPlaylist(BOOL bPls, CContentsTree& tree, const CExtensionArray& extensions, const CString& dataFolder,
                  const PlaylistDownloader& download, const CString& source, const CString& topicName, int* pCount,
                  CString& strMessage) {
    strMessage.Empty();
    if (topicName.IsEmpty()) return FALSE;
    if (pCount) *pCount = 0;
    CMediaArray items;
    if (!ReadPlaylistItems(bPls, source, topicName, extensions, dataFolder, download, items, strMessage)) return FALSE;
    int n = AddPlaylistItems(tree, items, topicName);
    if (pCount) *pCount = n;
    return TRUE;
}

}  // namespace

BOOL ReadPlaylistEntries(const CString& fileName, BOOL bPls, CStringArray& locations, CStringArray& titles) {
    locations.RemoveAll();
    titles.RemoveAll();
    CStdioFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::typeText)) return FALSE;
    try {
        CString line;
        bool first = true;
        while (file.ReadString(line)) {
            // an editor's UTF-8 signature would hide a location on the first line
            if (first && line.Left(1) == u"\uFEFF") line = line.Mid(1);
            first = false;
            CString lower = line;
            lower.MakeLower();
            if (bPls)
                ParsePlsLine(line, lower, locations, titles);
            else
                ParseM3uLine(line, lower, locations, titles);
        }
        file.Close();
    } catch (const CException&) {
        file.Abort();
        locations.RemoveAll();
        titles.RemoveAll();
        return FALSE;
    }
    return TRUE;
}

void MakePlaylistItems(const CStringArray& locations, const CStringArray& titles, const CString& topicName,
                       const CExtensionArray& extensions, CMediaArray& items) {
    items.RemoveAll();
    for (INT_PTR i = 0; i < locations.GetSize(); ++i) {
        if (locations[i].IsEmpty()) continue;  // an empty "File=" is nothing to play
        CMediaItem item;
        CExtension ext;
        item.m_nType = extensions.ClassifyMediaPath(locations[i], ext) ? ext.m_nType : MT_AUDU;
        if (item.m_nType == MT_NONE) item.m_nType = MT_AUDU;
        item.m_strUrl = locations[i];
        item.m_strName = i < titles.GetSize() ? titles[i] : CString(u"Unknown");
        item.m_TopicNames.Add(topicName);
        items.Add(item);
    }
}

BOOL ReadPlaylistItems(BOOL bPls, const CString& source, const CString& topicName, const CExtensionArray& extensions,
                       const CString& dataFolder, const PlaylistDownloader& download, CMediaArray& items,
                       CString& strMessage) {
    items.RemoveAll();
    strMessage.Empty();
    if (topicName.IsEmpty()) return FALSE;
    CString fileName = source;
    if (source.Left(4) == u"http") {
        fileName = PathJoin(dataFolder, u"results.txt");
        CString error;
        if (!download || !download(source, fileName, &error, kPlaylistMaxBytes)) {
            strMessage.Format(bPls ? u"CKorvoDoc ReadPls - GetInternetData failed: %s\n"
                                   : u"CKorvoDoc ReadM3u - GetInternetData failed: %s\n",
                              error);
            return FALSE;
        }
    }
    CStringArray locations, titles;
    if (!ReadPlaylistEntries(fileName, bPls, locations, titles)) return FALSE;
    MakePlaylistItems(locations, titles, topicName, extensions, items);
    return items.GetSize() > 0;
}

int AddPlaylistItems(CContentsTree& tree, const CMediaArray& items, const CString& topicName) {
    return PlaceItemsUnderTopic(tree, items, topicName);
}

BOOL ReadPls(CContentsTree& tree, const CExtensionArray& extensions, const CString& dataFolder,
             const PlaylistDownloader& download, const CString& source, const CString& topicName, int* pCount,
             CString& strMessage) {
    return ReadPlaylist(TRUE, tree, extensions, dataFolder, download, source, topicName, pCount, strMessage);
}

BOOL ReadM3u(CContentsTree& tree, const CExtensionArray& extensions, const CString& dataFolder,
             const PlaylistDownloader& download, const CString& source, const CString& topicName, int* pCount,
             CString& strMessage) {
    return ReadPlaylist(FALSE, tree, extensions, dataFolder, download, source, topicName, pCount, strMessage);
}

BOOL IsPlsPlaylistUrl(const CString& url) { return url.Find(u"pls") >= 0; }

BOOL WriteM3uHeader(CStdioFileEx& file) {
    try {
        file.WriteString(u"\r\n#EXTM3U\r\n\r\n");
        file.Flush();
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

BOOL WriteM3u(const CContentsTree& tree, CStdioFileEx& file, int* pCount) {
    if (pCount) *pCount = 0;
    if (tree.m_Topics.GetSize() == 0) return FALSE;
    if (!WriteM3uHeader(file)) return FALSE;
    for (const CTopic& topic : tree.m_Topics)
        if (!WriteTopicM3u(topic, file, pCount)) return FALSE;
    return TRUE;
}

BOOL WriteTopicM3u(const CTopic& topic, CStdioFileEx& file, int* pCount) {
    try {
        WriteTopicM3uRaw(topic, file, pCount);
        file.Flush();
    } catch (const CException& e) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}
