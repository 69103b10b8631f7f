// The indexes of the station database: countries and languages from the reference lists beside
// the program, tags and states counted from the stations.

#include <algorithm>

#include "app/KorvoApp.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "radio/RadioBrowseDb.h"

namespace {
// Tag and state keys: the state key carries the name's length so that no two pairs collide.
void StateKey(const CString& name, const CString& code, std::u16string& key) {
    key.clear();
    size_t n = name.str().size();
    key += static_cast<char16_t>(n >> 16);
    key += static_cast<char16_t>(n & 0xFFFF);
    key += name.str();
    key += code.str();
}
// MarkUsed for every station's code, with the first entry of each code looked up by hash.
template <class Array, class Field>
int MarkCodes(Array& array, const CStationAr& stations, Field field, bool skipEmpty) {
    std::unordered_map<std::u16string, INT_PTR> first;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) first.emplace(array[i].m_strCode.str(), i);
    int marked = 0;
    for (const CStation& s : stations) {
        const CString& code = field(s);
        if (skipEmpty && code.IsEmpty()) continue;
        auto it = first.find(code.str());
        if (it == first.end() || array[it->second].m_nUsed == 1) continue;
        array[it->second].m_nUsed = 1;
        ++marked;
    }
    return marked;
}

// The white space CString::Trim removes.
bool IsTrimmedSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

std::u16string_view TrimmedView(std::u16string_view v) {
    while (!v.empty() && IsTrimmedSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsTrimmedSpace(v.back())) v.remove_suffix(1);
    return v;
}

// Sorts by keys made once: CompareNoCaseU16 is the plain order of the lower-cased texts.
std::u16string Folded(const CString& s) {
    std::u16string k = s.str();
    for (char16_t& c : k) c = KToLower(c);
    return k;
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
    return MarkCodes(
        m_countries, m_stations, [](const CStation& s) -> const CString& { return s.m_strCountryCode; }, false);
}

int CRadioBrowseDb::FindLanguageCode(const CString& strLanguage, CString& strCode) {
    std::vector<CString> upperNames;
    if (strLanguage.GetLength() != 2) {
        for (const CLanguageCode& l : m_languages) {
            upperNames.push_back(l.m_strName);
            upperNames.back().MakeUpper();
        }
    }
    return FindLanguageCodeIn(strLanguage, strCode, upperNames);
}

