/*
 * Keeps a tree of topics with their media items and edits it through paths, in which each step
 * holds a topic's name and its index among its siblings. Topics store their own path and items
 * store the names along it, so a change of position or name has to be carried through the subtree
 * before the next lookup. Lookups return a shared error topic on a miss, and callers test for it
 * before they write. With bShow set, an edit that succeeds normally leaves a copy of the affected
 * topic in m_LastTopic, taken after the change.
 */
#include "model/ContentsTree.h"

namespace {
// The path of a topic as it is after `deleted` was removed and its later siblings renumbered.
void AdjustPathAfterDelete(CNodeArray& path, const CNodeArray& deleted) {
    const INT_PTR n = deleted.GetSize();
    if (n == 0 || path.GetSize() < n) return;
    for (INT_PTR i = 0; i + 1 < n; ++i)
        if (path[i] != deleted[i]) return;
    if (path[n - 1].m_nIndex > deleted[n - 1].m_nIndex) --path.ElementAt(n - 1).m_nIndex;
}

// The topic's own items carry the names of its path.
void SetOwnTopicNames(CTopic& topic) {
    CStringArray names = topic.m_Path.GetNames();
    for (auto& item : topic.m_Media) item.m_TopicNames.Copy(names);
}
}  // namespace

CContentsTree::CContentsTree() { Reset(); }

void CContentsTree::Reset() {
    m_Topics.RemoveAll();
    m_ErrorTopic.Reset();
    m_ErrorTopic.m_Path.Add(CNodeItem(u"ERROR", 0));
}

// Shares the lookup below; the cast is harmless because the search changes nothing and the result
// goes out as const again.
const CTopic& CContentsTree::FindTopic(const CNodeArray& path) const {
    return const_cast<CContentsTree*>(this)->FindTopic(path);
}

// Returns a reference into the arrays, which goes stale as soon as topics are added to or removed
// from a list on the way to it. An empty path or a miss yields the error topic.
CTopic& CContentsTree::FindTopic(const CNodeArray& path) {
    if (path.IsEmpty()) return m_ErrorTopic;
    CTopicArray* list = &m_Topics;
    CTopic* topic = nullptr;
    // By index, confirmed by the topic's own path; siblings are never scanned.
    for (INT_PTR step = 0; step < path.GetSize(); ++step) {
        int idx = path[step].m_nIndex;
        if (idx < 0 || idx >= list->GetSize()) return m_ErrorTopic;
        topic = &list->ElementAt(idx);
        // The index alone could hit a different topic when the caller's path is out of date.
        // Comparing the stored path catches this, and it is why siblings must be renumbered after
        // each insertion or removal.
        if (!topic->m_Path.IsPrefixOf(path)) return m_ErrorTopic;
        list = &topic->m_Children;
    }
    return *topic;
}

BOOL CContentsTree::GetTopicCopy(const CNodeArray& path, CTopic& topic) const {
    const CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    topic = t;
    return TRUE;
}

void CContentsTree::CountTopicsAndMedia(int& nTopics, int& nMedia) const {
    nTopics = 0;
    nMedia = 0;
    // A lambda cannot call itself by name, so it receives itself as its first argument.
    auto walk = [&](auto& self, const CTopicArray& list) -> void {
        for (const auto& t : list) {
            ++nTopics;
            nMedia += static_cast<int>(t.m_Media.GetSize());
            self(self, t.m_Children);
        }
    };
    walk(walk, m_Topics);
}

// The two arrays run in parallel: items[i] was found in the topic at paths[i]. A topic's own
// favourites come before those of its children. The result is FALSE when there are none.
BOOL CContentsTree::GatherFavorites(CMediaArray& items, CNodesArArray& paths, int& nCount) const {
    items.RemoveAll();
    paths.RemoveAll();
    auto walk = [&](auto& self, const CTopicArray& list) -> void {
        for (const auto& t : list) {
            for (const auto& item : t.m_Media)
                if (item.m_bFavorite) {
                    items.Add(item);
                    paths.Add(t.m_Path);
                }
            self(self, t.m_Children);
        }
    };
    walk(walk, m_Topics);
    nCount = static_cast<int>(items.GetSize());
    return nCount > 0;
}

