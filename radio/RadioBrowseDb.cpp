/*
 * Builds the station directory from a downloaded list, reporting progress to a window and polling
 * for cancellation. BuildRadioBrowserThread stores the window handles and the cancel event, has
 * the list downloaded and checked for a complete end, and passes the file to LoadDb. There a
 * CStationScanner gets the file block by block, while the Store methods fill m_station and
 * EndOfElement moves it into m_stations. BuildIndexes then derives the country, tag, state and
 * language indexes from the finished array, so it must run after the scan. A result of 0 or FALSE
 * ends the chain at that step.
 */
#include "radio/RadioBrowseDb.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "net/Curlinet.h"
#include "platform/core/Message.h"
#include "platform/core/Program.h"
#include "radio/StationScanner.h"
#include "radio/StationText.h"

namespace {
// Progress and cancel polls follow the elements, not the reads, so the block size is free.
constexpr size_t kReadBlock = 64 * 1024;
}  // namespace

CRadioBrowseDb::CRadioBrowseDb() = default;

int CRadioBrowseDb::FindStationAttribute(std::u16string_view name) {
    // Every stored name is short ASCII.
    char narrow[16];
    // The longest known name, "languagecodes", has 13 characters, so a name that does not fit the
    // buffer cannot match.
    if (name.size() > sizeof narrow) return attrNone;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] >= 0x80) return attrNone;
        narrow[i] = static_cast<char>(name[i]);
    }
    return FindStationAttribute(std::string_view(narrow, name.size()));
}

void CRadioBrowseDb::SetStationAttribute(const CString& strName, const CString& strValue) {
    int a = FindStationAttribute(std::u16string_view(strName.str()));
    // The value is copied because StoreStationAttribute takes over the storage of the string it is
    // given.
    if (a != attrNone) StoreStationAttribute(a, CString(strValue));
}

namespace {
// The field takes the value with its own storage: a short code that replaces a longer text
// then stays inside the string instead of in the text's old heap block, which keeps the
// later passes over the stations in cache.
void Store(CString& field, CString&& value) { field.str().swap(value.str()); }
}  // namespace

// Several attributes share a field. "url" and "url_resolved" both write m_strUrl, and the later
// one wins. "country" and "language" fill their field only while it is empty, whereas the code
// attributes overwrite it: "Germany" followed by the country code "DE" leaves "DE", and a
// "Germany" that comes after "DE" is ignored.
void CRadioBrowseDb::StoreStationAttribute(int nAttribute, CString&& strValue) {
    switch (nAttribute) {
        case attrName: Store(m_station.m_strName, std::move(strValue)); break;
        case attrUrl:
        case attrUrlResolved: Store(m_station.m_strUrl, std::move(strValue)); break;
        case attrTags: Store(m_station.m_strTags, std::move(strValue)); break;
        case attrCountry:
            if (m_station.m_strCountryCode.IsEmpty()) Store(m_station.m_strCountryCode, std::move(strValue));
            break;
        case attrCountryCode: Store(m_station.m_strCountryCode, std::move(strValue)); break;
        case attrState: Store(m_station.m_strState, std::move(strValue)); break;
        case attrLanguage:
            if (m_station.m_strLanguage.IsEmpty()) Store(m_station.m_strLanguage, std::move(strValue));
            break;
        case attrLanguageCodes: Store(m_station.m_strLanguage, std::move(strValue)); break;
        case attrVotes: m_station.m_nVotes = WtoiClamped(strValue); break;
        case attrClickCount: m_station.m_nClicks = WtoiClamped(strValue); break;
        case attrLastCheckOk: StoreStationValue(nAttribute, strValue.ToUtf8()); break;
        default: break;
    }
}

void CRadioBrowseDb::StoreStationValue(int nAttribute, std::string_view bytes) {
    switch (nAttribute) {
        case attrVotes:
        case attrClickCount: {
            // Plain digits are converted straight from the bytes; only a value that is not plain
            // pays for decoding into a string first.
            int n = IsPlainAttributeValue(bytes) ? WtoiClamped(bytes) : WtoiClamped(DecodeAttributeValue(bytes));
            (nAttribute == attrVotes ? m_station.m_nVotes : m_station.m_nClicks) = n;
            return;
        }
        // The raw bytes are compared undecoded: exactly "1" or "0" is a verdict, and anything else
        // counts as none (-1).
        case attrLastCheckOk: m_nStationCheck = bytes == "1" ? 1 : bytes == "0" ? 0 : -1; return;
        case attrCountry:
            // The same rule as in StoreStationAttribute, tested earlier so that a value about to
            // be dropped is not decoded.
            if (!m_station.m_strCountryCode.IsEmpty()) return;
            break;
        case attrLanguage:
            if (!m_station.m_strLanguage.IsEmpty()) return;
            break;
        default: break;
    }
    StoreStationAttribute(nAttribute, DecodeAttributeValue(bytes));
}

