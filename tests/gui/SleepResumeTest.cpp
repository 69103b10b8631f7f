// The sleep timer fades and stops what plays; a long local file stopped in the middle goes on
// from there at its next start, and starts over when started again right after.

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>

#include "MediaFixture.h"
#include "RealInput.h"
#include "ui/CommandIds.h"

#ifdef KORVO_TEST_MEDIA
namespace {

class SleepResume : public MediaShellFixture {
protected:
    SleepResume() : MediaShellFixture("Sounds", {{MT_AUDF, "Long", "long.mp3"}}) {}
    void SetUp() override {
        // the thirty-second file counts as long; a sleep-timer minute lasts a second
        CKorvoSettings::Instance().Set("resume_min_seconds", CString("20"));
        CKorvoSettings::Instance().Set("sleep_timer_minute_seconds", CString("1"));
        MediaShellFixture::SetUp();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        CKorvoSettings::Instance().Set("resume_min_seconds", CString());
        CKorvoSettings::Instance().Set("sleep_timer_minute_seconds", CString());
    }
    double Position() {
        double pos = -1, dur = 0;
        Frame()->m_player.GetPositionSeconds(pos, dur);
        return pos;
    }
    std::string Status() const { return Frame()->GetFrameWx()->GetStatusBar()->GetStatusText(0).utf8_string(); }
    bool Playing() const { return Frame()->m_player.m_nState == PS_RUNNING; }
};

}  // namespace

TEST_F(SleepResume, ALongFileGoesOnWhereItStoppedAndStartsOverWhenStartedAgainAtOnce) {
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Playing(); }, 10000));
    EXPECT_EQ(Status(), "");
    ASSERT_TRUE(Frame()->m_player.SeekToSeconds(14.0));
    ASSERT_TRUE(PumpUntil([&] { return Position() >= 15.0; }, 5000));
    // Stop as a user does: the bar's Stop button, with the real mouse
    realinput::Click(realinput::Centre(Bar().m_btnStop));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_CLOSED; }));
    EXPECT_TRUE(std::filesystem::exists(userFolders->Config() / "Korvo" / "resume.txt"));

    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Playing() && Position() >= 15.0; }, 10000))
        << Frame()->m_player.m_nState << " " << Frame()->m_player.m_rtDuration << " " << Position() << " " << Status();
    EXPECT_LT(Position(), 17.0) << "lands within a second of where it stopped";
    EXPECT_EQ(Status(), "Resumed at 00:00:15");
    // a second start at once means from the beginning
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Playing() && Position() >= 0.0; }, 10000))
        << Frame()->m_player.m_nState << " " << Frame()->m_player.m_rtDuration << " " << Position();
    EXPECT_LT(Position(), 3.0);
    EXPECT_EQ(Status(), "");
    // stopped near the start, nothing is kept: the next start is from the beginning too
    Frame()->StopPlayback(FALSE);
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Playing() && Position() >= 0.0; }, 10000));
    EXPECT_LT(Position(), 3.0);
    Frame()->StopPlayback(FALSE);
}

TEST_F(SleepResume, TheSleepTimerFadesTheVolumeAndStops) {
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Playing(); }, 10000));
    // Tools, then the rows down to "Sleep Timer 15 Minutes", with the keyboard
    realinput::After(300, [] { realinput::Keys({XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return}); });
    realinput::Key(XK_t, wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_sleepTimer.IsOn(); }, 5000));
    EXPECT_EQ(Frame()->m_sleepTimer.Minutes(), 15);
    EXPECT_EQ(Status(), "Sleep timer: playback stops in 15 minutes");
    PumpFor(3000);
    EXPECT_EQ(Frame()->m_player.m_nVolume, 50) << "no fade before the last ten seconds";
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nVolume < 40; }, 6000));
    EXPECT_TRUE(Playing());
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_CLOSED; }, 12000));
    EXPECT_FALSE(Frame()->m_sleepTimer.IsOn());
    EXPECT_EQ(Status(), "Sleep timer: playback stopped");
    EXPECT_EQ(Frame()->GetFrameWx()->GetTitle(), "KORVO");
}
#endif
