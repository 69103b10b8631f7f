#pragma once
// A topic: its path from the root, its media type, its own items and its child topics.
// Copied by value, subtree included.

#include <type_traits>

#include "model/MediaArray.h"
#include "model/NodeArray.h"
#include "model/TopicArray.h"

class CTopic {
public:
    /// The last step's name; empty for an empty path.
    CString GetName() const { return m_Path.GetLastName(); }
    /// Removes the first equal item; false when there is none.
    BOOL RemoveMediaItem(const CMediaItem& item);
    /// Type 0, no items, no children, empty path.
    void Reset();

    CNodeArray m_Path;
    int m_nType = MT_NONE;
    CMediaArray m_Media;
    CTopicArray m_Children;
};

inline CTopicArray::CTopicArray() = default;
inline CTopicArray::CTopicArray(const CTopicArray& other) = default;
inline CTopicArray::CTopicArray(CTopicArray&& other) noexcept = default;
inline CTopicArray& CTopicArray::operator=(const CTopicArray& other) = default;
inline CTopicArray& CTopicArray::operator=(CTopicArray&& other) noexcept = default;
inline CTopicArray::~CTopicArray() = default;

// Growing a list of topics moves them; a copying move would copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<CTopic>);
