// Next, Previous, repeat, shuffle and the speed through the media-player interface, the Play
// menu's keys and the video pane's plain keys: one command path for all of them.

#include <gio/gio.h>
#include <wx/window.h>

#include <string>

#include "MprisFixture.h"
#include "RealInput.h"
#include "ui/CommandIds.h"

#include <X11/keysym.h>

#ifdef KORVO_TEST_MEDIA
namespace {

class MprisPlayOn : public mpris_test::MprisShellFixture {
protected:
    MprisPlayOn()
        : MprisShellFixture("Songs", {{MT_AUDF, "A One", "a.mp3"},
                                      {MT_AUDF, "L Long", "long.mp3"},
                                      {MT_AUDF, "C Three", "a.opus"},
                                      {MT_VIDF, "Ball", "ball.mp4"}}) {}
    bool Plays(const char* name) const {
        return Frame()->m_player.GetState() == PS_RUNNING && Frame()->m_strPlayingName == CString(name);
    }
    bool BoolProperty(const char* name) {
        GVariant* v = Property(name);
        const bool b = v && g_variant_get_boolean(v);
        if (v) g_variant_unref(v);
        return b;
    }
    double DoubleProperty(const char* name) {
        GVariant* v = Property(name);
        const double d = v ? g_variant_get_double(v) : -1;
        if (v) g_variant_unref(v);
        return d;
    }
    std::string StringProperty(const char* name) {
        GVariant* v = Property(name);
        std::string s = v ? g_variant_get_string(v, nullptr) : "";
        if (v) g_variant_unref(v);
        return s;
    }
    double PositionSeconds() const {
        LONGLONG pos = 0;
        return Frame()->m_player.GetCurrentPosition(pos) ? pos / 1e7 : -1;
    }
    CString Status() const { return Frame()->m_wndStatusBar.GetPaneText(0); }
};

}  // namespace

TEST_F(MprisPlayOn, NextPreviousRepeatShuffleAndSpeedFromTheBusAndTheKeys) {
    listView->PlayRow(1, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("L Long"); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return Call("org.freedesktop.DBus.Properties.Get", "PlaybackStatus"); }, 10000));
    EXPECT_TRUE(BoolProperty("CanGoNext"));
    EXPECT_TRUE(BoolProperty("CanGoPrevious"));

    // repeat and shuffle: the bus's names, the Play menu's state, kept for the next run
    EXPECT_EQ(StringProperty("LoopStatus"), "None");
    EXPECT_TRUE(SetProperty("LoopStatus", g_variant_new_string("Playlist")));
    EXPECT_EQ(Frame()->m_prefs.repeat, RepeatMode::All);
    EXPECT_EQ(StringProperty("LoopStatus"), "Playlist");
    EXPECT_FALSE(SetProperty("LoopStatus", g_variant_new_string("Always")));
    EXPECT_TRUE(SetProperty("Shuffle", g_variant_new_boolean(TRUE)));
    EXPECT_TRUE(Frame()->m_prefs.bShuffle);
    EXPECT_TRUE(BoolProperty("Shuffle"));
    EXPECT_TRUE(SetProperty("Shuffle", g_variant_new_boolean(FALSE)));
    EXPECT_FALSE(Frame()->m_prefs.bShuffle);

    // the speed: the range offered, a rate outside it refused, the sound going faster
    EXPECT_EQ(DoubleProperty("MinimumRate"), 0.5);
    EXPECT_EQ(DoubleProperty("MaximumRate"), 2.0);
    EXPECT_FALSE(SetProperty("Rate", g_variant_new_double(3.0)));
    EXPECT_FALSE(SetProperty("Rate", g_variant_new_double(0.25)));
    EXPECT_EQ(Frame()->m_player.GetRate(), 1.0);
    ASSERT_TRUE(SetProperty("Rate", g_variant_new_double(2.0)));
    EXPECT_EQ(DoubleProperty("Rate"), 2.0);
    EXPECT_EQ(Status(), u"Speed 2x");
    PumpFor(300);
    const double from = PositionSeconds();
    PumpFor(2000);
    EXPECT_GT(PositionSeconds() - from, 3.0) << "two seconds at twice the speed";
    EXPECT_EQ(Frame()->m_player.GetState(), PS_RUNNING);
    // the Play menu's keys, in the list
    Frame()->FocusRightPane();
    realinput::Key(XK_bracketleft, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetRate() == 1.75; }));
    EXPECT_EQ(Status(), u"Speed 1.75x");
    realinput::Key(XK_equal, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetRate() == 1.0; }));
    EXPECT_EQ(Status(), u"Speed 1x");

    // Next and Previous over the bus; a new item starts at normal speed
    ASSERT_TRUE(SetProperty("Rate", g_variant_new_double(0.5)));
    ASSERT_TRUE(Call("Next"));
    ASSERT_TRUE(PumpUntil([&] { return Plays("C Three"); }, 10000));
    EXPECT_EQ(Frame()->m_player.GetRate(), 1.0);
    ASSERT_TRUE(Call("Previous"));
    ASSERT_TRUE(PumpUntil([&] { return Plays("L Long"); }, 10000));

    // the video pane's plain keys: faster, and Next past the last row (Repeat All: the first)
    listView->PlayRow(3, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("Ball") && app->m_hwndVideoView; }, 10000));
    PumpFor(300);
    CWnd::FromHandle(app->m_hwndVideoView)->SetFocus();
    Pump();
    realinput::Key(XK_bracketright);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetRate() == 1.25; }));
    realinput::Key(XK_n);
    ASSERT_TRUE(PumpUntil([&] { return Plays("A One"); }, 10000));
    EXPECT_FALSE(BoolProperty("CanGoPrevious") && Frame()->m_prefs.repeat == RepeatMode::Off);
}
#endif
