/*
 * Downloads a tiny version file, compares the release number in it with the program's own digit by
 * digit, and turns the outcome into one message. CheckForUpdates wraps RunUpdateCheck and shows
 * that message; RunUpdateCheck leaves the parsing to ReadVersionFile. Both downloads write to the
 * same scratch file, so the version file has to be read before the second one starts.
 */
#include "net/UpdateCheck.h"

#include "net/Curlinet.h"
#include "net/NetSettings.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/Wait.h"

namespace {
// A line is 13 characters, of which only the last 7, the release number, are looked at. The
// 20-byte limit leaves room for one such line and its line end, but not for two.
const int kLineLength = 13;
const int kNumberLength = 7;
const ULONGLONG kMaxVersionFileBytes = 20;
// The statistics file is a small archive; an endless body must not fill the data folder.
const DWORD kMaxStatsBytes = 1 << 20;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// digit "." digit "." digit "." digit: anything else in a release number is not one, even
// where the comparison would not look.
bool IsReleaseNumber(const CString& s) {
    if (s.GetLength() != kNumberLength) return false;
    for (int i = 0; i < kNumberLength; ++i)
        if (i % 2 == 0 ? !IsDigit(s[i]) : s[i] != u'.') return false;
    return true;
}
}  // namespace

VersionFileResult ReadVersionFile(const CString& scratch, const CString& strVersion, CString& strText) {
    CStdioFile file;
    CFileException e;
    if (!file.Open(scratch, CFile::modeRead | CFile::typeText, &e)) {
        strText.Format(u"Can not open file %s, error = %u\n", scratch, static_cast<unsigned>(e.m_cause));
        return versionUnreadable;
    }
    if (file.GetLength() > kMaxVersionFileBytes) {
        file.Abort();
        strText.Format(u"Check for updates - file %s is too long.\n", scratch);
        return versionUnreadable;
    }

    bool failed = false, newer = false;
    int lines = 0;
    CString remote;
    CString line;
    while (file.ReadString(line)) {
        ++lines;
        if (line.GetLength() != kLineLength) {
            // A failure sticks: later lines are still read, but no good line can undo it.
            failed = true;
            continue;
        }
        remote = line.Right(kNumberLength);
        const CString& local = strVersion;
        if (local.GetLength() != kNumberLength || !IsReleaseNumber(remote)) {
            failed = true;
            continue;
        }
        for (int i = 0; i < kNumberLength; ++i) {
            if (local[i] == u'.') continue;
            if (!IsDigit(local[i]) || !IsDigit(remote[i])) {
                failed = true;
                break;
            }
            if (local[i] < remote[i]) {
                newer = true;
                break;
            }
            if (local[i] > remote[i]) break;
        }
    }
    file.Abort();
    // An empty answer holds no release number: that is no proof of being up to date.
    if (lines == 0) failed = true;
    strText = remote;
    // Failure outranks newer, so a good line followed by a malformed one does not announce a
    // release.
    return failed ? versionFailed : (newer ? versionNewer : versionLatest);
}

BOOL RunUpdateCheck(const CString& strVersion, const CString& strDataFolder, CString& strMessage, UINT& nType) {
    RegisterNetDefaults();
    const CKorvoSettings& settings = CKorvoSettings::Instance();
    CString server = settings.Get(kSettingDownloadServer);
    CString scratch = PathJoin(strDataFolder, u"results.txt");
    // The failure paths below keep this plain type; only an answered check changes it.
    nType = MB_OK;

    CString error;
    BOOL downloaded = FALSE, tooLong = FALSE;
    RunWhileWaiting(
        [&](CEvent* pCancel) {
            CCurlinet curl;
            curl.SetCancelEvent(pCancel);
            // Refused while it arrives once it cannot be a version file, with the file's own
            // "too long" answer.
            curl.SetTooLongAnswered(TRUE);
            downloaded = curl.GetInternetData(server + u"/korvo/SourceCode/version.dat", scratch, &error,
                                              static_cast<DWORD>(kMaxVersionFileBytes));
            tooLong = curl.IsTooLong();
        },
        {}, u"Checking for updates ...");
    // Tested before the general download failure, so that an oversized answer gets its own
    // message.
    if (tooLong) {
        strMessage.Format(u"Check for updates - file %s is too long.\n", scratch);
        return FALSE;
    }
    if (!downloaded) {
        strMessage.Format(u"Unable to check for updates. %s", error);
        return FALSE;
    }

    VersionFileResult result = ReadVersionFile(scratch, strVersion, strMessage);
    if (result == versionUnreadable) return FALSE;
    const bool failed = result == versionFailed, newer = result == versionNewer;
    // strMessage holds the bare release number at this point and is overwritten below, so the
    // number is saved first.
    CString remote = strMessage;

    RunWhileWaiting(
        [&](CEvent* pCancel) {
            // Only fetched for the server's statistics; neither outcome nor content matter.
            CCurlinet curl;
            CString ignored;
            curl.SetCancelEvent(pCancel);
            curl.SetQuiet(TRUE);
            curl.GetInternetData(server + u"/korvo/SourceCode/VersionStats.7z", scratch, &ignored, kMaxStatsBytes);
        },
        {}, u"Checking for updates ...");

    // A failed comparison is reported only now, after the second download; an unreadable file has
    // already returned above.
    if (failed) {
        strMessage = u"Check for updates failed";
        return FALSE;
    }
    nType = MB_ICONINFORMATION;
    if (newer) {
        strMessage.Format(u"A newer version, %s, is available at: ", remote);
        strMessage += settings.Get(kSettingWebAddress);
    } else {
        // Also the answer when the program's own number is higher than the server's.
        strMessage = u"You have the latest version.";
    }
    return TRUE;
}

BOOL CheckForUpdates(const CString& strVersion, const CString& strDataFolder) {
    CString message;
    UINT type = MB_OK;
    BOOL ok = RunUpdateCheck(strVersion, strDataFolder, message, type);
    AfxMessageBox(message, type);
    return ok;
}
