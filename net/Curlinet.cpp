/*
 * Two blocking downloads share one path here: the output file is opened, NarrowArgs converts the
 * texts for libcurl, SetTransferOptions configures the handle and RunTransfer performs and frees
 * it. While curl_easy_perform runs, libcurl calls back into the same object, where OnWriteData
 * stores the body and OnXferInfo reports progress and looks for a cancel. The callbacks explain
 * themselves through members such as m_bTooLong and the error buffer, so these are reset before a
 * transfer. FailureText turns the result code into the user's text, and it needs the HTTP status
 * that RunTransfer saved before the handle was freed.
 */
#include "net/Curlinet.h"

#include <cerrno>
#include <string>

#include "net/NetSettings.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Program.h"
#include "platform/core/Settings.h"

namespace {
// Both texts are compared whole with what curl_easy_strerror returns, so a different wording
// simply gets no hint about the connection, or no cancel text in the worker download.
const char16_t kResolveFailed[] = u"Couldn't resolve host name";
const char16_t kAborted[] = u"Operation was aborted by an application callback";

// The service defaults are in place before anyone reads them.
const bool kDefaultsRegistered = (RegisterNetDefaults(), true);

// Only the two schemes this class is for, also after a redirect.
const char kProtocols[] = "http,https";

// Everything libcurl needs as narrow text; false when a text converts to nothing.
struct NarrowArgs {
    std::string url, userAgent, caFile, caFolder;
    // The agent is left empty and unchecked when withAgent is false, so only a caller that passes
    // true may hand userAgent to libcurl.
    bool Make(const CString& strUrl, bool withAgent) {
        CString caFileW, caFolderW;
        CCurlinet::GetCertificatePaths(caFileW, caFolderW);
        url = NarrowFromWideText(strUrl.str());
        caFile = NativePath(caFileW);
        caFolder = NativePath(caFolderW);
        if (withAgent) userAgent = NetUserAgent();
        return !url.empty() && !caFile.empty() && !caFolder.empty() && (!withAgent || !userAgent.empty());
    }
};

// Swallows a failing Close, because it runs on the way out, where the outcome of the download is
// already decided; Abort then drops the file.
void CloseQuietly(CFile& file) {
    try {
        if (file.IsOpen()) file.Close();
    } catch (const CFileException&) { file.Abort(); }
}

// The cause collected in e stays here; callers see only success or failure. As modeCreate empties
// an existing file, a download that fails at a later step has already replaced the old content.
BOOL OpenOutput(CFile& file, const CString& strFile) {
    CFileException e;
    return file.Open(strFile, CFile::modeCreate | CFile::modeWrite, &e);
}
}  // namespace

void CCurlinet::GetCertificatePaths(CString& strCaFile, CString& strCaFolder) {
    CString custom = CKorvoSettings::Instance().Get(kSettingCaBundle);
    if (!custom.IsEmpty()) {
        strCaFile = custom;
        int slash = custom.ReverseFind(u'/');
        // The folder is what stands before the last slash: "/etc/ssl/ca.pem" has it at 8 and gives
        // "/etc/ssl", "/ca.pem" has it at 0 and gives "/", and a bare "ca.pem" has none and gives
        // the current folder.
        strCaFolder = slash > 0 ? custom.Left(slash) : (slash == 0 ? CString(u"/") : CString(u"."));
        return;
    }
    strCaFolder = PathJoin(GetProgramFolder(), u"Curl_Local/bin");
    strCaFile = PathJoin(strCaFolder, u"cacert.pem");
}

