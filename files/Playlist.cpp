/*
 * Turns PLS and M3U text into media items of one root topic, and writes topics back out as M3U.
 * Reading runs in stages: a source beginning with "http" is first downloaded to a file, its lines
 * are gathered into parallel arrays of locations and titles, the pairs become classified items,
 * and the tree is touched last, so a failure in an earlier stage leaves it unchanged. Writing
 * recurses through the topics and lets file exceptions rise to WriteTopicM3u, which reports them.
 */
#include "files/Playlist.h"

#include "files/MediaRecordFormat.h"
#include "files/TextLines.h"
#include "platform/core/Paths.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One playlist's entries while it is read: each location keeps the title that names it.
class CEntryCollector {
public:
    // Both arrays must be empty here: the positions handed out by Entry also index m_bHasFile,
    // which starts empty.
    explicit CEntryCollector(CStringArray& locations, CStringArray& titles)
        : m_locations(locations), m_titles(titles) {}

    // PLS: the key is the text before the first "="; TitleN names FileN, keys without a number
    // pair in order of appearance.
    void PlsLine(const CString& line) {
        int eq = line.Find(u'=');
        if (eq < 0) return;
        CString key = line.Left(eq);
        key.Trim();
        key.MakeLower();
        CString value = line.Mid(eq + 1);
        CString number;
        if (key.Left(4) == u"file")
            number = key.Mid(4);
        else if (key.Left(5) == u"title")
            number = key.Mid(5);
        else
            return;
        for (char16_t c : number.str())
            if (c < u'0' || c > u'9') return;  // "filename=", "titles=": not an entry key
        const bool isFile = key[0] == u'f';
        // A bare "File=" or "Title=" gets past the digit check with an empty number. It is paired
        // by its own counter instead: the second bare File and the second bare Title both become
        // "#1". The "#" keeps these keys apart from real numbers such as "1".
        if (number.IsEmpty()) number.Format(u"#%d", isFile ? m_nUnnumberedFiles++ : m_nUnnumberedTitles++);
        INT_PTR at = Entry(number);
        if (isFile) {
            // The first File line of a number wins. The flag is tested rather than the location,
            // so an empty "File1=" also counts as seen and the slot enters m_fileOrder only once.
            if (!m_bHasFile[static_cast<size_t>(at)]) {
                m_locations[at] = value;
                m_bHasFile[static_cast<size_t>(at)] = true;
                m_fileOrder.push_back(at);
            }
        } else if (m_titles[at].IsEmpty()) {
            // The title may come before its File line; Entry has then made a slot whose location
            // is still empty.
            m_titles[at] = value;
        }
    }

    // M3U: an "#EXTINF:" line of any duration names the next location line; other "#" lines
    // and blank lines keep it waiting; a location that is not http(s) is skipped with it.
    // Playlists written by hand indent their "#" lines with blanks or tabs.
    void M3uLine(const CString& line, const CString& lower) {
        CString head = lower;
        head.TrimLeft(u" \t");
        if (head.Left(8) == u"#extinf:") {
            // Cut from the original line, not the lower-case one, and only at the first comma:
            // "#EXTINF:-1,One, Two" gives "One, Two". Without a comma any title still waiting is
            // dropped.
            int comma = line.Find(u',');
            m_pendingTitle = comma >= 0 ? line.Mid(comma + 1) : CString();
            return;
        }
        CString trimmed = head;
        trimmed.Trim();
        if (trimmed.IsEmpty() || head.Left(1) == u"#") return;
        if (lower.Left(4) == u"http") {
            m_locations.Add(line);
            m_titles.Add(m_pendingTitle);
        }
        // Cleared for a skipped location too, or its title would go to the next one.
        m_pendingTitle.Empty();
    }

