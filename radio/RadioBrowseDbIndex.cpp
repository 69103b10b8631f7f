// The indexes of the station database: countries and languages from the reference lists beside
// the program, tags and states counted from the stations.

#include <algorithm>

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Program.h"
#include "radio/RadioBrowseDb.h"

namespace {
// The index passes read one text of every station. Longer texts lie all over the heap, so the
// text of a station a few places ahead is fetched while this one is worked on.
template <class Stations, class Field, class Work>
void ForEachStation(Stations& stations, Field field, Work work) {
    constexpr size_t kAhead = 8;
    auto& v = stations.vec();
    // The look-ahead stops 8 places before the end, so lists of up to 8 stations are not
    // prefetched at all. The field function must return a reference: with a copy, the address
    // fetched would be that of a temporary. The work may change a station but must not add or
    // remove any.
    for (size_t i = 0; i < v.size(); ++i) {
        if (i + kAhead < v.size()) __builtin_prefetch(field(v[i + kAhead]).str().data());
        work(v[i]);
    }
}

// MarkUsed for every station's code, with the first entry of each code looked up by hash.
template <class Array, class Field>
int MarkCodes(Array& array, const CStationAr& stations, Field field, bool skipEmpty) {
    // Maps each code to the position of its first entry, so a repeated code in the list marks the
    // same entry as MarkUsed would. The texts are compared after the hash because different codes
    // can share one.
    auto& entries = array.vec();
    CTextIndex first;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::u16string& code = entries[i].m_strCode.str();
        uint64_t h = HashText(code);
        if (first.Find(h, [&](INT_PTR p) { return entries[static_cast<size_t>(p)].m_strCode.str() == code; }) < 0)
            first.Add(h, static_cast<INT_PTR>(i));
    }
    int marked = 0;
    ForEachStation(stations, field, [&](const CStation& s) {
        const std::u16string& code = field(s).str();
        // With skipEmpty off, a station without a code is looked up like the others and can mark
        // an entry whose code is empty.
        if (skipEmpty && code.empty()) return;
        INT_PTR p = first.Find(HashText(code),
                               [&](INT_PTR q) { return entries[static_cast<size_t>(q)].m_strCode.str() == code; });
        // Entries are counted, not stations: three stations with DE, DE and FR give 2. An entry
        // that was marked before the call is not counted again.
        if (p < 0 || entries[static_cast<size_t>(p)].m_nUsed == 1) return;
        entries[static_cast<size_t>(p)].m_nUsed = 1;
        ++marked;
    });
    return marked;
}

// The result points into the given text and is valid only as long as that text; a text of blanks
// alone gives an empty view.
std::u16string_view TrimmedView(std::u16string_view v) {
    while (!v.empty() && IsSpace16(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace16(v.back())) v.remove_suffix(1);
    return v;
}

// Sorts by keys made once: CompareNoCaseU16 is the plain order of the lower-cased texts.
std::u16string Folded(const CString& s) {
    std::u16string k = s.str();
    for (char16_t& c : k) c = KToLower(c);
    return k;
}
}  // namespace

CString CRadioBrowseDb::GetReferenceFolder() { return GetProgramFolder(); }

// The old list is emptied before the file is opened, so a missing file returns 0 with an empty
// list. Otherwise the result is the number of entries added, including those read before an error.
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
            // A "//" anywhere in the line drops the whole line, not just the text after it.
            if (line.IsEmpty() || line.Find(u"//") >= 0) continue;
            // The first comma divides the line: "Germany,DE" gives the name "Germany" and the code
            // "DE". A name therefore cannot contain a comma, and nothing is trimmed, so a blank
            // after the comma would become part of the code.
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

// Upper-cases the whole list on each call, except for two-character texts, which are compared with
// codes only. SetStationLanguageCodes prepares the names once and calls FindLanguageCodeIn
// directly.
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

// upperNames must run parallel to m_languages, as position i is used in both; it is not read for a
// two-character text. strCode is written only for the result 1.
int CRadioBrowseDb::FindLanguageCodeIn(const CString& strLanguage, CString& strCode,
                                       const std::vector<CString>& upperNames) {
    // The code comparison respects case: with "de" in the list, "DE" gives 0.
    if (strLanguage.GetLength() == 2) {
        for (const CLanguageCode& l : m_languages)
            if (strLanguage == l.m_strCode) return 2;
        return 0;
    }
    CString upperText = strLanguage;
    upperText.MakeUpper();
    for (INT_PTR i = 0; i < m_languages.GetSize(); ++i) {
        // The order of the list decides, not that of the text: if German is listed before English,
        // "english,german" gives the code of German.
        if (upperText.Find(upperNames[static_cast<size_t>(i)]) >= 0) {
            strCode = m_languages[i].m_strCode;
            return 1;
        }
    }
    return 0;
}