namespace {
// libcurl's own trace, into the debug log: its text lines and the headers, never the bodies.
int CurlDebugCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
    const char* what = nullptr;
    switch (type) {
        case CURLINFO_TEXT: what = "*"; break;
        case CURLINFO_HEADER_IN: what = "<"; break;
        case CURLINFO_HEADER_OUT: what = ">"; break;
        default: return 0;
    }
    // The data libcurl passes is not null-terminated, so the length must go along. The trailing
    // line end is cut afterwards because each log call is one line.
    std::string text(data, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    DebugLog("curl %s %s", what, text.c_str());
    return 0;
}

// What both downloads set: the URL, the body to our write callback, redirects followed within
// http(s), the peer verified against the certificate bundle.
void SetTransferOptions(CURL* curl, const NarrowArgs& args, CCurlinet* self) {
    // libcurl copies the string options, so args need not outlive them. The error buffer and the
    // self pointer are not copied: the object must stay in place until curl_easy_cleanup.
    curl_easy_setopt(curl, CURLOPT_URL, args.url.c_str());
    // Keeps the response headers out of the write callback, which would otherwise store them in
    // the file ahead of the body.
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CCurlinet::CurlWriteCallback);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Bounded in time: a server that never answers, trickles or redirects in a loop ends the
    // transfer with libcurl's own error.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(GetNetNumber(kSettingMaxRedirects, 10, 1000)));
    // A setting of 0 passes GetNetNumber: libcurl then falls back to its own 300 seconds for
    // connecting, while 0 redirects means that the first one already fails the transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(GetNetNumber(kSettingConnectTimeout, 15, 3600)));
    // Limit and time work as a pair: under 1 byte per second for 30 seconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT. A time of 0 switches this check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(GetNetNumber(kSettingLowSpeedTime, 30, 3600)));
    // Emptied first, since FailureText takes a non-empty buffer as the detail of this transfer and
    // would otherwise repeat that of an earlier one.
    self->ErrorBuffer()[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, self->ErrorBuffer());
    curl_easy_setopt(curl, CURLOPT_CAPATH, args.caFolder.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, args.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // An error page is no content: the transfer fails with the status instead of storing it.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // The callbacks cast this pointer straight back from void*, so it has to be passed as a
    // CCurlinet* and nothing else.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, self);
    if (IsDebugLogOn()) {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &CurlDebugCallback);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    // The list for redirects is separate from the one for the first URL; both are set so that a
    // redirect cannot lead to another scheme.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
}

// Runs the transfer and ends it; with progress, the transfer-info callback sees it and can
// give it up.
CURLcode RunTransfer(CURL* curl, const NarrowArgs& args, CCurlinet* self, bool bProgress) {
    if (bProgress) {
        // libcurl calls the transfer-info callback only while NOPROGRESS is 0. Without it a set
        // cancel event would go unnoticed.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CCurlinet::CurlXferInfoCallback);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, self);
    }
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // The status is asked for only when FAILONERROR refused the answer; every other outcome stores
    // 0, which also clears the status of an earlier transfer. It must be read before the cleanup
    // below, as it belongs to the handle.
    if (code == CURLE_HTTP_RETURNED_ERROR && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    self->SetHttpStatus(status);
    curl_easy_cleanup(curl);
    DebugLog("download %s: %s", args.url.c_str(), curl_easy_strerror(code));
    return code;
}

// A new transfer, or null with errno telling why.
CURL* NewTransfer() {
    curl_global_init(CURL_GLOBAL_ALL);
    return curl_easy_init();
}
}  // namespace

// Runs on the caller's thread. The early returns lie before NewTransfer, so that
// curl_global_cleanup below always has its curl_global_init; libcurl counts these calls, and a
// surplus cleanup would take the library from another user.
BOOL CCurlinet::GetInternetData(const CString& strUrl, const CString& strFile, CString* pstrError, DWORD nMaxBytes) {
    m_bTooLong = FALSE;
    m_nBytesWritten = 0;
    m_nMaxBytes = 0;
    if (nMaxBytes != 0) m_nMaxBytes = nMaxBytes;

    if (!OpenOutput(m_file, strFile)) return FALSE;

    NarrowArgs args;
    if (!args.Make(strUrl, false)) {
        CloseQuietly(m_file);
        return FALSE;
    }

    BOOL result = FALSE;
    CURL* curl = NewTransfer();
    if (!curl) {
        CString text;
        text.Format(u"EasyInit failed with %d", errno);
        AfxMessageBox(text);
    } else {
        SetTransferOptions(curl, args, this);
        // a user waiting for this download can give it up
        CURLcode code = RunTransfer(curl, args, this, m_pCancelEvent != nullptr);
        // Only a failed transfer writes *pstrError. The cancel text replaces whatever was built
        // before it, and needs an event to be set, as no other wish of the user ends this
        // transfer.
        if (code != CURLE_OK) {
            CString curlText = CString::FromUtf8(curl_easy_strerror(code));
            CString text = FailureText(code);
            if (curlText == CString(kResolveFailed)) text += u"\nAre you connected to the internet?";
            if (code == CURLE_ABORTED_BY_CALLBACK && m_pCancelEvent) text = u"Download canceled by user.";
            if (pstrError) *pstrError = text;
        } else {
            result = TRUE;
        }
    }
    curl_global_cleanup();
    CloseQuietly(m_file);
    return result;
}

BOOL CCurlinet::GetInternetDataUnicodeThread(const CString& strUrl, const CString& strFile, CString* pstrError,
                                             HWND hOwnerWnd, HWND hNotifyWnd, CEvent* pCancelEvent) {
    // All three handles are required up front, because the code below waits on the event and posts
    // to the window without asking again.
    if (!hOwnerWnd || !hNotifyWnd || !pCancelEvent) {
        if (pstrError) *pstrError = u"CCurlinet::GetInternetDataUnicodeThread param errors.\n";
        return FALSE;
    }
    m_hOwnerWnd = hOwnerWnd;
    m_hNotifyWnd = hNotifyWnd;
    m_pCancelEvent = pCancelEvent;
    // -1 marks that no progress was reported yet; OnXferInfo uses it to post the opening status
    // once per download.
    m_nLastProgress = -1;
    m_bTooLong = FALSE;
    m_nBytesWritten = 0;
    // The upper bound is the largest DWORD, so the cast loses nothing. A setting of 4294967296 is
    // over it and falls back to 536870912, while 0 means no limit in OnWriteData.
    m_nMaxBytes = static_cast<DWORD>(GetNetNumber(kSettingStationListMaxBytes, 536870912, 0xFFFFFFFFll));

    if (!OpenOutput(m_file, strFile)) return FALSE;

    NarrowArgs args;
    if (!args.Make(strUrl, true)) {
        CloseQuietly(m_file);
        return FALSE;
    }

    // A wait of 0 milliseconds only looks at the event. This catches a cancel given before the
    // transfer began, and as the event is auto-reset, the look also consumes it.
    if (WaitForSingleObject(m_pCancelEvent->m_hObject, 0) == WAIT_OBJECT_0) {
        CloseQuietly(m_file);
        PostStatus(u"Canceling download.");
        return FALSE;
    }

    PostStatus(u"Connecting to Radio Browser server.");

    BOOL result = FALSE;
    CURL* curl = NewTransfer();
    if (!curl) {
        CString text;
        text.Format(u"Connection failed with %d", errno);
        PostStatus(text);
    } else {
        SetTransferOptions(curl, args, this);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, args.userAgent.c_str());
        // The owner's event is always present here, so progress and cancel are always on.
        CURLcode code = RunTransfer(curl, args, this, true);
        if (code == CURLE_OK) {
            PostStatus(u"Download complete.");
            result = TRUE;
        } else {
            CString curlText = CString::FromUtf8(curl_easy_strerror(code));
            CString text = FailureText(code);
            if (curlText == CString(kResolveFailed))
                text += u"\r\nAre you connected to the internet?";
            else if (curlText == CString(kAborted))
                text = u"Download canceled by user.";
            if (pstrError) *pstrError = text;
            PostStatus(text);
        }
    }
    curl_global_cleanup();
    CloseQuietly(m_file);
    return result;
}

