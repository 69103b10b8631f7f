// Import and export of the whole Contents or one topic, after their dialogs.

#include "app/KorvoDoc.h"
#include "files/MediaRecordFormat.h"
#include "files/Playlist.h"
#include "files/StdioFileEx.h"
#include "net/Curlinet.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Wait.h"

namespace {
UINT TextWriteFlags(BOOL bUnicode) {
    UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::typeText;
    return bUnicode ? flags | CStdioFileEx::modeUnicodeText : flags;
}

// Adds the topic's own items to those of all its subtopics: 2 of its own and children with 3 and 0
// give 5. An item that stands in two topics counts twice.
int CountMedia(const CTopic& topic) {
    int n = static_cast<int>(topic.m_Media.GetSize());
    for (const auto& child : topic.m_Children) n += CountMedia(child);
    return n;
}

void Show(const CString& text) { AfxMessageBox(text, MB_OK); }

// Runs write on the opened file: it replaces what was there only when write succeeded (a failed
// export leaves the file that was there); a file error is reported and counts as a failure.
template <class Write>
BOOL WriteWhole(CStdioFileEx& file, Write write) {
    // Close is inside the try, so an error while the last data is flushed also counts as a
    // failure. When write returns false nothing is shown here; the caller has to report it.
    try {
        const BOOL ok = write() ? TRUE : FALSE;
        if (ok)
            file.Close();
        else
            file.Abort();
        return ok;
    } catch (CException& e) {
        e.ReportError();
        file.Abort();
        return FALSE;
    }
}
}  // namespace

// A dat export takes the same path as saving the Contents, with its own file handling and its bar
// on overwriting. The two text formats share one open and one WriteWhole.
BOOL CKorvoDoc::OnExport(const ExportOptions& options) {
    const CString& path = options.strPath;
    CString text;
    if (options.nFormat == ExportOptions::dat) {
        // A failed write has shown its file-error message already.
        if (!WriteContentsFile(path)) {
            text.Format(u"Export to %s failed.", path);
            Show(text);
            return FALSE;
        }
        // Counted from the tree in memory after the write, for the message only.
        int topics = 0, media = 0;
        m_Contents.CountTopicsAndMedia(topics, media);
        text.Format(u"%d Topics and %d Media items saved to %s.", topics, media, path);
        Show(text);
        return TRUE;
    }
    // An unknown format ends before the open, so no file is created for it.
    if (options.nFormat != ExportOptions::mrf && options.nFormat != ExportOptions::m3u) return FALSE;
    CStdioFileEx file;
    int count = 0;
    // When the open fails, WriteWhole is skipped and ok stays FALSE, so both kinds of failure end
    // in the same message below.
    BOOL ok = file.Open(path, TextWriteFlags(options.bUnicode));
    if (ok) {
        // The writers fill count through the captured reference; it is used only after ok has been
        // checked.
        ok = WriteWhole(file, [&]() -> BOOL {
            if (options.nFormat == ExportOptions::mrf)
                return WriteMediaRecords(m_Contents, file, m_Aliases, options.bExcludeDisc, options.bWriteAliases,
                                         count);
            return WriteM3u(m_Contents, file, &count);
        });
    }
    if (!ok) {
        text.Format(u"Export to %s failed.", path);
        Show(text);
        return FALSE;
    }
    text.Format(u"%d Media records saved to %s.", count, path);
    Show(text);
    return TRUE;
}

// Finds the topic and checks that it has media before askOptions is called, so the user is not
// asked for a file when there is nothing to export. The writers work on the copy in topic, not on
// the tree.
BOOL CKorvoDoc::ExportTopic(CNodeArray path, const std::function<bool(ExportOptions&)>& askOptions) {
    CTopic topic;
    if (!m_Contents.GetTopicCopy(path, topic)) {
        Show(u"Topic error - export failed");
        return FALSE;
    }
    if (CountMedia(topic) == 0) {
        Show(u"No media items in Topic - export failed");
        return FALSE;
    }
    ExportOptions options;
    // A missing callback and a refused one both end quietly, as a cancel.
    if (!askOptions || !askOptions(options)) return FALSE;
    // The dat writer puts out all of m_Contents and has no form for a single topic.
    if (options.nFormat == ExportOptions::dat) {
        Show(u"Cannot export topic to .dat file.");
        return FALSE;
    }
    if (options.nFormat != ExportOptions::mrf && options.nFormat != ExportOptions::m3u) return FALSE;
    CStdioFileEx file;
    if (!file.Open(options.strPath, TextWriteFlags(options.bUnicode))) {
        Show(u"File open error - export failed");
        return FALSE;
    }
    int count = 0;
    const BOOL ok = WriteWhole(file, [&]() -> BOOL {
        // The topic writers are called after a separate header call. The && stops at the first
        // failure, and WriteWhole then aborts the file.
        if (options.nFormat == ExportOptions::mrf)
            return WriteMediaRecordHeader(file) &&
                   WriteTopicRecords(topic, file, m_Aliases, options.bExcludeDisc, options.bWriteAliases, count);
        return WriteM3uHeader(file) && WriteTopicM3u(topic, file, &count);
    });
    CString text;
    if (!ok) {
        text.Format(u"Topic export to %s failed.", options.strPath);
        Show(text);
        return FALSE;
    }
    text.Format(u"%d Media records saved to %s.", count, options.strPath);
    Show(text);
    return TRUE;
}

