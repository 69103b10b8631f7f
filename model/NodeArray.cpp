/*
 * Builds, splits and compares topic paths. A step equals another when both name and index agree,
 * which tells siblings with the same name apart. Text carries names alone, so a path written by
 * GetPathText and read by ParsePathText comes back with every index at -1 and has to be matched by
 * name.
 */
#include "model/NodeArray.h"

CStringArray CNodeArray::GetNames() const {
    CStringArray names;
    for (const auto& n : *this) names.Add(n.m_strName);
    return names;
}

CString CNodeArray::GetPathText() const {
    CString text;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        if (i) text += u'\\';
        text += GetAt(i).m_strName;
    }
    return text;
}

void CNodeArray::ParsePathText(const CString& text) {
    CString rest = text;
    while (!rest.IsEmpty()) {
        int pos = rest.Find(u'\\');
        CString piece = pos >= 0 ? rest.Left(pos) : rest;
        piece.Trim();
        Add(CNodeItem(piece, -1));
        if (pos < 0) break;
        rest = rest.Mid(pos + 1);
    }
}

// Paths (A,0)(B,1) and (A,0)(C,2) share a parent. For (A,0) and (B,1) the loop has nothing to
// compare, so two root steps match and pbRoot becomes TRUE.
BOOL CNodeArray::HasSameParent(const CNodeArray& other, BOOL* pbRoot) const {
    if (pbRoot) *pbRoot = FALSE;
    if (GetSize() == 0 || GetSize() != other.GetSize()) return FALSE;
    for (INT_PTR i = 0; i + 1 < GetSize(); ++i)
        if (GetAt(i) != other.GetAt(i)) return FALSE;
    if (pbRoot) *pbRoot = GetSize() == 1;
    return TRUE;
}

// A path is a prefix of itself; pbSameLength separates that case from a true descendant. It is
// cleared first, so it stays FALSE on every refusal.
BOOL CNodeArray::IsPrefixOf(const CNodeArray& other, BOOL* pbSameLength) const {
    if (pbSameLength) *pbSameLength = FALSE;
    if (IsEmpty() || GetSize() > other.GetSize()) return FALSE;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i) != other.GetAt(i)) return FALSE;
    if (pbSameLength) *pbSameLength = GetSize() == other.GetSize();
    return TRUE;
}

BOOL CNodeArray::IsPrefixOfNames(const CStringArray& names, BOOL* pbSameLength) const {
    if (pbSameLength) *pbSameLength = FALSE;
    if (IsEmpty() || GetSize() > names.GetSize()) return FALSE;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        if (GetAt(i).m_strName != names[i]) return FALSE;
    if (pbSameLength) *pbSameLength = GetSize() == names.GetSize();
    return TRUE;
}

BOOL CNodeArray::GetParentPath(CNodeArray& parent) const {
    if (IsEmpty()) return FALSE;
    parent.Copy(*this);
    parent.RemoveAt(parent.GetUpperBound());
    return TRUE;
}

// On an empty path the caller's item keeps its old value.
BOOL CNodeArray::GetLastItem(CNodeItem& item) const {
    if (IsEmpty()) return FALSE;
    item = GetAt(GetUpperBound());
    return TRUE;
}

CString CNodeArray::GetLastName() const { return IsEmpty() ? CString() : GetAt(GetUpperBound()).m_strName; }

BOOL CNodeArray::SetLastIndex(int index) {
    if (IsEmpty()) return FALSE;
    ElementAt(GetUpperBound()).m_nIndex = index;
    return TRUE;
}

void CNodeArray::SetLastName(const CString& name) {
    if (IsEmpty())
        Add(CNodeItem(name, -1));
    else
        ElementAt(GetUpperBound()).m_strName = name;
}
