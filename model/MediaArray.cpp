/*
 * Searches and sorts by linear scan and stable sort, with item equality deciding a match.
 */
#include "model/MediaArray.h"

#include <algorithm>

BOOL CMediaArray::Contains(const CMediaItem& item) const { return Find(item) >= 0; }

INT_PTR CMediaArray::Find(const CMediaItem& item) const {
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i) == item) return i;
    return -1;
}

void CMediaArray::SortByName(BOOL bAscending) {
    auto& v = vec();
    if (bAscending)
        std::stable_sort(v.begin(), v.end(), [](const CMediaItem& a, const CMediaItem& b) {
            return a.m_strName.CompareNoCase(b.m_strName) < 0;
        });
    else
        std::stable_sort(v.begin(), v.end(), [](const CMediaItem& a, const CMediaItem& b) {
            // The comparison is turned round instead of reversing the sorted list, which would
            // also reverse items with equal names.
            return a.m_strName.CompareNoCase(b.m_strName) > 0;
        });
}