CString CCurlinet::FailureText(CURLcode code) const {
    // A refused answer with status 404 reads "Download Failed: Error HTTP error 404". With status
    // 0, when libcurl could not tell it, the code falls through to libcurl's general text.
    if (code == CURLE_HTTP_RETURNED_ERROR && m_nHttpStatus > 0) {
        CString text;
        text.Format(u"Download Failed: Error HTTP error %ld", m_nHttpStatus);
        return text;
    }
    // libcurl answers a header beyond its limit (100 KiB) with "Out of memory" and says no
    // more; memory itself ran short nowhere
    if (code == CURLE_OUT_OF_MEMORY) return u"Download Failed: Error The server's header was too long.";
    CString text = u"Download Failed: Error " + CString::FromUtf8(curl_easy_strerror(code));
    // For these two codes the general text does not say which limit was hit, so the detail from
    // the error buffer follows in brackets if there is one.
    if ((code == CURLE_OPERATION_TIMEDOUT || code == CURLE_TOO_MANY_REDIRECTS) && m_errorBuffer[0])
        text += u" (" + CString::FromUtf8(m_errorBuffer) + u")";
    return text;
}

// m_bQuiet silences only the box; with a notify window the text is posted even then.
void CCurlinet::Tell(const CString& strText) {
    if (m_hNotifyWnd)
        PostStatus(strText);
    else if (!m_bQuiet)
        AfxMessageBox(strText);
}

