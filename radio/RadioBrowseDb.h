#pragma once
// The radio-station directory: the stations scanned from the service's XML list, the country,
// language, tag and state indexes derived from them, the station database file and the search.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/Sync.h"
#include "radio/CountryCode.h"
#include "radio/LanguageCode.h"
#include "radio/State.h"
#include "radio/Station.h"
#include "radio/StationChecks.h"
#include "radio/StationScanner.h"
#include "radio/Tag.h"
#include "radio/TextIndex.h"

/// Thresholds below which a freshly built database is taken to be corrupt.
struct RB_PLAUSIBLE_MINIMA {
    int nStations = 20000;
    int nCountries = 200;
    int nTags = 70;
    int nStates = 2000;
    int nLanguages = 100;
};

class CRadioBrowseDb {
public:
    CRadioBrowseDb();

    // --- server discovery ---
    /// Downloads the server list into the scratch file and collects "https://" + mirror host for
    /// every distinct mirror; the number found, 0 with the error text on failure.
    int GetServers(const CString& strResultsPath, CString* pstrError, CStringArray* pServers);
    /// The parsing half of GetServers: reads the already downloaded answer.
    static int ParseServerFile(const CString& strResultsPath, const CString& strApiDomain, CString* pstrError,
                               CStringArray* pServers);

    // --- station list ---
    /// Worker thread: downloads the station list and scans it; the number of stations, 0 on failure.
    int BuildStationArrayThread(const CString& strUrl, const CString& strResultsPath, CString* pstrError);
    /// Scans a downloaded station list file into m_stations; the number of stations, 0 on failure or cancel.
    int LoadDb(const CString& strPath, CString* pstrError);
    /// Stores one attribute of the station being assembled; unknown names are ignored.
    void SetStationAttribute(const CString& strName, const CString& strValue);
    /// The attributes SetStationAttribute stores, in the order it compares them.
    enum StationAttribute {
        attrNone = -1,
        attrName,
        attrUrl,
        attrUrlResolved,
        attrTags,
        attrCountry,
        attrCountryCode,
        attrState,
        attrLanguage,
        attrLanguageCodes,
        attrVotes,
        attrClickCount,
        attrLastCheckOk  // kept beside the database, not in it
    };
    /// Which attribute a name is (exact, case-sensitive); attrNone for the others.
    static int FindStationAttribute(std::u16string_view name);
    static int FindStationAttribute(std::string_view name);
    /// SetStationAttribute for a known attribute.
    void StoreStationAttribute(int nAttribute, CString&& strValue);
    /// The same for the raw bytes of a value, decoded only when the value is stored.
    void StoreStationValue(int nAttribute, std::string_view bytes);
    /// The scanner found the end of an element: a candidate (longer than 10 bytes) adds m_station
    /// when it has a name and a URL. FALSE when a cancellation was requested.
    BOOL EndOfElement(bool bCandidate, int& nCount);
    /// The worker's status line to the notify window (::PostStatus, with its pause).
    void PostStatus(const CString& strText);
    /// TRUE (after posting "Canceling Update.") when the cancel event was signalled.
    BOOL IsCancelRequested();

    // --- the whole build on the worker thread ---
    /// Download, scan, the five index steps and the plausibility check, with statuses.
    BOOL BuildRadioBrowserThread(const CString& strStationsUrl, const CString& strResultsPath, CString* pstrError,
                                 HWND hMainWnd, HWND hDlgWnd, CEvent* pCancelEvent);
    /// The five index steps of an update (statuses, cancel polls, progress) and, when asked,
    /// the plausibility check; FALSE with the error text on failure or cancel.
    BOOL BuildIndexes(CString* pstrError, BOOL bCheck);
    /// TRUE when every count reaches its minimum.
    BOOL IsPlausible(const RB_PLAUSIBLE_MINIMA& minima = RB_PLAUSIBLE_MINIMA()) const;

    // --- indexes ---
    int BuildCountryCodesArray();
    int BuildLanguageCodesArray();
    int SetCountryCodesUsed();
    void SetStationLanguageCodes();
    int SetLanguageCodesUsed();
    int BuildTagArray(int nMinCount);
    int BuildStateArray(int nUnused);
    /// 2 when the two-character text is a code of the list, 1 with the code when a language
    /// name occurs in the text (case ignored), else 0.
    int FindLanguageCode(const CString& strLanguage, CString& strCode);
    void AddTag(const CString& strTag);
    void AddState(const CString& strState, const CString& strCountryCode);
    /// The folder the reference lists are read from: the start-up folder.
    static CString GetReferenceFolder();