int CRadioBrowseDb::FindLanguageCodeIn(const CString& strLanguage, CString& strCode,
                                       const std::vector<CString>& upperNames) {
    if (strLanguage.GetLength() == 2) {
        for (const CLanguageCode& l : m_languages)
            if (strLanguage == l.m_strCode) return 2;
        return 0;
    }
    CString upperText = strLanguage;
    upperText.MakeUpper();
    for (INT_PTR i = 0; i < m_languages.GetSize(); ++i) {
        if (upperText.Find(upperNames[static_cast<size_t>(i)]) >= 0) {
            strCode = m_languages[i].m_strCode;
            return 1;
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
    std::vector<CString> upperNames;
    for (const CLanguageCode& l : m_languages) {
        upperNames.push_back(l.m_strName);
        upperNames.back().MakeUpper();
    }
    for (CStation& s : m_stations) {
        if (s.m_strLanguage.IsEmpty()) continue;
        auto it = cache.find(s.m_strLanguage.str());
        if (it == cache.end()) {
            Found f{0, CString()};
            f.result = FindLanguageCodeIn(s.m_strLanguage, f.code, upperNames);
            it = cache.emplace(s.m_strLanguage.str(), f).first;
        }
        if (it->second.result == 1) s.m_strLanguage = it->second.code;
    }
}

int CRadioBrowseDb::SetLanguageCodesUsed() {
    if (m_languages.IsEmpty() || m_stations.IsEmpty()) return 0;
    return MarkCodes(
        m_languages, m_stations, [](const CStation& s) -> const CString& { return s.m_strLanguage; }, true);
}

void CRadioBrowseDb::AddTag(const CString& strTag) { AddTagText(strTag.str()); }

void CRadioBrowseDb::AddTagText(std::u16string_view tag) {
    if (m_nTagLookupSize != m_tags.GetSize()) {
        m_tagLookup.clear();
        for (INT_PTR i = 0; i < m_tags.GetSize(); ++i) m_tagLookup.emplace(m_tags[i].m_strTag.str(), i);
    }
    auto it = m_tagLookup.find(tag);
    if (it != m_tagLookup.end()) {
        ++m_tags[it->second].m_nCount;
    } else {
        CTag t;
        t.m_strTag = CString(tag);
        t.m_nCount = 1;
        m_tagLookup.emplace(std::u16string(tag), m_tags.Add(t));
    }
    m_nTagLookupSize = m_tags.GetSize();
}

void CRadioBrowseDb::AddState(const CString& strState, const CString& strCountryCode) {
    if (m_nStateLookupSize != m_states.GetSize()) {
        m_stateLookup.clear();
        std::u16string k;
        for (INT_PTR i = 0; i < m_states.GetSize(); ++i) {
            StateKey(m_states[i].m_strName, m_states[i].m_strCountryCode, k);
            m_stateLookup.emplace(k, i);
        }
    }
    StateKey(strState, strCountryCode, m_stateKey);
    auto it = m_stateLookup.find(std::u16string_view(m_stateKey));
    if (it != m_stateLookup.end()) {
        ++m_states[it->second].m_nCount;
    } else {
        CState st;
        st.m_strName = strState;
        st.m_strCountryCode = strCountryCode;
        st.m_nCount = 1;
        m_stateLookup.emplace(m_stateKey, m_states.Add(st));
    }
    m_nStateLookupSize = m_states.GetSize();
}

int CRadioBrowseDb::BuildTagArray(int nMinCount) {
    m_tags.RemoveAll();
    m_nTagLookupSize = -1;
    for (const CStation& s : m_stations) {
        if (s.m_strTags.IsEmpty()) continue;
        // Pieces between commas, each trimmed; the text after the last comma counts when not empty.
        std::u16string_view text = s.m_strTags.str();
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(u',', start);
            if (comma == std::u16string_view::npos) {
                if (start < text.size()) AddTagText(TrimmedView(text.substr(start)));
                break;
            }
            AddTagText(TrimmedView(text.substr(start, comma - start)));
            start = comma + 1;
        }
    }
    std::vector<std::pair<std::u16string, CTag>> kept;
    for (CTag& t : m_tags)
        if (t.m_nCount >= nMinCount) kept.emplace_back(Folded(t.m_strTag), std::move(t));
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_tags.RemoveAll();
    for (auto& k : kept) m_tags.vec().push_back(std::move(k.second));
    m_nTagLookupSize = -1;
    return static_cast<int>(m_tags.GetSize());
}

int CRadioBrowseDb::BuildStateArray(int nUnused) {
    (void)nUnused;
    m_states.RemoveAll();
    m_nStateLookupSize = -1;
    for (const CStation& s : m_stations)
        if (!s.m_strState.IsEmpty() && !s.m_strCountryCode.IsEmpty()) AddState(s.m_strState, s.m_strCountryCode);
    std::vector<std::u16string> codes, names;
    codes.reserve(static_cast<size_t>(m_states.GetSize()));
    names.reserve(static_cast<size_t>(m_states.GetSize()));
    for (const CState& st : m_states) {
        codes.push_back(Folded(st.m_strCountryCode));
        names.push_back(Folded(st.m_strName));
    }
    std::vector<size_t> order(codes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        int c = codes[x].compare(codes[y]);
        if (c != 0) return c < 0;
        return names[x] < names[y];
    });
    std::vector<CState> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(std::move(m_states[static_cast<INT_PTR>(i)]));
    m_states.vec() = std::move(sorted);
    m_nStateLookupSize = -1;
    return static_cast<int>(m_states.GetSize());
}

void CRadioBrowseDb::ResetLookups() {
    m_tagLookup.clear();
    m_stateLookup.clear();
    m_nTagLookupSize = -1;
    m_nStateLookupSize = -1;
}