BOOL CRadioBrowseDb::EndOfElement(bool bCandidate, int& nCount) {
    if (bCandidate && !m_station.m_strName.IsEmpty() && !m_station.m_strUrl.IsEmpty()) {
        // A playlist URL cannot be played as a stream: mark it in the name.
        std::u16string_view tail = m_station.m_strUrl.str();
        // Seven characters leave room for a little text after the extension: a URL ending in
        // ".m3u?a" is still recognised, while ".pls" in the middle of a long URL is not.
        if (tail.size() > 7) tail.remove_prefix(tail.size() - 7);
        auto has = [&tail](std::u16string_view s) { return tail.find(s) != std::u16string_view::npos; };
        // ".m3u8" contains ".m3u", so it has to be ruled out first or such URLs would be marked
        // too.
        if (!has(u".m3u8") && (has(u".pls") || has(u".m3u")))
            m_station.m_strName = u"!!Playlist: " + m_station.m_strName;
        m_stations.vec().push_back(std::move(m_station));
        // A moved-from station has no dependable contents; Clear makes it empty for the next
        // element.
        m_station.Clear();
        if (m_nStationCheck >= 0 || !m_scannedChecks.empty()) {
            // Verdicts are kept only from the first station that has one, and the earlier stations
            // are then filled with -1. If the third station is the first with a verdict, 1, the
            // vector becomes -1, -1, 1. After that each station adds an entry, so an index means
            // the same station in both arrays.
            m_scannedChecks.resize(m_stations.vec().size() - 1, -1);
            m_scannedChecks.push_back(m_nStationCheck);
        }
        m_nStationCheck = -1;
        ++nCount;
        // -1 means that no station has been reported yet: the first one posts position 0, which
        // shows that scanning has begun.
        if (m_nLastProgress == -1) {
            m_nLastProgress = 0;
            PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, 0);
        } else {
            // Whole thousands only: 2999 stations give 2 and 3000 give 3, so the window gets one
            // message per thousand stations.
            int k = nCount / 1000;
            if (k > m_nLastProgress) {
                m_nLastProgress = k;
                PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, k);
            }
        }
    }
    // The poll comes after the station was stored, so a cancel does not lose the element just
    // finished.
    return IsCancelRequested() ? FALSE : TRUE;
}

void CRadioBrowseDb::PostStatus(const CString& strText) { ::PostStatus(m_hNotifyWnd, strText); }

BOOL CRadioBrowseDb::IsCancelRequested() {
    // A timeout of 0 only looks at the event and never blocks. Without an event nothing can be
    // cancelled.
    if (m_pCancelEvent && WaitForSingleObject(m_pCancelEvent, 0) == WAIT_OBJECT_0) {
        PostStatus(u"Canceling Update.");
        return TRUE;
    }
    return FALSE;
}

