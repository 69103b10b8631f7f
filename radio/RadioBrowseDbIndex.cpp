// The indexes of the station database: countries and languages from the reference lists beside
// the program, tags and states counted from the stations.

#include <algorithm>

#include "app/KorvoApp.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "radio/RadioBrowseDb.h"

namespace {
// Tag and state keys: the state key carries the name's length so that no two pairs collide.
std::u16string StateKey(const CString& name, const CString& code) {
    std::u16string key;
    size_t n = name.str().size();
    key += static_cast<char16_t>(n >> 16);
    key += static_cast<char16_t>(n & 0xFFFF);
    key += name.str();
    key += code.str();
    return key;
}
}  // namespace

CString CRadioBrowseDb::GetReferenceFolder() {
    CKorvoApp* app = GetKorvoApp();
    return app ? app->m_strStartupDir : GetCurrentDirectoryString();
}

int CRadioBrowseDb::BuildCodeList(const char16_t* fileName, bool bCountries) {
    if (bCountries)
        m_countries.RemoveAll();
    else
        m_languages.RemoveAll();
    CStdioFile file;
    CFileException e;
    if (!file.Open(PathJoin(GetReferenceFolder(), fileName), CFile::modeRead | CFile::typeText, &e)) return 0;
    int count = 0;
    try {
        CString line;
        while (file.ReadString(line)) {
            if (line.IsEmpty() || line.Find(u"//") >= 0) continue;
            int comma = line.Find(u',');
            if (comma < 0) continue;
            if (bCountries) {
                CCountryCode c;
                c.m_strName = line.Left(comma);
                c.m_strCode = line.Mid(comma + 1);
                m_countries.Add(c);
            } else {
                CLanguageCode l;
                l.m_strName = line.Left(comma);
                l.m_strCode = line.Mid(comma + 1);
                m_languages.Add(l);
            }
            ++count;
        }
    } catch (const CFileException&) {
        // A read error ends the list where it stopped.
    }
    file.Abort();
    return count;
}

int CRadioBrowseDb::BuildCountryCodesArray() { return BuildCodeList(u"RadioBrowse_CC.txt", true); }

int CRadioBrowseDb::BuildLanguageCodesArray() { return BuildCodeList(u"RadioBrowse_LC.txt", false); }

int CRadioBrowseDb::SetCountryCodesUsed() {
    if (m_countries.IsEmpty() || m_stations.IsEmpty()) return 0;
    int marked = 0;
    for (const CStation& s : m_stations) marked += m_countries.MarkUsed(s.m_strCountryCode);
    return marked;
}

int CRadioBrowseDb::FindLanguageCode(const CString& strLanguage, CString& strCode) {
    bool isCode = strLanguage.GetLength() == 2;
    CString upperText = strLanguage;
    if (!isCode) upperText.MakeUpper();
    for (const CLanguageCode& l : m_languages) {
        if (isCode) {
            if (strLanguage == l.m_strCode) return 2;
        } else {
            CString upperName = l.m_strName;
            upperName.MakeUpper();
            if (upperText.Find(upperName) >= 0) {
                strCode = l.m_strCode;
                return 1;
            }
        }
    }
    return 0;
}

void CRadioBrowseDb::SetStationLanguageCodes() {
    if (m_languages.IsEmpty() || m_stations.IsEmpty()) return;
    // Many stations share a language text; the answer depends on the text alone.
    struct Found {
        int result;
        CString code;
    };
    std::unordered_map<std::u16string, Found> cache;
    for (CStation& s : m_stations) {
        if (s.m_strLanguage.IsEmpty()) continue;
        auto it = cache.find(s.m_strLanguage.str());
        if (it == cache.end()) {
            Found f{0, CString()};
            f.result = FindLanguageCode(s.m_strLanguage, f.code);
            it = cache.emplace(s.m_strLanguage.str(), f).first;
        }
        if (it->second.result == 1) s.m_strLanguage = it->second.code;
    }
}

