// Playing from the list on real media (made by the playback tests' media script): the video
// view takes the list's place, the bar runs, the end brings the list back; audio keeps the
// list; a broken file shows its one box.

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"
#include "MediaFixture.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoSplitterView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>

#ifdef KORVO_TEST_MEDIA
namespace {
// What the X server shows in a window: how many sampled pixels carry the test pattern's
// saturated colours (yellow, cyan, magenta, blue), which neither a black pane nor a list has.
struct PictureStats {
    int saturated = 0;
    int total = 0;
};
PictureStats LookAt(std::uintptr_t xid) {
    PictureStats stats;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, static_cast<Window>(xid), &attrs) || attrs.width <= 0) return stats;
    XImage* image = XGetImage(display, static_cast<Window>(xid), 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return stats;
    for (int y = 0; y < attrs.height; y += 4)
        for (int x = 0; x < attrs.width; x += 4, ++stats.total) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
            if (hi > 150 && hi - lo > 120) ++stats.saturated;
        }
    XDestroyImage(image);
    return stats;
}

std::string Media(const char* name) { return std::string(KORVO_TEST_MEDIA) + "/" + name; }

class PlayFromList : public ShellFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        for (const auto& [name, file] : {std::pair{"Clip", "av.mp4"}, {"Tone", "a.mp3"}, {"Broken", "garbage.bin"}}) {
            const std::string path = Media(file);
            doc.m_Contents.AddMediaItemByNames(MakeItem(MT_VIDF, name, path.c_str(), {"Films"}), FALSE);
        }
    }
    void SetUp() override {
        if (!std::filesystem::exists(Media(".complete"))) GTEST_SKIP() << "test media missing";
        // the default video path (it works under Xvfb), sound in real time without a sound card
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        ShellFixture::SetUp();
        CNodeArray films;
        films.Add(CNodeItem(u"Films", 0));
        ASSERT_TRUE(Doc()->ShowTopic(films));
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(listView, nullptr);
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    CKorvoListView* listView = nullptr;
};
}  // namespace

TEST_F(PlayFromList, VideoSwapsInTheVideoViewAndTheEndBringsTheListBack) {
    listView->GetListCtrl()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    listView->m_nCurItem = 0;
    listView->PlayRow(0, FALSE);  // what a double-click does
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndVideoView != nullptr; }, 10000));
    EXPECT_EQ(app->m_hwndListView, nullptr);
    EXPECT_EQ(app->m_hwndRightPane, app->m_hwndVideoView);
    EXPECT_NE(GetNativeWindowId(app->m_hwndVideoView), 0u);
    EXPECT_EQ(Title(), "Clip");
    EXPECT_EQ(Frame()->m_player.m_nState, PS_RUNNING);
    EXPECT_TRUE(Frame()->IsTimerRunning(1));
    // the bar is enabled and the progress moves
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_btnPause->IsEnabled() && Bar().m_btnStop->IsEnabled(); }));
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_nProgressPos > 0; }, 5000));
    EXPECT_NE(Bar().m_stcProgress->GetLabel(), "Progress");
    // the picture is inside the right pane: the test pattern's bars, not a black window
    const PictureStats seen = LookAt(GetNativeWindowId(app->m_hwndVideoView));
    // KORVO_SHOT_DIR=folder keeps a picture of the screen while the video plays
    if (const char* dir = getenv("KORVO_SHOT_DIR")) {
        PumpFor(300);
        // the frame wherever the window manager placed it
        const wxRect r = Frame()->GetFrameWx()->GetScreenRect();
        const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " '" + dir + "/playing.png'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    EXPECT_GT(seen.saturated, seen.total / 4) << seen.saturated << " of " << seen.total;
    // the end of the media: title, list and its selection come back
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_CLOSED; }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndListView != nullptr; }));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    EXPECT_FALSE(Frame()->IsTimerRunning(1));
    auto* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetListCtrl()->GetItemCount(), 3);
    EXPECT_EQ(list->GetFirstSelected(), 0) << "the played row is selected again";
    PumpFor(50);
    EXPECT_FALSE(Bar().m_btnPause->IsEnabled());
}

