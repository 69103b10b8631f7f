#pragma once
// Media items owned by value, in display order.

#include "model/MediaItem.h"

class CMediaArray : public CArray<CMediaItem, const CMediaItem&> {
public:
    /// True when some element equals the item.
    BOOL Contains(const CMediaItem& item) const;
    /// Index of the first equal element, or -1.
    INT_PTR Find(const CMediaItem& item) const;
    /// Sorts by name, case-insensitively; equal names keep their order.
    void SortByName(BOOL bAscending);
};