// A break leads to the common failure message at the end, while a return skips it. The dat case
// returns directly because its reader has already spoken.
BOOL CKorvoDoc::OnImport(const ImportOptions& options) {
    const CString& path = options.strPath;
    CString text;
    int count = 0;
    switch (options.nSource) {
        case ImportOptions::dat: {
            // The reader shows its own messages; the Contents count as changed either way.
            BOOL ok = ReadContentsFile(path);
            m_bModified = 1;
            return ok;
        }
        case ImportOptions::mrf: {
            // An empty topic name stands for overwriting. It comes from bOverwrite or from an
            // empty strTopic, and both take the first branch below.
            CString topic = options.bOverwrite ? CString() : options.strTopic;
            if (!ReadMediaRecordFile(m_Contents, path, topic, m_Aliases, count)) break;
            if (topic.IsEmpty()) {
                Refresh(kRegather | kShowFavorites | kRebuildTree | kRefillList, nullptr);
                text.Format(u"Contents overwritten with %d Media Items.", count);
            } else {
                Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
                text.Format(u"%d Media Items placed under %s Topic.", count, topic);
            }
            m_bModified = 1;
            Show(text);
            return TRUE;
        }
        case ImportOptions::pls:
        // No Refresh is needed in this case: ReadPls and ReadM3u both go through ReadPlaylist,
        // which refreshes on success. On failure the reader's own message, if it has one, comes
        // before the general one.
        case ImportOptions::m3u: {
            BOOL ok = options.nSource == ImportOptions::pls ? ReadPls(path, options.strTopic, &count)
                                                            : ReadM3u(path, options.strTopic, &count);
            if (!ok) break;
            m_bModified = 1;
            text.Format(u"%d Media Items placed under %s Topic.", count, options.strTopic);
            Show(text);
            return TRUE;
        }
        default: return FALSE;
    }
    text.Format(u"Import from %s failed.", path);
    Show(text);
    return FALSE;
}

namespace {
// Passed to the playlist readers as their download function, so they need not know about waiting
// or cancelling. The cancel event goes on to the transfer, and ok stays FALSE unless
// GetInternetData reports success.
BOOL DownloadPlaylist(const CString& url, const CString& file, CString* pError, DWORD nMaxBytes) {
    BOOL ok = FALSE;
    RunWhileWaiting(
        [&](CEvent* pCancel) {
            CCurlinet curl;
            curl.SetCancelEvent(pCancel);
            ok = curl.GetInternetData(url, file, pError, nMaxBytes);
        },
        {}, u"Downloading " + url + u" ...");
    return ok;
}
}  // namespace

// Both playlist kinds: the reader adds the items, the document shows its message and refreshes.
BOOL CKorvoDoc::ReadPlaylist(BOOL bPls, const CString& source, const CString& topicName, int* pCount) {
    int count = 0;
    CString message;
    // The :: picks the free functions. The members of the same names call this method, so they are
    // not what is meant here.
    auto* reader = bPls ? &::ReadPls : &::ReadM3u;
    BOOL ok = reader(m_Contents, m_Extensions, m_strDataFolder, DownloadPlaylist, source, topicName, &count, message);
    // The count and the message are handed on before ok is looked at, so a failed read still sets
    // the count, and a successful one may show a message too.
    if (pCount) *pCount = count;
    if (!message.IsEmpty()) Show(message);
    if (!ok) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::ReadPls(const CString& source, const CString& topicName, int* pCount) {
    return ReadPlaylist(TRUE, source, topicName, pCount);
}

BOOL CKorvoDoc::ReadM3u(const CString& source, const CString& topicName, int* pCount) {
    return ReadPlaylist(FALSE, source, topicName, pCount);
}

// path and item are taken by value, so they still hold the chosen entry after the import has added
// to m_Contents. Whatever IsPlsPlaylistUrl does not accept is read as M3U.
BOOL CKorvoDoc::ImportPlaylistFromItem(CNodeArray path, CMediaItem item, const CString& topicName, BOOL bDeleteItem) {
    int count = 0;
    BOOL ok = IsPlsPlaylistUrl(item.m_strUrl) ? ReadPls(item.m_strUrl, topicName, &count)
                                              : ReadM3u(item.m_strUrl, topicName, &count);
    if (!ok) {
        AfxMessageBox(u"No radio stations in Playlist.", MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    // The playlist entry is removed only after its stations are in. A failed delete is shown but
    // still returns TRUE, as the import itself succeeded.
    if (bDeleteItem && !DeleteMediaItem(path, item)) AfxMessageBox(u"Playlist delete failed.", MB_OK);
    return TRUE;
}
