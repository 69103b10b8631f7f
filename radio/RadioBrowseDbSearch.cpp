// Searching the station database: every criterion that is set must match; text criteria are
// case-insensitive substring tests.

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "radio/RadioBrowseDb.h"

void CRadioBrowseDb::ClearSearch() {
    m_results.RemoveAll();
    for (int& f : m_bSearchBy) f = 0;
    m_nMinClicks = 0;
    m_nMinVotes = 0;
    for (CString& s : m_strSearchText) s.Empty();
    m_searchTags.RemoveAll();
}

int CRadioBrowseDb::CountCriteria() const {
    int n = 0;
    for (int f : m_bSearchBy)
        if (f) ++n;
    return n;
}

int CRadioBrowseDb::FindNoCase(const CString& strText, const CString& strPart) {
    m_strScratch1 = strText;
    m_strScratch1.MakeUpper();
    m_strScratch2 = strPart;
    m_strScratch2.MakeUpper();
    return m_strScratch1.Find(m_strScratch2);
}

namespace {
inline char16_t Upper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    return KToUpper(c);
}

// The next position from i up to last (inclusive) where (c | fold) == target, or last + 1.
// For an ASCII letter fold is 0x20 and target its lower case: exactly its two cases match.
size_t NextCandidate(const char16_t* t, size_t i, size_t last, char16_t fold, char16_t target) {
#if defined(__SSE2__)
    const __m128i foldv = _mm_set1_epi16(static_cast<short>(fold));
    const __m128i targetv = _mm_set1_epi16(static_cast<short>(target));
    for (; i + 8 <= last + 1; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        int m = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(v, foldv), targetv));
        if (m) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m))) / 2;
    }
#endif
    for (; i <= last; ++i)
        if (static_cast<char16_t>(t[i] | fold) == target) return i;
    return last + 1;
}

// FindNoCase(text, part) >= 0 for a part already upper-cased, without copying the text.
inline bool ContainsUpper(std::u16string_view text, std::u16string_view upperPart) {
    if (upperPart.empty()) return true;
    if (upperPart.size() > text.size()) return false;
    const char16_t first = upperPart[0];
    const size_t last = text.size() - upperPart.size();
    const char16_t* t = text.data();
    auto restMatches = [&](size_t i) {
        size_t k = 1;
        while (k < upperPart.size() && Upper(t[i + k]) == upperPart[k]) ++k;
        return k == upperPart.size();
    };
    // No character outside ASCII upper-cases into ASCII, so an ASCII first letter is found by
    // its two forms alone, eight characters at a time in longer texts (short texts, such as
    // codes, are cheaper to test one by one).
    if (first < 0x80 && last >= 8) {
        const bool letter = first >= u'A' && first <= u'Z';
        const char16_t fold = letter ? 0x20 : 0;
        const char16_t target = letter ? static_cast<char16_t>(first + 32) : first;
        for (size_t i = NextCandidate(t, 0, last, fold, target); i <= last;
             i = NextCandidate(t, i + 1, last, fold, target))
            if (restMatches(i)) return true;
        return false;
    }
    for (size_t i = 0; i <= last; ++i)
        if (Upper(t[i]) == first && restMatches(i)) return true;
    return false;
}
}  // namespace

int CRadioBrowseDb::Search() {
    m_results.RemoveAll();
    int n = CountCriteria();
    if (n == 0) return 0;

    // The searched-for texts are upper-cased once; each station field then once per test.
    CString part[4];
    for (int i = 0; i < 4; ++i) {
        part[i] = m_strSearchText[i];
        part[i].MakeUpper();
    }
    std::vector<CString> tags;
    for (const CString& t : m_searchTags) {
        tags.push_back(t);
        tags.back().MakeUpper();
    }
    std::vector<const CStation*> found;
    const CStation* first = m_stations.vec().data();
    for (const CStation& s : m_stations) {
        if (m_bOnlyWorking && m_checks.Get(&s - first) != 1) continue;
        // Every criterion that is set must match: the cheap ones first, and the first miss ends it.
        if (m_bSearchBy[SEARCH_CLICKS] && s.m_nClicks < m_nMinClicks) continue;
        if (m_bSearchBy[SEARCH_VOTES] && s.m_nVotes < m_nMinVotes) continue;
        if (m_bSearchBy[SEARCH_COUNTRY] && !ContainsUpper(s.m_strCountryCode.str(), part[1].str())) continue;
        if (m_bSearchBy[SEARCH_STATE] && !ContainsUpper(s.m_strState.str(), part[2].str())) continue;
        if (m_bSearchBy[SEARCH_LANGUAGE] && !ContainsUpper(s.m_strLanguage.str(), part[3].str())) continue;
        if (m_bSearchBy[SEARCH_WORDS] && !ContainsUpper(s.m_strName.str(), part[0].str())) continue;
        if (m_bSearchBy[SEARCH_TAGS]) {
            if (s.m_strTags.IsEmpty()) continue;
            bool any = false;
            for (const CString& t : tags) {
                if (ContainsUpper(s.m_strTags.str(), t.str())) {
                    any = true;
                    break;
                }
            }
            if (!any) continue;
        }
        found.push_back(&s);
    }
    // Copied at the end, into room made once.
    m_results.vec().reserve(found.size());
    for (const CStation* s : found) m_results.vec().push_back(*s);
    return static_cast<int>(m_results.GetSize());
}

void CRadioBrowseDb::SortResults(int bAscending, int bByName, int bByVotes, int bByClicks) {
    if (m_results.IsEmpty()) return;
    auto byName = [](const CStation& a, const CStation& b) {
        return CompareNoCaseU16(a.m_strName.str(), b.m_strName.str());
    };
    auto number = [&](const CStation& s) { return bByVotes ? s.m_nVotes : s.m_nClicks; };
    // Ascending order; descending is its exact reverse (ties by name Z to A).
    auto ascending = [&](const CStation& a, const CStation& b) {
        if (!bByName && (bByVotes || bByClicks)) {
            if (number(a) != number(b)) return number(a) < number(b);
        }
        return byName(a, b) < 0;
    };
    auto& v = m_results.vec();
    if (bAscending)
        std::stable_sort(v.begin(), v.end(), ascending);
    else
        std::stable_sort(v.begin(), v.end(), [&](const CStation& a, const CStation& b) { return ascending(b, a); });
}
