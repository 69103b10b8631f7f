/*
 * Compares and validates media items and converts their topic names between a list and separated
 * text. Both text setters feed one splitter and differ in the separator and in whether an alias is
 * translated. They append to the names already held, so a caller wanting a replacement has to
 * clear the list first.
 */
#include "model/MediaItem.h"

#include "model/TopicStrAliasAr.h"

namespace {
// Splits at each separator, trimming every piece; an empty piece stays an empty name, and a
// trailing separator adds nothing.
template <typename Translate>
void AppendPieces(CStringArray& out, const CString& text, char16_t sep, Translate translate) {
    CString rest = text;
    // "News, ,Jazz" gives "News", "" and "Jazz"; "News," gives just "News", because the rest is
    // empty after the last separator.
    while (!rest.IsEmpty()) {
        int pos = rest.Find(sep);
        CString piece = pos >= 0 ? rest.Left(pos) : rest;
        piece.Trim();
        out.Add(translate(piece));
        if (pos < 0) break;
        rest = rest.Mid(pos + 1);
    }
}
}  // namespace

void CMediaItem::Reset() { *this = CMediaItem(); }

// Topic names are compared in order, so the same names in another order make a different item.
bool CMediaItem::operator==(const CMediaItem& o) const {
    if (m_strName != o.m_strName || m_strUrl != o.m_strUrl || m_nType != o.m_nType) return false;
    if (m_TopicNames.GetSize() != o.m_TopicNames.GetSize()) return false;
    for (INT_PTR i = 0; i < m_TopicNames.GetSize(); ++i)
        if (m_TopicNames[i] != o.m_TopicNames[i]) return false;
    return true;
}

BOOL CMediaItem::IsValid() const { return m_nType != MT_NONE && !m_strUrl.IsEmpty() && !m_strName.IsEmpty(); }

// Not const: on an item without topic names the call stores the category, which changes what the
// item compares equal to.
CString CMediaItem::GetTopicName() {
    if (m_TopicNames.IsEmpty()) m_TopicNames.Add(GetCategoryName());
    return m_TopicNames[m_TopicNames.GetUpperBound()];
}

CString CMediaItem::GetTopicNamesText() const {
    CString text;
    for (INT_PTR i = 0; i < m_TopicNames.GetSize(); ++i) {
        if (i) text += u',';
        text += m_TopicNames[i];
    }
    return text;
}

BOOL CMediaItem::SetTopicNamesFromText(const CString& text, const CTopicStrAliasAr* pAliases) {
    if (text.IsEmpty() || !pAliases) return FALSE;
    AppendPieces(m_TopicNames, text, u',', [&](const CString& s) { return pAliases->TopicOfAlias(s); });
    return TRUE;
}

BOOL CMediaItem::SetTopicNamesFromPath(const CString& text) {
    if (text.IsEmpty()) return FALSE;
    AppendPieces(m_TopicNames, text, u'\\', [](const CString& s) { return s; });
    return TRUE;
}