BOOL CContentsTree::AddMediaItem(const CNodeArray& path, const CMediaItem& item, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    t.m_Media.Add(item);
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::AddMediaItems(const CNodeArray& path, const CMediaArray& items, BOOL bShow) {
    if (items.IsEmpty()) return FALSE;
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    // Duplicates are judged against the list as it was before the call. With A present, adding A,
    // B, B gives A, B, B: the existing A is skipped, but repeats within the new items are kept.
    const CMediaArray before = t.m_Media;
    for (const auto& item : items)
        if (!before.Contains(item)) t.m_Media.Add(item);
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::AddMediaItemByNames(const CMediaItem& item, BOOL bShow) {
    if (item.m_nType == MT_NONE) return FALSE;
    CMediaItem copy = item;
    // An item without topic names goes into a root topic named after its category. The work is
    // done on a copy, so the caller's item keeps its empty list.
    if (copy.m_TopicNames.IsEmpty()) copy.m_TopicNames.Add(copy.GetCategoryName());
    CNodeArray path;
    if (!FindOrCreateTopicPath(copy.m_TopicNames, copy.m_nType, path)) return FALSE;
    return AddMediaItem(path, copy, bShow);
}

BOOL CContentsTree::EditMediaItem(const CNodeArray& path, const CMediaItem& oldItem, const CMediaItem& newItem,
                                  BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    INT_PTR i = t.m_Media.Find(oldItem);
    if (i < 0) return FALSE;
    // The new item takes the old one's place, so the order of the list does not change.
    t.m_Media.SetAt(i, newItem);
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::DeleteMediaItem(const CNodeArray& path, const CMediaItem& item, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t) || !t.RemoveMediaItem(item)) return FALSE;
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::DeleteMediaItems(const CNodeArray& path, const CMediaArray& items, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    for (const auto& item : items)
        if (!t.RemoveMediaItem(item)) return FALSE;
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::SetFavorite(const CNodeArray& path, const CMediaItem& item, int nFlag, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    INT_PTR i = t.m_Media.Find(item);
    if (i < 0) return FALSE;
    t.m_Media.ElementAt(i).m_bFavorite = nFlag;
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::SortMedia(const CNodeArray& path, BOOL bAscending, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    t.m_Media.SortByName(bAscending);
    if (bShow) m_LastTopic = t;
    return TRUE;
}

BOOL CContentsTree::MoveMediaItem(const CMediaItem& item, const CNodeArray& source, const CNodeArray& target) {
    CTopic& src = FindTopic(source);
    CTopic& dst = FindTopic(target);
    if (IsError(src) || IsError(dst)) return FALSE;
    // Adding media does not move any topic, so both references stay valid. The copy takes on the
    // target's names, while the removal looks for the item as the caller passed it.
    CMediaItem copy = item;
    copy.m_TopicNames = dst.m_Path.GetNames();
    dst.m_Media.Add(copy);
    return src.RemoveMediaItem(item);
}

BOOL CContentsTree::MoveMediaItems(const CMediaArray& items, const CNodeArray& source, const CNodeArray& target,
                                   BOOL bShow) {
    CTopic& src = FindTopic(source);
    CTopic& dst = FindTopic(target);
    if (IsError(src) || IsError(dst)) return FALSE;
    const CStringArray names = dst.m_Path.GetNames();
    for (const auto& item : items) {
        CMediaItem copy = item;
        copy.m_TopicNames = names;
        dst.m_Media.Add(copy);
    }
    for (const auto& item : items)
        if (!src.RemoveMediaItem(item)) return FALSE;
    if (bShow) m_LastTopic = dst;
    return TRUE;
}

// Gives each descendant the path of its parent plus its own name and position. The given topic's
// path must be right beforehand. nCount grows by one for each topic and item below and is not
// cleared here: one child with three items adds 4.
BOOL CContentsTree::RebuildPaths(CTopic& topic, int& nCount) {
    for (INT_PTR i = 0; i < topic.m_Children.GetSize(); ++i) {
        CTopic& child = topic.m_Children.ElementAt(i);
        if (child.m_Path.IsEmpty()) return FALSE;
        // The name lives in the last step of the path, so it must be saved before the path is
        // overwritten.
        CString name = child.GetName();
        child.m_Path.Copy(topic.m_Path);
        child.m_Path.Add(CNodeItem(name, static_cast<int>(i)));
        CStringArray names = child.m_Path.GetNames();
        for (auto& item : child.m_Media) {
            item.m_TopicNames.Copy(names);
            ++nCount;
        }
        ++nCount;
        if (!RebuildPaths(child, nCount)) return FALSE;
    }
    return TRUE;
}

// Walks down by name, taking the first match at each level, and creates what is missing. nType
// applies to new topics only, including those created on the way; existing ones keep theirs.
BOOL CContentsTree::FindOrCreateTopicPath(const CStringArray& names, int nType, CNodeArray& path) {
    if (names.IsEmpty()) return FALSE;
    CTopic* cur = nullptr;
    for (INT_PTR i = 0; i < m_Topics.GetSize(); ++i)
        if (m_Topics[i].GetName() == names[0]) {
            cur = &m_Topics.ElementAt(i);
            break;
        }
    if (!cur) {
        CTopic t;
        t.m_nType = nType;
        t.m_Path.Add(CNodeItem(names[0], static_cast<int>(m_Topics.GetSize())));
        // Adding can move the array's storage, so the pointer is taken from the returned index
        // afterwards. New topics go to the end, with the old size as their index, and no sibling
        // needs a new number.
        cur = &m_Topics.ElementAt(m_Topics.Add(t));
    }
    for (INT_PTR n = 1; n < names.GetSize(); ++n) {
        if (!cur->m_Path.IsPrefixOfNames(names)) return FALSE;
        CTopic* next = nullptr;
        for (INT_PTR i = 0; i < cur->m_Children.GetSize(); ++i)
            if (cur->m_Children[i].GetName() == names[n]) {
                next = &cur->m_Children.ElementAt(i);
                break;
            }
        if (!next) {
            CTopic t;
            t.m_nType = nType;
            t.m_Path.Copy(cur->m_Path);
            t.m_Path.Add(CNodeItem(names[n], static_cast<int>(cur->m_Children.GetSize())));
            next = &cur->m_Children.ElementAt(cur->m_Children.Add(t));
        }
        cur = next;
    }
    path.Copy(cur->m_Path);
    return TRUE;
}

BOOL CContentsTree::AddTopicByNames(const CStringArray& names, int nType, BOOL bShow) {
    if (nType == MT_NONE || names.IsEmpty()) return FALSE;
    CNodeArray path;
    if (!FindOrCreateTopicPath(names, nType, path)) return FALSE;
    if (bShow) m_LastTopic = FindTopic(path);
    return TRUE;
}

BOOL CContentsTree::AddChildTopic(const CNodeArray& parent, const CTopic& topic, BOOL bShow) {
    if (parent.IsEmpty() || topic.m_Path.IsEmpty()) return FALSE;
    CTopic& p = FindTopic(parent);
    if (IsError(p)) return FALSE;
    // The copy brings its whole subtree, whose paths still describe the old place. Its own path is
    // set first, because the rebuild derives the levels below from it.
    CTopic copy = topic;
    copy.m_Path.Copy(p.m_Path);
    copy.m_Path.Add(CNodeItem(topic.GetName(), static_cast<int>(p.m_Children.GetSize())));
    CTopic& added = p.m_Children.ElementAt(p.m_Children.Add(copy));
    int n = 0;
    RebuildPaths(added, n);
    SetOwnTopicNames(added);
    if (bShow) m_LastTopic = added;
    return TRUE;
}

BOOL CContentsTree::EditTopic(const CNodeArray& path, const CString& newName, int nNewType, BOOL bShow) {
    CTopic& t = FindTopic(path);
    if (IsError(t)) return FALSE;
    if (newName != t.GetName()) {
        // Descendants carry this name in their paths and items, so a rename reaches the whole
        // subtree. A new type applies to this topic alone.
        t.m_Path.SetLastName(newName);
        int n = 0;
        RebuildPaths(t, n);
        SetOwnTopicNames(t);
    }
    if (nNewType != t.m_nType) t.m_nType = nNewType;
    if (bShow) m_LastTopic = t;
    return TRUE;
}

CTopicArray* CContentsTree::ParentList(const CNodeArray& path) {
    if (path.GetSize() == 1) return &m_Topics;
    CNodeArray parentPath;
    if (!path.GetParentPath(parentPath)) return nullptr;
    CTopic& parent = FindTopic(parentPath);
    return IsError(parent) ? nullptr : &parent.m_Children;
}

// Topics before `from` keep their numbers. The items of the renumbered topics need no update,
// since they store names without indexes; only a topic from another parent also needs
// SetOwnTopicNames.
void CContentsTree::Renumber(CTopicArray& list, const CNodeArray& parentPath, INT_PTR from) {
    for (INT_PTR i = from < 0 ? 0 : from; i < list.GetSize(); ++i) {
        CTopic& t = list.ElementAt(i);
        CString name = t.GetName();
        t.m_Path.Copy(parentPath);
        t.m_Path.Add(CNodeItem(name, static_cast<int>(i)));
        int n = 0;
        RebuildPaths(t, n);
    }
}

BOOL CContentsTree::DeleteTopic(const CNodeArray& path, BOOL bShow) {
    if (path.IsEmpty()) return FALSE;
    const CNodeItem& last = path[path.GetUpperBound()];
    if (path.GetSize() == 1) {
        int idx = last.m_nIndex;
        // Index and name must both match, so an outdated path cannot remove a neighbour.
        if (idx < 0 || idx >= m_Topics.GetSize() || m_Topics[idx].GetName() != last.m_strName) return FALSE;
        m_Topics.RemoveAt(idx);
        Renumber(m_Topics, CNodeArray(), idx);
        // The root topic before the deleted one is shown, or the new first one: deleting 3 shows
        // 2, deleting 0 shows 0. For a deeper topic it is the parent.
        if (bShow && !m_Topics.IsEmpty()) m_LastTopic = m_Topics[idx == 0 ? 0 : idx - 1];
        return TRUE;
    }
    CNodeArray parentPath;
    path.GetParentPath(parentPath);
    CTopic& parent = FindTopic(parentPath);
    if (IsError(parent)) return FALSE;
    int idx = last.m_nIndex;
    if (idx < 0 || idx >= parent.m_Children.GetSize() || parent.m_Children[idx].GetName() != last.m_strName)
        return FALSE;
    parent.m_Children.RemoveAt(idx);
    Renumber(parent.m_Children, parent.m_Path, idx);
    if (bShow) m_LastTopic = parent;
    return TRUE;
}

BOOL CContentsTree::ReorderTopic(const CNodeArray& path, const CNodeArray& target, BOOL bAfter, BOOL bShow) {
    BOOL bRoot = FALSE;
    if (!path.HasSameParent(target, &bRoot)) return FALSE;
    const CTopic& found = FindTopic(path);
    if (IsError(found)) return FALSE;
    // The copy is needed because the reference points into the list that is about to be
    // rearranged.
    const CTopic source = found;
    INT_PTR s = path[path.GetUpperBound()].m_nIndex;
    INT_PTR t = target[target.GetUpperBound()].m_nIndex;
    INT_PTR placed;  // the moved topic's final position
    CTopicArray* list;
    CNodeArray parentPath;
    path.GetParentPath(parentPath);
    const INT_PTR s0 = s;
    if (bRoot) {
        list = &m_Topics;
        if (bAfter) ++t;
        if (t < 0) t = 0;
        // The tree pane's favourites entry stands above every root topic.
        if (bAfter && target[0].m_strName == u"Favorites") t = 0;
        // Root topics are inserted first and removed afterwards. Moving D before B in A B C D
        // gives s = 3 and t = 1; the insertion pushes the old D to 4, so s follows it. Moving A
        // after C inserts at 3, and removing slot 0 brings the final position down to 2.
        if (t >= list->GetSize()) {
            placed = list->Add(source);
        } else {
            list->InsertAt(t, source);
            placed = t;
            if (t < s) ++s;
        }
        list->RemoveAt(s);
        if (s < placed) --placed;
    } else {
        CTopic& parent = FindTopic(parentPath);
        if (IsError(parent)) return FALSE;
        list = &parent.m_Children;
        list->RemoveAt(s);
        // Here the topic is removed first, so a target behind it has already moved up by one.
        // Moving A after C in A B C D: t goes from 2 to 1, then to 2, which gives B C A D.
        if (t > s) --t;
        if (bAfter) ++t;
        if (t < 0) t = 0;
        if (t >= list->GetSize()) {
            placed = list->Add(source);
        } else {
            list->InsertAt(t, source);
            placed = t;
        }
    }
    // Slots before both the old and the new position are unchanged, so numbering starts at the
    // smaller of the two.
    Renumber(*list, parentPath, std::min(s0, t));
    if (bShow) m_LastTopic = list->GetAt(placed);
    return TRUE;
}

// Mode 1 makes the topic the last child of the target, mode 2 puts it before the target and mode 3
// after it. Whichever of source and target stands later in the tree is changed first, because a
// change there cannot shift the path of the earlier one.
BOOL CContentsTree::MoveTopic(const CNodeArray& path, const CNodeArray& target, int nMode, BOOL bShow) {
    if (nMode < 1 || nMode > 3) return FALSE;
    CTopic source, dest;
    if (!GetTopicCopy(path, source) || !GetTopicCopy(target, dest)) return FALSE;
    // A topic cannot go into itself or below itself: its subtree would be lost.
    if (path.IsPrefixOf(target)) return FALSE;

    // Tree order: the first differing step index decides; a missing step counts as -1.
    bool sourceAfter = false, differ = false;
    for (INT_PTR i = 0; i < std::max(path.GetSize(), target.GetSize()); ++i) {
        // The -1 places an ancestor before its descendants: source [0,1] against target [0]
        // compares 1 with -1, so the source counts as the later one.
        int a = i < path.GetSize() ? path[i].m_nIndex : -1;
        int b = i < target.GetSize() ? target[i].m_nIndex : -1;
        if (a != b) {
            differ = true;
            sourceAfter = a > b;
            break;
        }
    }
    if (!differ) return FALSE;

    CNodeArray moved;  // where the moved topic ends up, kept valid across the delete
    if (nMode == 1) {
        if (sourceAfter) {
            if (!DeleteTopic(path, FALSE)) return FALSE;
            return AddChildTopic(target, source, bShow);
        }
        if (!AddChildTopic(target, source, FALSE)) return FALSE;
        moved.Copy(dest.m_Path);
        // dest was copied before the insertion, so its child count is the index of the new child.
        // Moving [0] into [2], which has no children, gives [2,0]; after the delete the topic is
        // at [1,0].
        moved.Add(CNodeItem(source.GetName(), static_cast<int>(dest.m_Children.GetSize())));
        if (!DeleteTopic(path, FALSE)) return FALSE;
        AdjustPathAfterDelete(moved, path);
        if (bShow) m_LastTopic = FindTopic(moved);
        return TRUE;
    }

    if (path.HasSameParent(target)) return ReorderTopic(path, target, nMode == 3, bShow);

    if (sourceAfter && !DeleteTopic(path, FALSE)) return FALSE;
    // The list is looked up only after a possible delete, since removing a topic can move the
    // elements behind it in memory.
    CTopicArray* list = ParentList(target);
    if (!list) return FALSE;
    CNodeArray parentPath;
    target.GetParentPath(parentPath);
    INT_PTR at = target[target.GetUpperBound()].m_nIndex + (nMode == 3 ? 1 : 0);
    if (at < 0) return FALSE;
    CTopic copy = source;
    copy.m_Path.Copy(parentPath);
    // The -1 is a placeholder: Renumber takes the name from this step and writes the real index.
    copy.m_Path.Add(CNodeItem(source.GetName(), -1));
    if (at >= list->GetSize()) {
        at = list->Add(copy);
    } else {
        list->InsertAt(at, copy);
    }
    Renumber(*list, parentPath, at);
    SetOwnTopicNames(list->ElementAt(at));
    moved.Copy(list->GetAt(at).m_Path);
    if (!sourceAfter) {
        if (!DeleteTopic(path, FALSE)) return FALSE;
        // Moving [0] before [2,1] first lands at [2,1]. With the old root topic gone, the path to
        // it is [1,1], and the lookup below needs that one.
        AdjustPathAfterDelete(moved, path);
    }
    if (bShow) m_LastTopic = FindTopic(moved);
    return TRUE;
}
