#pragma once
// Downloads one URL over HTTP(S) into a file with libcurl. One object per download, on the
// caller's stack; the body is streamed to the file and never kept in memory.

#include <curl/curl.h>

#include <cstddef>

#include "platform/core/File.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"

class CCurlinet {
public:
    CCurlinet() = default;
    ~CCurlinet() = default;
    CCurlinet(const CCurlinet&) = delete;
    CCurlinet& operator=(const CCurlinet&) = delete;

    /// Blocking download of strUrl into strFile (created or truncated). nMaxBytes 0 = no
    /// limit. On a transfer failure *pstrError gets a readable text; other failures leave it.
    /// An answer with an HTTP error status (400 and above) is such a failure, its text
    /// "Download Failed: Error HTTP error " and the status; its body is not stored.
    BOOL GetInternetData(const CString& strUrl, const CString& strFile, CString* pstrError, DWORD nMaxBytes = 0);

    /// The same download for a worker thread: statuses and whole-MiB progress go to
    /// hNotifyWnd (UM_STATUS_TEXT, UM_PROGRESS_POS); pCancelEvent (auto-reset, not owned)
    /// stops it. The byte limit is the setting station_list_max_bytes; nothing here opens a
    /// message box (the texts go out as statuses and in the error text).
    BOOL GetInternetDataUnicodeThread(const CString& strUrl, const CString& strFile, CString* pstrError, HWND hOwnerWnd,
                                      HWND hNotifyWnd, CEvent* pCancelEvent);

    /// libcurl's write callback; userp is the CCurlinet.
    static size_t CurlWriteCallback(char* data, size_t size, size_t count, void* userp);
    /// libcurl's transfer-info callback; userp is the CCurlinet.
    static int CurlXferInfoCallback(void* userp, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                    curl_off_t ulNow);

    /// The status line to the notify window (::PostStatus, with its pause).
    void PostStatus(const CString& strText);
    /// Posts UM_PROGRESS_POS with n; nothing without a notify window.
    void PostProgress(int n);

    /// The two certificate locations: CAINFO file and CAPATH folder. By default
    /// <start-up folder>/Curl_Local/bin/cacert.pem and its folder (which also holds
    /// curl-ca-bundle.crt); the setting "ca_bundle" names another CA file instead.
    static void GetCertificatePaths(CString& strCaFile, CString& strCaFolder);

    /// Lets GetInternetData be given up: a set event (not owned; null for none) aborts the
    /// transfer with "Download canceled by user.".
    void SetCancelEvent(CEvent* pCancelEvent) { m_pCancelEvent = pCancelEvent; }
    /// No message boxes from the callbacks (a download whose outcome nobody looks at).
    void SetQuiet(BOOL bQuiet) { m_bQuiet = bQuiet; }

    /// The caller answers a body over the byte limit itself (IsTooLong), without the box.
    void SetTooLongAnswered(BOOL bAnswered) { m_bTooLongAnswered = bAnswered; }
    /// The last download was given up because its body went over the byte limit.
    BOOL IsTooLong() const { return m_bTooLong; }

    /// libcurl's detailed text of the last failure (CURLOPT_ERRORBUFFER).
    char* ErrorBuffer() { return m_errorBuffer; }
    /// The HTTP status of a transfer refused for it (400 and above); 0 otherwise.
    void SetHttpStatus(long nStatus) { m_nHttpStatus = nStatus; }

private:
    // "Download Failed: Error " and libcurl's text (the status for an HTTP error), with the
    // cause for time-outs and redirects.
    CString FailureText(CURLcode code) const;
    // A text for the user from a callback: a box on the calling thread, a status on a worker.
    void Tell(const CString& strText);

    size_t OnWriteData(const char* data, size_t size, size_t count);
    int OnXferInfo(curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

    HWND m_hOwnerWnd = nullptr;
    HWND m_hNotifyWnd = nullptr;
    CEvent* m_pCancelEvent = nullptr;
    int m_nLastProgress = -1;
    CFile m_file;
    DWORD m_nBytesWritten = 0;
    DWORD m_nMaxBytes = 0;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    BOOL m_bQuiet = FALSE;
    BOOL m_bTooLongAnswered = FALSE;
    BOOL m_bTooLong = FALSE;
    long m_nHttpStatus = 0;
};
