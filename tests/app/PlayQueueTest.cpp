/*
 * Tests which row a play queue picks as next or previous, and the player preferences kept in a
 * file. Next and Previous only answer with a row number, or -1 for none; the queue advances when a
 * test hands that answer to MoveTo. The preferences are saved and loaded through a real file in a
 * temporary folder, which is then overwritten with bad values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/PlayQueue.h"
#include "app/PlayerPrefs.h"
#include "tests/support/TestSupport.h"

namespace {

CMediaArray Rows(std::initializer_list<const char*> urls) {
    CMediaArray rows;
    for (const char* url : urls) {
        CMediaItem item;
        item.m_strName = url;
        item.m_strUrl = url;
        rows.Add(item);
    }
    return rows;
}

TEST(PlayQueue, WhereAnEndNextAndPreviousGo) {
    // rows: 0 a, 1 an empty path, 2 a playlist to import, 3 b, 4 an HLS stream
    const CMediaArray rows = Rows({"/m/a.mp3", "", "/m/list.m3u", "/m/b.mp3", "http://h/live.m3u8"});
    struct Case {
        int from;
        RepeatMode repeat;
        // True when the row has played to its end, false for a skip. It matters under Repeat One:
        // from row 3 the end gives 3 again, while a skip gives 4, and a skip from the last row
        // gives -1.
        bool atEnd;
        int next, previous;
    } cases[] = {
        {0, RepeatMode::Off, true, 3, -1}, {3, RepeatMode::Off, true, 4, 0},   {4, RepeatMode::Off, true, -1, 3},
        {4, RepeatMode::All, true, 0, 3},  {0, RepeatMode::All, false, 3, 4},  {3, RepeatMode::One, true, 3, 0},
        {3, RepeatMode::One, false, 4, 0}, {4, RepeatMode::One, false, -1, 3},
    };
    for (const Case& c : cases) {
        CPlayQueue q;
        q.Set(rows, c.from, u"Songs");
        EXPECT_EQ(q.Next(c.repeat, false, c.atEnd), c.next) << c.from << " repeat " << static_cast<int>(c.repeat);
        EXPECT_EQ(q.Previous(c.repeat, false), c.previous) << c.from << " repeat " << static_cast<int>(c.repeat);
    }
    CPlayQueue empty;
    EXPECT_EQ(empty.Next(RepeatMode::All, false, true), -1);
    EXPECT_EQ(empty.Previous(RepeatMode::All, true), -1);
    // Repeat All over rows that cannot be played must give -1 instead of circling for ever.
    CPlayQueue nothingPlayable;
    nothingPlayable.Set(Rows({"/m/a.pls", ""}), 0, u"x");
    EXPECT_EQ(nothingPlayable.Next(RepeatMode::All, false, false), -1);
}

TEST(PlayQueue, ShufflePlaysEveryRowOnceThenStopsOrGoesRound) {
    const CMediaArray rows = Rows({"/1", "/2", "/3", "/4", "/5", "/6", "/7"});
    CPlayQueue q;
    q.Set(rows, 2, u"t");
    // The starting row counts as played, so the shuffle must not offer row 2 again.
    std::set<int> seen{2};
    int row = 2;
    while ((row = q.Next(RepeatMode::Off, true, true)) >= 0) {
        EXPECT_TRUE(seen.insert(row).second) << "row " << row << " twice";
        q.MoveTo(row);
    }
    EXPECT_EQ(seen.size(), rows.GetSize());
    // Repeat All goes round; Previous walks the same order back
    const int first = q.Next(RepeatMode::All, true, true);
    ASSERT_GE(first, 0);
    // Next has not moved the queue, so this is still the last row played.
    const int last = q.Current();
    q.MoveTo(first);
    EXPECT_EQ(q.Previous(RepeatMode::All, true), last);
    EXPECT_TRUE(q.Plays(rows[first].m_strUrl));
    EXPECT_FALSE(q.Plays(u"/elsewhere"));
}

TEST(PlayerPrefs, KeepsWhatIsValidAndDefaultsTheRest) {
    const auto dir = korvo_test::MakeUniqueTempDir("korvo-prefs");
    const CString path = CString::FromUtf8((dir / "player.conf").string());
    CPlayerPrefs out;
    out.nVolume = 72;
    out.repeat = RepeatMode::All;
    out.bShuffle = true;
    out.bPlayOn = true;
    ASSERT_TRUE(out.Save(path));
    CPlayerPrefs in;
    ASSERT_TRUE(in.Load(path));
    EXPECT_EQ(in.nVolume, 72);
    EXPECT_EQ(in.repeat, RepeatMode::All);
    EXPECT_TRUE(in.bShuffle);
    EXPECT_TRUE(in.bPlayOn);
    // out of range, not a number, absent: the defaults stay
    std::ofstream(dir / "player.conf") << "volume=101\nrepeat=x\nshuffle=2\n";
    CPlayerPrefs bad;
    // Load still succeeds here: a bad value costs only its own setting, not the whole file.
    EXPECT_TRUE(bad.Load(path));
    EXPECT_EQ(bad.nVolume, 50);
    EXPECT_EQ(bad.repeat, RepeatMode::Off);
    EXPECT_FALSE(bad.bShuffle);
    CPlayerPrefs none;
    EXPECT_FALSE(none.Load(CString::FromUtf8((dir / "absent.conf").string())));
    EXPECT_EQ(none.nVolume, 50);
    std::filesystem::remove_all(dir);
}

}  // namespace
