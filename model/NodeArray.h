#pragma once
// A topic path: element 0 is the root topic's step, the last element the topic's own step.

#include "model/NodeItem.h"
#include "platform/core/Array.h"

class CNodeArray : public CArray<CNodeItem, const CNodeItem&> {
public:
    CStringArray GetNames() const;
    /// Names joined with "\".
    CString GetPathText() const;
    /// Appends one step per "\"-separated piece, trimmed, index -1.
    void ParsePathText(const CString& text);
    /// Same non-zero length and all steps but the last equal; pbRoot tells whether both are roots.
    BOOL HasSameParent(const CNodeArray& other, BOOL* pbRoot = nullptr) const;
    /// Not empty, not longer than other, and every step equal to other's; pbSameLength tells
    /// whether the lengths are equal.
    BOOL IsPrefixOf(const CNodeArray& other, BOOL* pbSameLength = nullptr) const;
    /// The same test on names only.
    BOOL IsPrefixOfNames(const CStringArray& names, BOOL* pbSameLength = nullptr) const;
    /// A copy without the last step; false on an empty path.
    BOOL GetParentPath(CNodeArray& parent) const;
    /// The last step; false on an empty path.
    BOOL GetLastItem(CNodeItem& item) const;
    /// Name of the last step, empty for an empty path.
    CString GetLastName() const;
    BOOL SetLastIndex(int index);
    /// Renames the last step; an empty path gets one step with index -1.
    void SetLastName(const CString& name);
};