TEST_F(PlayFromList, AudioKeepsTheListAndStopEndsIt) {
    listView->PlayRow(1, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(app->m_hwndListView, listView->m_hWnd) << "the same list pane";
    EXPECT_EQ(Title(), "Tone");
    // Pause with the mouse: paused, "Play", and the focus goes to the right pane
    PumpFor(50);
    wxUIActionSimulator sim;
    wxButton* pause = Bar().m_btnPause;
    sim.MouseMove(pause->GetScreenPosition() + wxPoint(pause->GetSize().x / 2, pause->GetSize().y / 2));
    Pump();
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_PAUSED; }));
    ASSERT_TRUE(PumpUntil([&] { return pause->GetLabel() == "Play"; }));
    EXPECT_EQ(GetFocus(), app->m_hwndListView);
    // with Enter it runs again and the focus stays on the button
    pause->SetFocus();
    Pump();
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING; }));
    ASSERT_TRUE(PumpUntil([&] { return pause->GetLabel() == "Pause"; }));
    EXPECT_EQ(wxWindow::FindFocus(), pause);
    // while paused the volume request snaps the slider back to the stored percent
    Frame()->m_player.TogglePause();
    Bar().SendMessage(UM_BAR_VOLUME, 0, 77);  // as if the user had dragged the slider
    Frame()->SendMessage(UM_SET_VOLUME, 0, 90);
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_stcVolume->GetLabel() == "50 %"; }));
    EXPECT_EQ(Frame()->m_player.m_nVolume, 50);
    Frame()->m_player.TogglePause();
    // the wheel over the list steps the volume by 4 while it plays
    sim.MouseMove(listView->GetListCtrl()->GetScreenPosition() + wxPoint(100, 100));
    Pump();
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XTestFakeButtonEvent(display, 4, True, CurrentTime);  // wheel up
    XTestFakeButtonEvent(display, 4, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nVolume == 54; }));
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_stcVolume->GetLabel() == "54 %"; }));
    Bar().OnMute();
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_btnMute->GetLabel() == "Unmute"; }));
    EXPECT_TRUE(Frame()->m_player.m_bMuted);
    Bar().OnStop();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_CLOSED; }));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_TRUE(Frame()->m_strMediaName.IsEmpty());
}

// What Open Media File does while something plays: each start replaces what played, in any
// order of video and sound, and a failed start leaves everything stopped.
TEST_F(PlayFromList, StartsWhilePlayingSwitchPanesAndAFailureShowsTheStoppedState) {
    CMessageBoxRecorder rec;
    auto play = [&](const char* file) { return PlayAndWait(CString::FromUtf8(Media(file))); };
    auto running = [&] { return Frame()->m_player.m_nState == PS_RUNNING && Frame()->IsTimerRunning(1); };
    ASSERT_TRUE(play("av.mp4"));
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndVideoView != nullptr; }, 10000));
    PumpFor(200);
    // video -> sound: the list comes back and the sound plays
    ASSERT_TRUE(play("a.mp3")) << (rec.Texts().empty() ? "" : rec.Texts()[0]);
    EXPECT_TRUE(running());
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    EXPECT_NE(app->m_hwndListView, nullptr);
    EXPECT_EQ(app->m_hwndRightPane, app->m_hwndListView);
    PumpFor(200);
    // sound -> video, video -> video
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(play("av.mp4")) << i;
        EXPECT_TRUE(running());
        EXPECT_NE(app->m_hwndVideoView, nullptr);
        EXPECT_EQ(app->m_hwndListView, nullptr);
        PumpFor(200);
    }
    EXPECT_TRUE(rec.Boxes().empty()) << rec.Texts()[0];
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_btnPause->IsEnabled(); }));
    // a failure while a video plays: one box, and title, timer and bar are those of no playback
    EXPECT_FALSE(play("garbage.bin"));
    ASSERT_EQ(rec.Boxes().size(), 1u);
    // the box keeps its words, the status line adds GStreamer's
    EXPECT_EQ(rec.Texts()[0], "File Source Error - could not open " + Media("garbage.bin") + ".");
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(),
              "File Source Error - could not open " + Media("garbage.bin") + ": Could not determine type of stream.");
    EXPECT_EQ(Frame()->m_player.m_nState, PS_CLOSED);
    EXPECT_FALSE(Frame()->IsTimerRunning(1));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_NE(app->m_hwndListView, nullptr);
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Bar().m_btnPause->IsEnabled() && !Bar().m_btnStop->IsEnabled(); }));
    EXPECT_EQ(Bar().m_stcProgress->GetLabel(), "Progress");
}

// A sound card that cannot open: the picture plays in the pane, and the status line says why
// there is no sound (no box: nothing failed that the user must answer).
TEST_F(PlayFromList, AVideoWithoutASoundCardPlaysSilentlyAndSaysSo) {
    CKorvoSettings::Instance().Set(kAudioSinkKey, CString("alsasink device=hw:97,0"));
    CMessageBoxRecorder rec;
    ASSERT_TRUE(PlayAndWait(CString::FromUtf8(Media("av.mp4"))));
    EXPECT_TRUE(rec.Boxes().empty()) << rec.Texts()[0];
    EXPECT_NE(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(),
              "No sound output: Could not open audio device for playback.");
    int seconds = 0, permille = 0;
    EXPECT_TRUE(PumpUntil([&] { return Frame()->m_player.GetProgress(permille, seconds) && seconds >= 1; }, 5000))
        << "the clock goes on without the sound";
    Frame()->StopPlayback(FALSE);
}