// Each distinct language text is searched once and its answer kept in found; index leads from the
// hash of a text to its position there. Positions are used instead of pointers because found can
// move its elements as it grows.
void CRadioBrowseDb::SetStationLanguageCodes() {
    if (m_languages.IsEmpty() || m_stations.IsEmpty()) return;
    // Many stations share a language text; the answer depends on the text alone.
    struct Found {
        std::u16string text;
        int result;
        CString code;
    };
    std::vector<Found> found;
    CTextIndex index;
    std::vector<CString> upperNames;
    for (const CLanguageCode& l : m_languages) {
        upperNames.push_back(l.m_strName);
        upperNames.back().MakeUpper();
    }
    auto language = [](const CStation& s) -> const CString& { return s.m_strLanguage; };
    ForEachStation(m_stations, language, [&](CStation& s) {
        const std::u16string& text = s.m_strLanguage.str();
        if (text.empty()) return;
        uint64_t h = HashText(text);
        INT_PTR p = index.Find(h, [&](INT_PTR q) { return found[static_cast<size_t>(q)].text == text; });
        if (p < 0) {
            // The text is copied because the station's own string may be replaced by the code
            // below, while later stations still have to match the original.
            Found f{text, 0, CString()};
            f.result = FindLanguageCodeIn(s.m_strLanguage, f.code, upperNames);
            found.push_back(std::move(f));
            p = static_cast<INT_PTR>(found.size() - 1);
            index.Add(h, p);
        }
        const Found& f = found[static_cast<size_t>(p)];
        // Only a name that was recognised is replaced. With 2 the text is a code already, and with
        // 0 the unknown text stays in the station.
        if (f.result == 1) s.m_strLanguage = f.code;
    });
}

// Call this after SetStationLanguageCodes: a station still holding "German" would not match the
// code "de". Stations without a language are skipped.
int CRadioBrowseDb::SetLanguageCodesUsed() {
    if (m_languages.IsEmpty() || m_stations.IsEmpty()) return 0;
    return MarkCodes(
        m_languages, m_stations, [](const CStation& s) -> const CString& { return s.m_strLanguage; }, true);
}

void CRadioBrowseDb::AddTag(const CString& strTag) { AddTagText(strTag.str()); }

// Raises the count of a known tag or appends it with 1, so "rock" met three times is one entry
// with count 3. Tags are compared exactly, so "Rock" is a separate entry.
void CRadioBrowseDb::AddTagText(std::u16string_view tag) {
    auto& tags = m_tags.vec();
    auto same = [&](INT_PTR p) { return std::u16string_view(tags[static_cast<size_t>(p)].m_strTag.str()) == tag; };
    // Rebuilds when the array's size no longer fits the mark. A change that keeps the size is not
    // noticed here, so code that reorders or replaces tags has to set the mark to -1.
    if (m_nTagLookupSize != m_tags.GetSize()) {
        m_tagLookup.Clear();
        for (size_t i = 0; i < tags.size(); ++i) {
            const std::u16string& t = tags[i].m_strTag.str();
            uint64_t h = HashText(t);
            if (m_tagLookup.Find(h, [&](INT_PTR p) { return tags[static_cast<size_t>(p)].m_strTag.str() == t; }) < 0)
                m_tagLookup.Add(h, static_cast<INT_PTR>(i));
        }
    }
    uint64_t h = HashText(tag);
    INT_PTR p = m_tagLookup.Find(h, same);
    if (p >= 0) {
        ++tags[static_cast<size_t>(p)].m_nCount;
    } else {
        CTag t;
        t.m_strTag = CString(tag);
        t.m_nCount = 1;
        // Add returns the position of the new entry, which the look-up stores; the mark below then
        // records the new size, so the next call needs no rebuild.
        m_tagLookup.Add(h, m_tags.Add(t));
    }
    m_nTagLookupSize = m_tags.GetSize();
}

