// Searching the station database: every criterion that is set must match; text criteria are
// case-insensitive substring tests.

#include <algorithm>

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

int CRadioBrowseDb::Search() {
    m_results.RemoveAll();
    m_results.SetGrowBy(128);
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
    auto contains = [this](const CString& field, const CString& upperPart) {
        m_strScratch1 = field;
        m_strScratch1.MakeUpper();
        return m_strScratch1.Find(upperPart) >= 0;
    };

    for (const CStation& s : m_stations) {
        int matches = 0;
        if (m_bSearchBy[SEARCH_WORDS] && contains(s.m_strName, part[0])) ++matches;
        if (m_bSearchBy[SEARCH_COUNTRY] && contains(s.m_strCountryCode, part[1])) ++matches;
        if (m_bSearchBy[SEARCH_STATE] && contains(s.m_strState, part[2])) ++matches;
        if (m_bSearchBy[SEARCH_LANGUAGE] && contains(s.m_strLanguage, part[3])) ++matches;
        if (m_bSearchBy[SEARCH_TAGS] && !s.m_strTags.IsEmpty()) {
            m_strScratch1 = s.m_strTags;
            m_strScratch1.MakeUpper();
            for (const CString& t : tags) {
                if (m_strScratch1.Find(t) >= 0) {
                    ++matches;
                    break;
                }
            }
        }
        if (m_bSearchBy[SEARCH_CLICKS] && s.m_nClicks >= m_nMinClicks) ++matches;
        if (m_bSearchBy[SEARCH_VOTES] && s.m_nVotes >= m_nMinVotes) ++matches;
        if (matches == n) m_results.Add(const_cast<CStation&>(s));
    }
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
