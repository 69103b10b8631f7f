/*
 * Removal relies on the array's equality search, so a differing favourite flag does not prevent
 * it.
 */
#include "model/Topic.h"

BOOL CTopic::RemoveMediaItem(const CMediaItem& item) {
    INT_PTR i = m_Media.Find(item);
    if (i < 0) return FALSE;
    m_Media.RemoveAt(i);
    return TRUE;
}

void CTopic::Reset() {
    m_nType = MT_NONE;
    m_Media.RemoveAll();
    m_Children.RemoveAll();
    m_Path.RemoveAll();
}