// The wheel over the picture steps the volume, with the default video path and with the GL
// sink (which draws into a child window of its own).
class WheelOverVideo : public PlayFromList, public ::testing::WithParamInterface<const char*> {};

TEST_P(WheelOverVideo, StepsTheVolume) {
    if (*GetParam()) CKorvoSettings::Instance().Set(kVideoSinkKey, CString(GetParam()));
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(
        PumpUntil([&] { return app->m_hwndVideoView != nullptr && Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
    wxWindow* video = CWnd::FromHandle(app->m_hwndVideoView)->GetWx();
    ASSERT_TRUE(PumpUntil([&] {
        const PictureStats seen = LookAt(GetNativeWindowId(app->m_hwndVideoView));
        return seen.saturated > seen.total / 4;
    }));
    const wxPoint centre = realinput::Centre(video);
    realinput::MoveTo(centre);
    realinput::Click(centre, 4);  // wheel up
    realinput::Click(centre, 4);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nVolume == 58; }, 3000)) << Frame()->m_player.m_nVolume;
    realinput::Click(centre, 5);  // wheel down
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nVolume == 54; }, 3000)) << Frame()->m_player.m_nVolume;
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_stcVolume->GetLabel() == "54 %"; }));
    Bar().OnStop();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_CLOSED; }));
}

INSTANTIATE_TEST_SUITE_P(Sinks, WheelOverVideo, ::testing::Values("", "glimagesink"),
                         [](const auto& p) { return std::string(*p.param ? p.param : "Default"); });

// Half a minute of sound, which keeps the list in the right pane.
class SpaceInTheList : public MediaShellFixture {
protected:
    SpaceInTheList() : MediaShellFixture("Music", {{MT_AUDF, "Long", "long.mp3"}, {MT_AUDF, "Tone", "a.mp3"}}) {}
    wxPoint RowPoint(long row) const {
        wxListCtrl* list = listView->GetListCtrl();
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(row, rect));
        return list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2));
    }
    LONGLONG Position() const {
        LONGLONG pos = -1;
        Frame()->m_player.GetCurrentPosition(pos);
        return pos;
    }
    std::vector<long> Selected() const {
        std::vector<long> rows;
        wxListCtrl* list = listView->GetListCtrl();
        for (long r = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
             r = list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(r);
        return rows;
    }
};

TEST_F(SpaceInTheList, SpaceOnlyPausesAndEnterThenPlaysTheRowAgain) {
    PumpFor(300);
    realinput::Click(RowPoint(0));
    ASSERT_TRUE(PumpUntil([&] { return Selected() == std::vector<long>{0}; }, 3000)) << Selected().size();
    realinput::Key(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_RUNNING; }, 10000));
    ASSERT_EQ(app->m_hwndListView, listView->m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return Position() > 15000000; }, 5000));
    for (const auto& [state, label] : {std::pair{PS_PAUSED, "Play"}, {PS_RUNNING, "Pause"}}) {
        realinput::Key(XK_space);
        ASSERT_TRUE(PumpUntil([&, state = state] { return Frame()->m_player.GetState() == state; }, 3000));
        EXPECT_TRUE(PumpUntil([&, label = label] { return Bar().m_btnPause->GetLabel() == label; }, 3000));
        PumpFor(100);
        EXPECT_EQ(Selected(), std::vector<long>{0}) << "Space leaves the selection alone";
    }
    // Enter plays the selected row again, from its start
    const LONGLONG before = Position();
    realinput::Key(XK_Return);
    EXPECT_TRUE(PumpUntil(
        [&] {
            const LONGLONG now = Position();
            return Frame()->m_player.GetState() == PS_RUNNING && now >= 0 && now < before - 5000000;
        },
        10000))
        << Position() << " after " << before;
}

TEST_F(PlayFromList, ABrokenFileShowsOneBoxAndTheListStays) {
    CMessageBoxRecorder rec;
    listView->PlayRow(2, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !rec.Boxes().empty(); }, 10000));
    PumpFor(100);
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Texts()[0].rfind("File Source Error - could not open ", 0), 0u) << rec.Texts()[0];
    EXPECT_EQ(Frame()->m_player.m_nState, PS_CLOSED);
    EXPECT_NE(app->m_hwndListView, nullptr);
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(Title(), "KORVO");
}
#endif