int CRadioBrowseDb::SetLanguageCodesUsed() {
    if (m_languages.IsEmpty() || m_stations.IsEmpty()) return 0;
    int marked = 0;
    for (const CStation& s : m_stations)
        if (!s.m_strLanguage.IsEmpty()) marked += m_languages.MarkUsed(s.m_strLanguage);
    return marked;
}

void CRadioBrowseDb::AddTag(const CString& strTag) {
    if (m_nTagLookupSize != m_tags.GetSize()) {
        m_tagLookup.clear();
        for (INT_PTR i = 0; i < m_tags.GetSize(); ++i) m_tagLookup.emplace(m_tags[i].m_strTag.str(), i);
    }
    auto it = m_tagLookup.find(strTag.str());
    if (it != m_tagLookup.end()) {
        ++m_tags[it->second].m_nCount;
    } else {
        CTag t;
        t.m_strTag = strTag;
        t.m_nCount = 1;
        m_tagLookup.emplace(strTag.str(), m_tags.Add(t));
    }
    m_nTagLookupSize = m_tags.GetSize();
}

void CRadioBrowseDb::AddState(const CString& strState, const CString& strCountryCode) {
    if (m_nStateLookupSize != m_states.GetSize()) {
        m_stateLookup.clear();
        for (INT_PTR i = 0; i < m_states.GetSize(); ++i)
            m_stateLookup.emplace(StateKey(m_states[i].m_strName, m_states[i].m_strCountryCode), i);
    }
    std::u16string key = StateKey(strState, strCountryCode);
    auto it = m_stateLookup.find(key);
    if (it != m_stateLookup.end()) {
        ++m_states[it->second].m_nCount;
    } else {
        CState st;
        st.m_strName = strState;
        st.m_strCountryCode = strCountryCode;
        st.m_nCount = 1;
        m_stateLookup.emplace(std::move(key), m_states.Add(st));
    }
    m_nStateLookupSize = m_states.GetSize();
}

int CRadioBrowseDb::BuildTagArray(int nMinCount) {
    m_tags.RemoveAll();
    m_nTagLookupSize = -1;
    for (const CStation& s : m_stations) {
        if (s.m_strTags.IsEmpty()) continue;
        // Pieces between commas, each trimmed; the text after the last comma counts when not empty.
        const std::u16string& text = s.m_strTags.str();
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(u',', start);
            if (comma == std::u16string::npos) {
                if (start < text.size()) {
                    CString piece(text.substr(start));
                    AddTag(piece.Trim());
                }
                break;
            }
            CString piece(text.substr(start, comma - start));
            AddTag(piece.Trim());
            start = comma + 1;
        }
    }
    std::vector<CTag> kept;
    for (const CTag& t : m_tags)
        if (t.m_nCount >= nMinCount) kept.push_back(t);
    std::stable_sort(kept.begin(), kept.end(), [](const CTag& a, const CTag& b) {
        return CompareNoCaseU16(a.m_strTag.str(), b.m_strTag.str()) < 0;
    });
    m_tags.vec() = std::move(kept);
    m_nTagLookupSize = -1;
    return static_cast<int>(m_tags.GetSize());
}

int CRadioBrowseDb::BuildStateArray(int nUnused) {
    (void)nUnused;
    m_states.RemoveAll();
    m_nStateLookupSize = -1;
    for (const CStation& s : m_stations)
        if (!s.m_strState.IsEmpty() && !s.m_strCountryCode.IsEmpty()) AddState(s.m_strState, s.m_strCountryCode);
    std::stable_sort(m_states.begin(), m_states.end(), [](const CState& a, const CState& b) {
        int c = CompareNoCaseU16(a.m_strCountryCode.str(), b.m_strCountryCode.str());
        if (c != 0) return c < 0;
        return CompareNoCaseU16(a.m_strName.str(), b.m_strName.str()) < 0;
    });
    m_nStateLookupSize = -1;
    return static_cast<int>(m_states.GetSize());
}

void CRadioBrowseDb::ResetLookups() {
    m_tagLookup.clear();
    m_stateLookup.clear();
    m_nTagLookupSize = -1;
    m_nStateLookupSize = -1;
}