// libcurl takes plain C function pointers, so this static function finds the object through userp
// and passes the call on.
size_t CCurlinet::CurlWriteCallback(char* data, size_t size, size_t count, void* userp) {
    return static_cast<CCurlinet*>(userp)->OnWriteData(data, size, count);
}

int CCurlinet::CurlXferInfoCallback(void* userp, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                    curl_off_t ulNow) {
    return static_cast<CCurlinet*>(userp)->OnXferInfo(dlTotal, dlNow, ulTotal, ulNow);
}

// Returning anything but n makes libcurl end the transfer with CURLE_WRITE_ERROR; both failures
// use that by returning 0.
size_t CCurlinet::OnWriteData(const char* data, size_t size, size_t count) {
    size_t n = size * count;
    if (m_nMaxBytes != 0) {
        // Summed wide so that a huge chunk cannot wrap past the limit.
        unsigned long long sum = static_cast<unsigned long long>(m_nBytesWritten) + n;
        m_nBytesWritten = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(sum);
        // The chunk that crosses the limit is not written at all: with a limit of 100 and 90 bytes
        // stored, a chunk of 20 sums to 110 and leaves the file at 90. Exactly 100 is still
        // accepted.
        if (sum > m_nMaxBytes) {
            m_bTooLong = TRUE;
            if (!m_bTooLongAnswered) Tell(u"Cancelling download - maximum file size exceeded.");
            return 0;
        }
    }
    // The exception has to be caught here, because it must not travel through libcurl's C code,
    // which called this function.
    try {
        m_file.Write(data, static_cast<UINT>(n));
    } catch (const CFileException& e) {
        CString message;
        e.GetErrorMessage(message);
        Tell(u"Unknown error: " + message.Left(255));
        return 0;
    }
    return n;
}

int CCurlinet::OnXferInfo(curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t) {
    // Whole MiB, rounded down: 3500000 bytes give 3. libcurl calls this very often, so a message
    // goes out only when the number has grown.
    int mib = static_cast<int>(dlNow / 1048576);
    if (m_nLastProgress == -1) {
        PostStatus(u"Downloading Radio Browser data.\r\nPlease wait.");
        m_nLastProgress = 0;
        PostProgress(0);
    }
    if (mib > m_nLastProgress) {
        m_nLastProgress = mib;
        PostProgress(mib);
    }
    if (m_pCancelEvent && WaitForSingleObject(m_pCancelEvent->m_hObject, 0) == WAIT_OBJECT_0) {
        PostStatus(u"Canceling download.");
        // Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which the download
        // methods turn into their cancel text.
        return 1;
    }
    return 0;  // go on, without libcurl's own progress meter on standard error
}

void CCurlinet::PostStatus(const CString& strText) { ::PostStatus(m_hNotifyWnd, strText); }

void CCurlinet::PostProgress(int n) {
    if (!m_hNotifyWnd) return;
    PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, n);
}