// The old stations go only once the file is open, so a failed open leaves the database as it was.
// After a later failure m_stations may hold the stations scanned up to then, so callers must go by
// the result and not by the array.
int CRadioBrowseDb::LoadDb(const CString& strPath, CString* pstrError) {
    CFile file;
    CFileException e;
    if (!file.Open(strPath, CFile::modeRead | CFile::typeBinary, &e)) {
        CString msg;
        e.GetErrorMessage(msg);
        if (pstrError) pstrError->Format(u"Couldn't open file: %s", msg.Left(1024));
        return 0;
    }
    m_stations.RemoveAll();
    m_scannedChecks.clear();
    m_nStationCheck = -1;
    m_bChecksFromList = true;
    // A station takes about a kilobyte of the list: room for them at once (within reason), grown
    // when short.
    try {
        // Only a size hint: a list of 50 MB reserves 51200 entries, and the cap keeps a huge file
        // from claiming memory for more than 200000. A failure to get the length is ignored, since
        // the array grows anyway.
        m_stations.vec().reserve(static_cast<size_t>(std::min<ULONGLONG>(file.GetLength() / 1024, 200000)));
    } catch (const CFileException&) {}
    // One scanner serves the whole file, because a block can end in the middle of an element or a
    // character.
    CStationScanner scanner(*this, m_nMaxStationValue);
    std::vector<BYTE> block(kReadBlock);
    try {
        for (;;) {
            UINT n = file.Read(block.data(), static_cast<UINT>(block.size()));
            if (n == 0) break;
            if (!scanner.Feed(block.data(), n)) {
                file.Abort();
                // A stop without an error text, such as a cancel, returns 0 and leaves pstrError
                // untouched.
                if (!scanner.GetError().IsEmpty()) {
                    if (pstrError) *pstrError = scanner.GetError();
                    PostStatus(scanner.GetError());
                }
                return 0;
            }
        }
    } catch (const CFileException& ex) {
        CString msg;
        ex.GetErrorMessage(msg);
        if (pstrError) pstrError->Format(u"Couldn't read file: %s", msg.Left(1024));
        file.Abort();
        return 0;
    }
    file.Abort();
    if (m_stations.IsEmpty()) {
        if (pstrError) *pstrError = u"CRadioBrowseDb::LoadDb - got no stations.\n";
        PostStatus(u"CRadioBrowseDb::LoadDb - got no stations.\n");
        return 0;
    }
    // The verdicts reach m_checks only after a complete scan, so a failed one leaves the previous
    // checks there.
    m_checks.Assign(m_scannedChecks);
    return static_cast<int>(m_stations.GetSize());
}

namespace {
// FALSE when the file starts as markup but its last non-blank text closes no element ("</result>"
// or "/>"): the list was not received to its end. Other bodies (an error page) are the scanner's.
bool EndsWithClosedRoot(const CString& strPath) {
    CFile file;
    // A file that cannot be opened passes here, so that LoadDb meets the same failure and reports
    // it with its cause.
    if (!file.Open(strPath, CFile::modeRead | CFile::typeBinary)) return true;
    try {
        char head[64];
        std::string start(head, file.Read(head, sizeof head));
        size_t first = start.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || start[first] != '<') {
            file.Close();
            return true;
        }
        ULONGLONG length = file.GetLength();
        // Only the last 4096 bytes are read, however long the list is. A final element whose "<"
        // lies before them counts as not closed.
        ULONGLONG from = length > 4096 ? length - 4096 : 0;
        file.Seek(static_cast<LONGLONG>(from), CFile::begin);
        std::string tail(static_cast<size_t>(length - from), '\0');
        tail.resize(file.Read(tail.data(), static_cast<UINT>(tail.size())));
        file.Close();
        while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.pop_back();
        if (tail.size() < 2 || tail.back() != '>') return false;
        size_t open = tail.rfind('<');
        // The last byte is ">", so a "<" that was found has at least one byte after it and open +
        // 1 is in range. "</result>" passes by its second character and "<station/>" by the one
        // before the end; an opening "<result>" fails both tests.
        return open != std::string::npos && (tail[open + 1] == '/' || tail[tail.size() - 2] == '/');
    } catch (const CException&) {
        file.Abort();
        return false;
    }
}
}  // namespace

int CRadioBrowseDb::BuildStationArrayThread(const CString& strUrl, const CString& strResultsPath, CString* pstrError) {
    m_nLastProgress = -1;
    PostStatus(u"Getting Radio Browser station data from RB server.\r\nPlease wait.");
    PostMessage(m_hNotifyWnd, UM_PROGRESS_RANGE, 0, 40);
    {
        // The block ends the transfer object's life before the results file is opened for reading.
        CCurlinet curl;
        CString err;
        if (!curl.GetInternetDataUnicodeThread(strUrl, strResultsPath, &err, m_hOwnerWnd, m_hNotifyWnd,
                                               m_pCancelEvent)) {
            if (pstrError)
                pstrError->Format(u"CRadioBrowseDb::BuildStationArrayThread - GetInternetDataThread failed: %s\n", err);
            return 0;
        }
    }
    if (!EndsWithClosedRoot(strResultsPath)) {
        // A connection closed early without a length looks like success to the transfer.
        const CString cut =
            u"Download Failed: the station list ends before its last element: the transfer was cut off.";
        PostStatus(cut);
        if (pstrError)
            pstrError->Format(u"CRadioBrowseDb::BuildStationArrayThread - GetInternetDataThread failed: %s\n", cut);
        return 0;
    }
    PostStatus(u"Proccessing Radio Browser station data.\r\nPlease wait.");
    PostMessage(m_hNotifyWnd, UM_PROGRESS_RANGE, 0, 40);
    return LoadDb(strResultsPath, pstrError);
}

