// The station database file: schema word 1, then stations and the four indexes as counts and
// records of archive strings and 32-bit numbers.

#include <utility>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "radio/RadioBrowseDb.h"

namespace {
// Smallest record sizes on file (an empty archive string takes one byte): a count that needs
// more bytes than are left cannot be right, and nothing is allocated for it.
constexpr ULONGLONG kMinStation = 6 * 1 + 2 * 4;
// Two empty strings of one byte each and a 4-byte number make 6 bytes, so a count of 1000 entries
// needs at least 6000 more bytes in the file. A change to the fields of a record must be followed
// here.
constexpr ULONGLONG kMinCodeEntry = 2 * 1 + 4;
constexpr ULONGLONG kMinTag = 1 + 4;
constexpr ULONGLONG kMinState = 2 * 1 + 4;
// The file is megabytes: it is read and written in large blocks.
constexpr int kFileBuffer = 1 << 18;

}  // namespace

// The order of the sections and of the fields is the file format, as nothing in the file names
// them. ReadDb has to read the same order and types, and a change to either needs another schema
// number than the 1 that SaveToFile writes.
void CRadioBrowseDb::WriteDb(CArchive& ar) {
    ar << static_cast<int>(m_stations.GetSize());
    for (const CStation& s : m_stations)
        ar << s.m_strName << s.m_strUrl << s.m_strCountryCode << s.m_strState << s.m_strLanguage << s.m_strTags
           << s.m_nVotes << s.m_nClicks;
    ar << static_cast<int>(m_countries.GetSize());
    for (const CCountryCode& c : m_countries) ar << c.m_strName << c.m_strCode << c.m_nUsed;
    ar << static_cast<int>(m_tags.GetSize());
    for (const CTag& t : m_tags) ar << t.m_strTag << t.m_nCount;
    ar << static_cast<int>(m_states.GetSize());
    for (const CState& s : m_states) ar << s.m_strName << s.m_strCountryCode << s.m_nCount;
    ar << static_cast<int>(m_languages.GetSize());
    for (const CLanguageCode& l : m_languages) ar << l.m_strName << l.m_strCode << l.m_nUsed;
}

// Clearing first also marks the tag and state look-ups as stale, which matters because the arrays
// are filled directly here. An exception leaves the records read so far; LoadFromFile then empties
// the database.
void CRadioBrowseDb::ReadDb(CArchive& ar) {
    ClearAll();
    // Each record is read in place into its reserved array: no copies of the strings.
    int n = ReadArchiveCount(ar, kMinStation);
    auto& stations = m_stations.vec();
    stations.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CStation& s = stations.emplace_back();
        ar >> s.m_strName >> s.m_strUrl >> s.m_strCountryCode >> s.m_strState >> s.m_strLanguage >> s.m_strTags >>
            s.m_nVotes >> s.m_nClicks;
    }
    n = ReadArchiveCount(ar, kMinCodeEntry);
    m_countries.vec().reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CCountryCode& c = m_countries.vec().emplace_back();
        ar >> c.m_strName >> c.m_strCode >> c.m_nUsed;
    }
    n = ReadArchiveCount(ar, kMinTag);
    m_tags.vec().reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CTag& t = m_tags.vec().emplace_back();
        ar >> t.m_strTag >> t.m_nCount;
    }
    n = ReadArchiveCount(ar, kMinState);
    m_states.vec().reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CState& s = m_states.vec().emplace_back();
        ar >> s.m_strName >> s.m_strCountryCode >> s.m_nCount;
    }
    n = ReadArchiveCount(ar, kMinCodeEntry);
    m_languages.vec().reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CLanguageCode& l = m_languages.vec().emplace_back();
        ar >> l.m_strName >> l.m_strCode >> l.m_nUsed;
    }
}

void CRadioBrowseDb::CopyFrom(const CRadioBrowseDb& other) {
    if (this == &other) return;
    m_stations.Copy(other.m_stations);
    m_countries.Copy(other.m_countries);
    m_languages.Copy(other.m_languages);
    m_tags.Copy(other.m_tags);
    m_states.Copy(other.m_states);
    m_checks = other.m_checks;
    m_bChecksFromList = other.m_bChecksFromList;
    ResetLookups();
}

void CRadioBrowseDb::TakeFrom(CRadioBrowseDb& other) {
    if (this == &other) return;
    ClearAll();
    m_stations.vec().swap(other.m_stations.vec());
    m_countries.vec().swap(other.m_countries.vec());
    m_languages.vec().swap(other.m_languages.vec());
    m_tags.vec().swap(other.m_tags.vec());
    m_states.vec().swap(other.m_states.vec());
    std::swap(m_checks, other.m_checks);
    std::swap(m_bChecksFromList, other.m_bChecksFromList);
    other.ResetLookups();
}

void CRadioBrowseDb::ClearAll() {
    m_stations.RemoveAll();
    m_checks.Assign({});
    m_countries.RemoveAll();
    m_languages.RemoveAll();
    m_tags.RemoveAll();
    m_states.RemoveAll();
    ResetLookups();
}

BOOL CRadioBrowseDb::SaveToFile(const CString& strPath, CString* pstrError) {
    CAtomicFile file;
    CFileException fe;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite, &fe)) {
        if (pstrError) fe.GetErrorMessage(*pstrError);
        return FALSE;
    }
    CArchive ar(&file, CArchive::store, kFileBuffer);
    try {
        ar << 1;
        WriteDb(ar);
        ar.Close();
        file.Commit();
    } catch (const CException& e) {
        ar.Abort();
        file.Abort();
        if (pstrError) e.GetErrorMessage(*pstrError);
        return FALSE;
    }
    // The directory's verdicts of a fresh list go beside it (a list without any removes the
    // old ones); a database that was only loaded keeps the side file it has.
    if (m_bChecksFromList) CStationChecks::Save(CStationChecks::PathBeside(strPath), m_stations, m_checks.Verdicts());
    return TRUE;
}

CRadioBrowseDb::LoadResult CRadioBrowseDb::LoadFromFile(const CString& strPath, CString* pstrError) {
    CFile file;
    CFileException fe;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        if (pstrError) fe.GetErrorMessage(*pstrError);
        return loadCannotOpen;
    }
    CArchive ar(&file, CArchive::load, kFileBuffer);
    try {
        if (file.GetLength() == 0) {
            ar.Abort();
            file.Abort();
            return loadEmpty;
        }
        int schema = 0;
        ar >> schema;
        if (schema != 1) {
            ar.Abort();
            file.Abort();
            return loadWrongSchema;
        }
        ReadDb(ar);
        ar.Close();
        file.Close();
    } catch (const CException& e) {
        ar.Abort();
        file.Abort();
        // Part of the stations without their indexes would only mislead the search.
        ClearAll();
        if (pstrError) e.GetErrorMessage(*pstrError);
        return loadBadFile;
    }
    m_checks.Load(CStationChecks::PathBeside(strPath), m_stations);
    m_bChecksFromList = false;
    return loadOk;
}
