/*
 * Keeps the rows an item was played from and works out which one follows or precedes it. Next and
 * Previous only compute a row, through Step; the current row moves when MoveTo is called. The
 * shuffled order holds row numbers and is rebuilt whenever Set replaces the rows.
 */
#include "app/PlayQueue.h"

#include <algorithm>
#include <numeric>

void CPlayQueue::Set(const CMediaArray& rows, int nRow, const CString& strTopic) {
    m_rows = rows;
    m_strTopic = strTopic;
    m_nCurrent = nRow >= 0 && nRow < GetCount() ? nRow : -1;
    // Comes last because it uses both the new rows and the new current row.
    Reshuffle();
}

void CPlayQueue::Clear() {
    m_rows.RemoveAll();
    m_strTopic.Empty();
    m_nCurrent = -1;
    m_shuffled.clear();
}

bool CPlayQueue::Plays(const CString& strPath) const {
    return m_nCurrent >= 0 && m_rows[m_nCurrent].m_strUrl == strPath;
}

bool CPlayQueue::Playable(const CMediaItem& item) {
    const CString& url = item.m_strUrl;
    if (url.IsEmpty()) return false;
    // playlists are imported, not played (the list says so when one is chosen)
    const int start = url.GetLength() > 7 ? url.GetLength() - 7 : 0;
    // Only the last seven characters are searched. The .m3u8 test must come first, since such a
    // path also contains .m3u.
    return url.Find(u".m3u8", start) >= 0 || (url.Find(u".pls", start) < 0 && url.Find(u".m3u", start) < 0);
}

void CPlayQueue::Reshuffle() {
    m_shuffled.resize(m_rows.GetSize());
    std::iota(m_shuffled.begin(), m_shuffled.end(), 0);
    std::shuffle(m_shuffled.begin(), m_shuffled.end(), m_random);
    // the row that plays comes first: the rest of the order is still ahead
    auto at = std::find(m_shuffled.begin(), m_shuffled.end(), m_nCurrent);
    // With row 4 playing, 3 1 4 0 becomes 4 3 1 0.
    if (at != m_shuffled.end()) std::rotate(m_shuffled.begin(), at, at + 1);
}

int CPlayQueue::OrderIndex(int nRow, bool bShuffle) const {
    if (!bShuffle) return nRow;
    auto at = std::find(m_shuffled.begin(), m_shuffled.end(), nRow);
    return at == m_shuffled.end() ? -1 : static_cast<int>(at - m_shuffled.begin());
}

int CPlayQueue::Step(int nFrom, int nDelta, RepeatMode repeat, bool bShuffle) const {
    const int n = GetCount();
    int pos = OrderIndex(nFrom, bShuffle);
    if (pos < 0) return -1;
    // With Repeat All, n steps end on the starting row itself, so a single playable row repeats
    // and a list without one gives -1.
    for (int tries = 0; tries < n; ++tries) {
        pos += nDelta;
        if (pos < 0 || pos >= n) {
            if (repeat != RepeatMode::All) return -1;
            // With n = 5, -1 becomes 4 and 5 becomes 0.
            pos = (pos + n) % n;
        }
        const int row = bShuffle ? m_shuffled[pos] : pos;
        if (Playable(m_rows[row])) return row;
    }
    return -1;
}

int CPlayQueue::Next(RepeatMode repeat, bool bShuffle, bool bAtEnd) const {
    if (m_nCurrent < 0) return -1;
    if (bAtEnd && repeat == RepeatMode::One) return m_nCurrent;
    return Step(m_nCurrent, 1, repeat, bShuffle);
}

int CPlayQueue::Previous(RepeatMode repeat, bool bShuffle) const {
    if (m_nCurrent < 0) return -1;
    return Step(m_nCurrent, -1, repeat, bShuffle);
}

void CPlayQueue::MoveTo(int nRow) {
    if (nRow >= 0 && nRow < GetCount()) m_nCurrent = nRow;
}