// The window handles and the event are stored, not owned, and stay set after the return, so the
// event must live as long as anything may still poll it.
BOOL CRadioBrowseDb::BuildRadioBrowserThread(const CString& strStationsUrl, const CString& strResultsPath,
                                             CString* pstrError, HWND hMainWnd, HWND hDlgWnd, CEvent* pCancelEvent) {
    if (!hMainWnd || !hDlgWnd || !pCancelEvent) {
        if (pstrError) *pstrError = u"CRadioBrowseDb::BuildRadioBrowserThread param errors.";
        return FALSE;
    }
    m_hOwnerWnd = hMainWnd;
    m_hNotifyWnd = hDlgWnd;
    m_pCancelEvent = pCancelEvent;
    m_nLastProgress = -1;
    int n = BuildStationArrayThread(strStationsUrl, strResultsPath, pstrError);
    if (n == 0) {
        PostStatus(u"Building Stations failed.");
        return FALSE;
    }
    return BuildIndexes(pstrError, TRUE);
}

// The order matters: MarkUsed finds only codes already in its array, so each reference list is
// loaded before its codes are marked. An index step that yields 0 is a failure and stops the
// build.
BOOL CRadioBrowseDb::BuildIndexes(CString* pstrError, BOOL bCheck) {
    CString status;
    status.Format(u"%d stations proccessed.", static_cast<int>(m_stations.GetSize()));
    PostStatus(status);
    PostMessage(m_hNotifyWnd, UM_PROGRESS_RANGE, 0, 5);
    PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, 0);

    auto fail = [&](const char16_t* text) {
        if (pstrError) *pstrError = text;
        PostStatus(text);
        return FALSE;
    };
    // Run between the steps: a cancel ends the build before the position moves on. It leaves
    // pstrError unchanged; only the status line tells of it.
    auto step = [&](int pos) {
        if (IsCancelRequested()) return false;
        PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, pos);
        return true;
    };

    PostStatus(u"Loading countries.");
    if (BuildCountryCodesArray() == 0) return fail(u"Loading countries failed.");
    if (!step(1)) return FALSE;
    PostStatus(u"Setting country codes.");
    if (SetCountryCodesUsed() == 0) return fail(u"Setting country codes used failed.");
    if (!step(2)) return FALSE;
    PostStatus(u"Building tag list.");
    if (BuildTagArray(80) == 0) return fail(u"Building tags failed.");
    if (!step(3)) return FALSE;
    PostStatus(u"Building states list.");
    if (BuildStateArray(80) == 0) return fail(u"Building states failed.");
    if (!step(4)) return FALSE;
    PostStatus(u"Loading languages.");
    if (BuildLanguageCodesArray() == 0) return fail(u"Loading languages failed.");
    // The stations get their language codes before the used ones are marked. Unlike with the
    // countries, the count of marked languages is not tested.
    SetStationLanguageCodes();
    SetLanguageCodesUsed();
    PostMessage(m_hNotifyWnd, UM_PROGRESS_POS, 0, 5);

    // A failed check only reports: the stations and indexes stay filled, and it is for the caller
    // to discard them.
    if (bCheck && !IsPlausible()) return fail(u"Radio Browser data appears corrupt - update failed.");
    return TRUE;
}

// All five minima must be met: with the defaults, 19999 stations fail however full the indexes
// are.
BOOL CRadioBrowseDb::IsPlausible(const RB_PLAUSIBLE_MINIMA& minima) const {
    return m_stations.GetSize() >= minima.nStations && m_countries.GetSize() >= minima.nCountries &&
           m_tags.GetSize() >= minima.nTags && m_states.GetSize() >= minima.nStates &&
           m_languages.GetSize() >= minima.nLanguages;
}