    // PLS entries in the order of their File keys; titles whose File key never came go.
    void Finish() {
        // M3uLine never fills m_bHasFile, so for an M3U the arrays are already final; going on
        // would replace them with empty ones.
        if (m_bHasFile.empty()) return;
        CStringArray locations, titles;
        // For the lines Title1=A, File2=x, File1=y the slots are 0 for "1" and 1 for "2", and
        // m_fileOrder is 1, 0. The result is x without a title, then y with title A.
        for (INT_PTR at : m_fileOrder) {
            locations.Add(m_locations[at]);
            titles.Add(m_titles[at]);
        }
        m_locations.vec() = std::move(locations.vec());
        m_titles.vec() = std::move(titles.vec());
    }

private:
    // Finds the slot of a number or makes an empty one. Locations, titles and flags grow together
    // here, so one index serves all three. Numbers are compared as text: "1" and "01" are
    // different entries.
    INT_PTR Entry(const CString& number) {
        std::u16string key = number.str();
        auto it = m_index.find(key);
        if (it != m_index.end()) return it->second;
        INT_PTR at = m_locations.Add(CString());
        m_titles.Add(CString());
        m_bHasFile.push_back(false);
        m_index.emplace(std::move(key), at);
        return at;
    }

    CStringArray& m_locations;
    CStringArray& m_titles;
    CString m_pendingTitle;
    std::unordered_map<std::u16string, INT_PTR> m_index;
    std::vector<bool> m_bHasFile;
    std::vector<INT_PTR> m_fileOrder;
    int m_nUnnumberedFiles = 0;
    int m_nUnnumberedTitles = 0;
};

void WriteTopicM3uRaw(const CTopic& topic, CStdioFileEx& file, int* pCount) {
    for (const CMediaItem& item : topic.m_Media) {
        if (IsDiscFileItem(item)) continue;
        // The format goes by line position, so a line break inside a name or URL would split the
        // entry; both values pass through OneLine first.
        file.WriteString(CString(u"#EXTINF:-1,") + OneLine(item.m_strName) + kCrLf + OneLine(item.m_strUrl) + kCrLf +
                         kCrLf);
        if (pCount) ++*pCount;
    }
    for (const CTopic& child : topic.m_Children) WriteTopicM3uRaw(child, file, pCount);
}

// Common body of ReadPls and ReadM3u. With an empty topic name *pCount is left untouched; after
// any later failure it is 0.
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
        CEntryCollector entries(locations, titles);
        while (file.ReadString(line)) {
            // an editor's UTF-8 signature would hide a location on the first line
            if (first && line.Left(1) == u"\uFEFF") line = line.Mid(1);
            first = false;
            if (bPls) {
                entries.PlsLine(line);
            } else {
                CString lower = line;
                lower.MakeLower();
                entries.M3uLine(line, lower);
            }
        }
        // PLS entries reach their final order, and titles without a File line go, only in this
        // call.
        entries.Finish();
        file.Close();
    } catch (const CException&) {
        file.Abort();
        // Entries gathered before the error are dropped, so a partly read file is not taken for a
        // short playlist.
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
        // The table may know the extension and still give MT_NONE, so the fallback is needed a
        // second time.
        if (item.m_nType == MT_NONE) item.m_nType = MT_AUDU;
        item.m_strUrl = locations[i];
        item.m_strName = i < titles.GetSize() && !titles[i].IsEmpty() ? titles[i] : CString(u"Unknown");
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
        // The name is fixed, so every download into the same data folder uses this one file.
        fileName = PathJoin(dataFolder, u"results.txt");
        CString error;
        // An empty std::function would throw when called, so it is tested first and treated as a
        // failed download with no error text.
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
    // A readable playlist without usable entries gives FALSE with strMessage empty; only a failed
    // download sets a text.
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
        // Flushed inside the try block so that an error appearing only when buffered text is
        // written out is reported here as well.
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
    // Stops at the first topic that fails; *pCount then keeps what was counted up to that point.
    for (const CTopic& topic : tree.m_Topics)
        if (!WriteTopicM3u(topic, file, pCount)) return FALSE;
    return TRUE;
}

// Adds to *pCount without resetting it, which lets WriteM3u sum over its topics; a caller using it
// alone must set the start value.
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