    // --- file ---
    /// Writes everything after the schema word.
    void WriteDb(CArchive& ar);
    /// Reads what WriteDb wrote; throws CArchiveException on a malformed file.
    void ReadDb(CArchive& ar);
    /// Replaces stations and indexes by copies of the other's (no search state, no handles).
    void CopyFrom(const CRadioBrowseDb& other);
    /// Takes the stations and the indexes of the other database (which is left empty).
    void TakeFrom(CRadioBrowseDb& other);
    /// Empties the stations and the four indexes.
    void ClearAll();
    /// Writes schema 1 and the database to a file, replacing the file only when complete;
    /// FALSE with the standard message of the error.
    BOOL SaveToFile(const CString& strPath, CString* pstrError);
    enum LoadResult { loadOk, loadEmpty, loadCannotOpen, loadWrongSchema, loadBadFile };
    /// Reads a database file (schema word, then ReadDb); on loadCannotOpen and loadBadFile the
    /// error text is the standard message. After loadBadFile the database is empty.
    LoadResult LoadFromFile(const CString& strPath, CString* pstrError);

    // --- search ---
    void ClearSearch();
    int CountCriteria() const;
    /// Position of part in text with the letters' case ignored, or -1.
    int FindNoCase(const CString& strText, const CString& strPart);
    int Search();
    void SortResults(int bAscending, int bByName, int bByVotes, int bByClicks);

    enum { SEARCH_WORDS = 0, SEARCH_COUNTRY, SEARCH_STATE, SEARCH_LANGUAGE, SEARCH_TAGS, SEARCH_CLICKS, SEARCH_VOTES };

    HWND m_hOwnerWnd = nullptr;
    HWND m_hNotifyWnd = nullptr;
    CEvent* m_pCancelEvent = nullptr;  // not owned
    int m_nLastProgress = -1;
    CStationAr m_stations;
    CCountryCodeArray m_countries;
    CLanguageCodeArray m_languages;
    CTagArray m_tags;
    CStateArray m_states;
    CStation m_station;                // being assembled by the scanner
    signed char m_nStationCheck = -1;  // its lastcheckok: 1, 0 or -1 (none)
    // The directory's own last check of every station (the side file beside the database):
    // from the list when it was scanned, else from the side file when loaded.
    CStationChecks m_checks;
    // Set by a scan: SaveToFile then also writes (or removes) the side file.
    bool m_bChecksFromList = false;
    // The search keeps only the stations that worked at the directory's last check.
    bool m_bOnlyWorking = false;
    // The verdicts of the stations scanned so far, in their order (empty: the list had none).
    std::vector<signed char> m_scannedChecks;
    int m_bSearchBy[7] = {};
    CString m_strSearchText[4];
    CStringArray m_searchTags;
    int m_nMinClicks = 0;
    int m_nMinVotes = 0;
    CStationAr m_results;
    CString m_strScratch1;
    CString m_strScratch2;
    /// The longest stored value (name, URL, tags...) a station list may have; a longer one refuses the list.
    size_t m_nMaxStationValue = CStationScanner::kMaxValue;

private:
    int BuildCodeList(const char16_t* fileName, bool bCountries);
    void ResetLookups();

    // Hash look-ups beside the tag and state arrays while they are built, so counting stays
    // linear in the number of stations; they mirror the arrays' contents exactly.
    // Each is valid while its size mark equals the array's size (-1: rebuild before use).
    void AddTagText(std::u16string_view tag);
    int FindLanguageCodeIn(const CString& strLanguage, CString& strCode, const std::vector<CString>& upperNames);
    CTextIndex m_tagLookup;
    CTextIndex m_stateLookup;
    INT_PTR m_nTagLookupSize = -1;
    INT_PTR m_nStateLookupSize = -1;
};

namespace radio_browse_detail {
// The whole name compared with one stored name of the same length.
template <size_t N>
bool Is(std::string_view n, const char (&name)[N]) {
    return std::memcmp(n.data(), name, N - 1) == 0;
}
}  // namespace radio_browse_detail

// Inline: the station scanner asks for every attribute name it meets.
inline int CRadioBrowseDb::FindStationAttribute(std::string_view n) {
    using radio_browse_detail::Is;
    // Compared as in the table of CStation; the length picks the candidates.
    switch (n.size()) {
        case 3: return Is(n, "url") ? attrUrl : attrNone;
        case 4:
            if (Is(n, "name")) return attrName;
            return Is(n, "tags") ? attrTags : attrNone;
        case 5:
            if (Is(n, "state")) return attrState;
            return Is(n, "votes") ? attrVotes : attrNone;
        case 7: return Is(n, "country") ? attrCountry : attrNone;
        case 8: return Is(n, "language") ? attrLanguage : attrNone;
        case 10: return Is(n, "clickcount") ? attrClickCount : attrNone;
        case 11:
            if (Is(n, "countrycode")) return attrCountryCode;
            return Is(n, "lastcheckok") ? attrLastCheckOk : attrNone;
        case 12: return Is(n, "url_resolved") ? attrUrlResolved : attrNone;
        case 13: return Is(n, "languagecodes") ? attrLanguageCodes : attrNone;
        default: return attrNone;
    }
}
