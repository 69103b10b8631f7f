#pragma once
// The list an item was played from, and where an end, Next or Previous goes in it: the rows
// in the order the list showed them, repeat and shuffle applied. Pure order; the frame plays.

#include <random>
#include <vector>

#include "app/PlayerPrefs.h"
#include "model/MediaArray.h"

class CPlayQueue {
public:
    /// A list played its row nRow: its rows (in the shown order) and the topic they came from.
    void Set(const CMediaArray& rows, int nRow, const CString& strTopic);
    void Clear();
    bool IsEmpty() const { return m_rows.IsEmpty(); }
    int Current() const { return m_nCurrent; }
    const CString& Topic() const { return m_strTopic; }
    int GetCount() const { return static_cast<int>(m_rows.GetSize()); }
    const CMediaItem& Item(int nRow) const { return m_rows[nRow]; }
    /// Whether the path is what the queue started last (an end of anything else does not play on).
    bool Plays(const CString& strPath) const;
    /// The row that comes next: after an end (bAtEnd, Repeat One plays the row again) or for
    /// Next; -1 when the list is over. Rows that cannot be played from a list are passed over.
    int Next(RepeatMode repeat, bool bShuffle, bool bAtEnd) const;
    /// The row before the current one; -1 when there is none.
    int Previous(RepeatMode repeat, bool bShuffle) const;
    /// The row now plays.
    void MoveTo(int nRow);
    /// A new shuffled order that starts with the current row.
    void Reshuffle();

    /// Whether a row can be played on to: it has a path that is no playlist to import.
    static bool Playable(const CMediaItem& item);

private:
    // Position in the order (shuffled or not) of a row.
    int OrderIndex(int nRow, bool bShuffle) const;
    int Step(int nFrom, int nDelta, RepeatMode repeat, bool bShuffle) const;

    CMediaArray m_rows;
    CString m_strTopic;
    int m_nCurrent = -1;
    std::vector<int> m_shuffled;
    std::mt19937 m_random{std::random_device{}()};
};
