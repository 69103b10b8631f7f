// Radio Browser server discovery: the entry host's server list is scanned for mirror host names
// (four characters before the API domain) without parsing it as JSON.

#include "net/Curlinet.h"
#include "net/NetSettings.h"
#include "platform/core/File.h"
#include "platform/core/Settings.h"
#include "platform/core/Wait.h"
#include "radio/RadioBrowseDb.h"

namespace {
// Applied twice: as the limit handed to the download, and again by ParseServerFile to the file on
// disk, where exactly 2048 bytes still pass.
constexpr DWORD kMaxServerListBytes = 2048;
}  // namespace

// Downloads the list into strResultsPath, then lets ParseServerFile fill pServers from that file.
// Returns the number of distinct servers; 0 means failure, with the reason in pstrError. Both
// pointers are used without a test, so neither may be null.
int CRadioBrowseDb::GetServers(const CString& strResultsPath, CString* pstrError, CStringArray* pServers) {
    pServers->RemoveAll();
    RegisterNetDefaults();
    CString url = CKorvoSettings::Instance().Get(kSettingRbEntryUrl) + u"/json/servers";
    CString err;
    // Written inside the lambda through references and read after RunWhileWaiting, so the lambda
    // must have finished by the time that call returns.
    BOOL downloaded = FALSE, tooLong = FALSE;
    RunWhileWaiting(
        [&](CEvent* pCancel) {
            CCurlinet curl;
            curl.SetCancelEvent(pCancel);
            // Refused while it arrives once it is over the size the list may have, with the
            // list's own "too long" answer.
            curl.SetTooLongAnswered(TRUE);
            downloaded = curl.GetInternetData(url, strResultsPath, &err, kMaxServerListBytes);
            tooLong = curl.IsTooLong();
        },
        {}, u"Looking for a Radio Browser server ...");
    // Tested before the general failure, so that an oversized list gets its own message whatever
    // downloaded says.
    if (tooLong) {
        pstrError->Format(u"CRadioBrowseDb GetServers - file %s is too long.\n", strResultsPath);
        return 0;
    }
    if (!downloaded) {
        // Depends on the wording of the download's error text; if that wording changes, the
        // general message below is used instead.
        if (err.Find(u"Are you connected to the internet") >= 0)
            *pstrError = u"Radio Browser server not available - are you connected to the internet?";
        else
            pstrError->Format(u"Could not connect to Radio Browser server: %s", err);
        return 0;
    }
    return ParseServerFile(strResultsPath, CKorvoSettings::Instance().Get(kSettingRbApiDomain), pstrError, pServers);
}

// Turns each occurrence of strApiDomain into a server address from the text alone. With a
// 20-character domain found at position 10, start is 6 and end is 30, so 24 characters are taken.
int CRadioBrowseDb::ParseServerFile(const CString& strResultsPath, const CString& strApiDomain, CString* pstrError,
                                    CStringArray* pServers) {
    pServers->RemoveAll();
    CStdioFile file;
    CFileException e;
    if (!file.Open(strResultsPath, CFile::modeRead | CFile::typeText, &e)) {
        pstrError->Format(u"CRadioBrowseDb GetServers - can not open file %s, error = %u\n", strResultsPath,
                          static_cast<unsigned>(e.m_cause));
        return 0;
    }
    try {
        if (file.GetLength() > kMaxServerListBytes) {
            file.Abort();
            pstrError->Format(u"CRadioBrowseDb GetServers - file %s is too long.\n", strResultsPath);
            return 0;
        }
        {
            CString line;
            while (file.ReadString(line)) {
                int p = line.Find(strApiDomain);
                while (p >= 0) {
                    int start = p - 4;
                    int end = p + strApiDomain.GetLength();
                    // The name needs four characters before the domain and at least one after it
                    // on the same line, such as a closing quotation mark. One occurrence without
                    // them rejects the whole list, including servers already found.
                    if (start < 0 || end >= line.GetLength()) {
                        file.Abort();
                        pServers->RemoveAll();
                        *pstrError = u"CRadioBrowseDb GetServers - parsing error.\n";
                        return 0;
                    }
                    CString server = u"https://" + line.Mid(start, end - start);
                    bool known = false;
                    for (const CString& s : *pServers)
                        if (s == server) known = true;
                    if (!known) pServers->Add(server);
                    // Continues behind the domain just handled, so each pass moves forward and the
                    // loop ends.
                    p = line.Find(strApiDomain, end);
                }
            }
        }
    } catch (const CFileException& ex) {
        // A read error midway also drops the servers gathered so far; the caller gets a complete
        // list or an empty one.
        file.Abort();
        pServers->RemoveAll();
        pstrError->Format(u"CRadioBrowseDb GetServers - can not open file %s, error = %u\n", strResultsPath,
                          static_cast<unsigned>(ex.m_cause));
        return 0;
    }
    file.Abort();
    // A readable file without a single match counts as a failure, so a return of 0 comes with an
    // error text.
    if (pServers->IsEmpty()) {
        *pstrError = u"ERROR CRadioBrowseDb GetServers - no server urls gotten.\n";
        return 0;
    }
    return static_cast<int>(pServers->GetSize());
}
