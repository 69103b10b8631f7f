#pragma once
// The Contents: the root topics and every operation that changes them. A topic is addressed
// only by its path of (name, index) steps; failed lookups give the sentinel named "ERROR".
// Operations with bShow copy the changed topic into m_LastTopic on success.

#include "model/NodesArArray.h"
#include "model/Topic.h"

class CContentsTree {
public:
    CContentsTree();

    /// Empties the root topics and (re)marks the sentinel.
    void Reset();
    /// The topic at the path, or m_ErrorTopic.
    CTopic& FindTopic(const CNodeArray& path);
    const CTopic& FindTopic(const CNodeArray& path) const;
    /// True when a result of FindTopic is the failed lookup.
    static bool IsError(const CTopic& topic) { return topic.GetName() == u"ERROR"; }
    BOOL GetTopicCopy(const CNodeArray& path, CTopic& topic) const;
    /// Counts topics at every level and every item.
    void CountTopicsAndMedia(int& nTopics, int& nMedia) const;
    /// Every favourite with the path of its topic, depth-first; true when any was found.
    BOOL GatherFavorites(CMediaArray& items, CNodesArArray& paths, int& nCount) const;

    BOOL AddMediaItem(const CNodeArray& path, const CMediaItem& item, BOOL bShow);
    /// Appends each item the topic did not hold before the call.
    BOOL AddMediaItems(const CNodeArray& path, const CMediaArray& items, BOOL bShow);
    /// Finds or creates the topic named by the item's topic names (its category when none).
    BOOL AddMediaItemByNames(const CMediaItem& item, BOOL bShow);
    BOOL EditMediaItem(const CNodeArray& path, const CMediaItem& oldItem, const CMediaItem& newItem, BOOL bShow);
    BOOL DeleteMediaItem(const CNodeArray& path, const CMediaItem& item, BOOL bShow);
    /// Stops at the first item not found, keeping the removals made so far.
    BOOL DeleteMediaItems(const CNodeArray& path, const CMediaArray& items, BOOL bShow);
    BOOL SetFavorite(const CNodeArray& path, const CMediaItem& item, int nFlag, BOOL bShow);
    BOOL SortMedia(const CNodeArray& path, BOOL bAscending, BOOL bShow);
    /// Copies the item to the target (topic names set), then removes it from the source; the
    /// result is that of the removal.
    BOOL MoveMediaItem(const CMediaItem& item, const CNodeArray& source, const CNodeArray& target);
    BOOL MoveMediaItems(const CMediaArray& items, const CNodeArray& source, const CNodeArray& target, BOOL bShow);

    /// Appends a copy of the topic (subtree included) as the parent's last child.
    BOOL AddChildTopic(const CNodeArray& parent, const CTopic& topic, BOOL bShow);
    /// Finds or creates the topics named, each of the given type (not 0).
    BOOL AddTopicByNames(const CStringArray& names, int nType, BOOL bShow);
    BOOL EditTopic(const CNodeArray& path, const CString& newName, int nNewType, BOOL bShow);
    /// Removes the topic and renumbers the following siblings; shows the parent, or for a root
    /// topic its neighbour.
    BOOL DeleteTopic(const CNodeArray& path, BOOL bShow);
    /// Moves a topic among its siblings before (or after) the target.
    BOOL ReorderTopic(const CNodeArray& path, const CNodeArray& target, BOOL bAfter, BOOL bShow);
    /// Mode 1: last child of the target; 2: before it; 3: after it. A move into the topic itself
    /// or one of its descendants is refused.
    BOOL MoveTopic(const CNodeArray& path, const CNodeArray& target, int nMode, BOOL bShow);

    /// Renews the paths and the items' topic names below the topic; counts children and items.
    BOOL RebuildPaths(CTopic& topic, int& nCount);
    /// Finds the topic named by the list from the root, creating missing ones with the type.
    BOOL FindOrCreateTopicPath(const CStringArray& names, int nType, CNodeArray& path);

    CTopic m_ErrorTopic;   // sentinel, named "ERROR", holds nothing
    CTopic m_LastTopic;    // copy of the topic the last shown operation changed
    CTopicArray m_Topics;  // root topics in display order

private:
    CTopicArray* ParentList(const CNodeArray& path);
    void Renumber(CTopicArray& list, const CNodeArray& parentPath, INT_PTR from);
};