void CRadioBrowseDb::AddState(const CString& strState, const CString& strCountryCode) {
    auto& states = m_states.vec();
    // The hash of the name seeds that of the code, so a state is identified by both: "Limburg"
    // with BE and "Limburg" with NL are counted apart.
    auto key = [](const CString& name, const CString& code) { return HashText(code.str(), HashText(name.str())); };
    // The predicate returned here keeps references to both texts, so it may be used only while
    // they exist, as in the Find calls below.
    auto same = [&](const CString& name, const CString& code) {
        return [&states, &name, &code](INT_PTR p) {
            const CState& st = states[static_cast<size_t>(p)];
            return st.m_strName == name && st.m_strCountryCode == code;
        };
    };
    // The same size test as for the tags, with the same duty to set -1 after a change that keeps
    // the size.
    if (m_nStateLookupSize != m_states.GetSize()) {
        m_stateLookup.Clear();
        for (size_t i = 0; i < states.size(); ++i) {
            const CState& st = states[i];
            uint64_t h = key(st.m_strName, st.m_strCountryCode);
            if (m_stateLookup.Find(h, same(st.m_strName, st.m_strCountryCode)) < 0)
                m_stateLookup.Add(h, static_cast<INT_PTR>(i));
        }
    }
    uint64_t h = key(strState, strCountryCode);
    INT_PTR p = m_stateLookup.Find(h, same(strState, strCountryCode));
    if (p >= 0) {
        ++states[static_cast<size_t>(p)].m_nCount;
    } else {
        CState st;
        st.m_strName = strState;
        st.m_strCountryCode = strCountryCode;
        st.m_nCount = 1;
        m_stateLookup.Add(h, m_states.Add(st));
    }
    m_nStateLookupSize = m_states.GetSize();
}

// Counts first, then filters and sorts. In "rock, pop" the comma at 4 ends "rock", the search goes
// on at 5, and the rest " pop" is trimmed to "pop"; in "rock," nothing is left after the comma and
// the loop ends.
int CRadioBrowseDb::BuildTagArray(int nMinCount) {
    m_tags.RemoveAll();
    m_nTagLookupSize = -1;
    auto tags = [](const CStation& s) -> const CString& { return s.m_strTags; };
    ForEachStation(m_stations, tags, [this](const CStation& s) {
        if (s.m_strTags.IsEmpty()) return;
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
    });
    // Only tags that reach nMinCount get a sort key: with 80, a count of 80 stays and 79 goes. The
    // key is made before the tag's text is moved, since std::move itself is only a cast and the
    // move happens inside emplace_back.
    std::vector<std::pair<std::u16string, CTag>> kept;
    for (CTag& t : m_tags)
        if (t.m_nCount >= nMinCount) kept.emplace_back(Folded(t.m_strTag), std::move(t));
    // Tags that differ only in case have equal keys and stay in the order in which they were first
    // met.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_tags.RemoveAll();
    for (auto& k : kept) m_tags.vec().push_back(std::move(k.second));
    // When no tag was dropped the size is the same as before, although the sort has changed the
    // positions; only -1 makes the next AddTag rebuild.
    m_nTagLookupSize = -1;
    return static_cast<int>(m_tags.GetSize());
}

int CRadioBrowseDb::BuildStateArray(int nUnused) {
    (void)nUnused;
    m_states.RemoveAll();
    m_nStateLookupSize = -1;
    auto state = [](const CStation& s) -> const CString& { return s.m_strState; };
    ForEachStation(m_stations, state, [this](const CStation& s) {
        // A state is identified together with its country, so a station lacking either one is not
        // counted.
        if (!s.m_strState.IsEmpty() && !s.m_strCountryCode.IsEmpty()) AddState(s.m_strState, s.m_strCountryCode);
    });
    std::vector<std::u16string> codes, names;
    codes.reserve(static_cast<size_t>(m_states.GetSize()));
    names.reserve(static_cast<size_t>(m_states.GetSize()));
    for (const CState& st : m_states) {
        codes.push_back(Folded(st.m_strCountryCode));
        names.push_back(Folded(st.m_strName));
    }
    // Positions are sorted instead of the states, so the keys in codes and names can stay where
    // they are and are made only once.
    std::vector<size_t> order(codes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        // Country code first, then name, both in lower case: Limburg/NL, Bavaria/DE and Limburg/BE
        // come out as BE, DE, NL.
        int c = codes[x].compare(codes[y]);
        if (c != 0) return c < 0;
        return names[x] < names[y];
    });
    std::vector<CState> sorted;
    sorted.reserve(order.size());
    // Each position occurs once in order, so no state is moved from twice.
    for (size_t i : order) sorted.push_back(std::move(m_states[static_cast<INT_PTR>(i)]));
    m_states.vec() = std::move(sorted);
    // Sorting never changes the number of states, so the size test alone would accept the old
    // positions.
    m_nStateLookupSize = -1;
    return static_cast<int>(m_states.GetSize());
}

// No array has the size -1, so the next AddTag or AddState rebuilds its look-up even when the
// array is empty.
void CRadioBrowseDb::ResetLookups() {
    m_tagLookup.Clear();
    m_stateLookup.Clear();
    m_nTagLookupSize = -1;
    m_nStateLookupSize = -1;
}
