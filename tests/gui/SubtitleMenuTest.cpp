// The video view's context menu chooses the subtitles and the sound track, driven with the
// real mouse and keys under the window manager: its rows name the tracks and check the one
// shown or heard.

#include <X11/keysym.h>

#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "RealInput.h"
#include "ui/CommandIds.h"
#include "ui/KorvoVideoView.h"

#ifdef KORVO_TEST_MEDIA
namespace {

class SubtitleMenu : public MediaShellFixture {
protected:
    SubtitleMenu() : MediaShellFixture("Films", {{MT_VIDF, "Subtitled", "subtitled.mkv"}}) {}
    explicit SubtitleMenu(std::vector<Item> items) : MediaShellFixture("Films", std::move(items)) {}
    void Play(long row) {
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));  // made anew after a video
        ASSERT_NE(listView, nullptr);
        listView->PlayRow(row, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return app->m_hwndVideoView && Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
        PumpFor(300);
    }
    CKorvoVideoView* View() const { return dynamic_cast<CKorvoVideoView*>(CWnd::FromHandle(app->m_hwndVideoView)); }
    /// The shown rows of the menu as it would open now: text, and "*" before a checked one.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (const auto& row : CKorvoVideoView::VideoMenu().Rows()) {
            if (row.nID == ID_POPUP) continue;
            CCmdUI cmdUI(row.nID);
            CKorvoVideoView::VideoMenu().Update(*View(), row.nID, cmdUI);
            if (!cmdUI.m_bShow) continue;
            const CString text = cmdUI.m_strText.IsEmpty() ? CString(row.pszText) : cmdUI.m_strText;
            out.push_back((cmdUI.m_bCheck ? "*" : "") + text.ToUtf8());
        }
        return out;
    }
    // Right-clicks the picture and picks the nth row of a submenu (0: Subtitles, 1: Audio)
    // with the keys.
    void Choose(int entry, const char* shot = nullptr, int submenu = 0) {
        realinput::After(400, [entry, submenu] {
            for (int i = 0; i <= submenu; ++i) realinput::Key(XK_Down);
            realinput::Key(XK_Right);  // into it: its first row
            for (int i = 0; i < entry; ++i) realinput::Key(XK_Down);
        });
        const char* dir = getenv("KORVO_SHOT_DIR");
        if (dir && shot)
            realinput::After(700, [dir, shot] {
                EXPECT_EQ(system((std::string("import -window root '") + dir + "/" + shot + "'").c_str()), 0);
            });
        realinput::After(1000, [] { realinput::Key(XK_Return); });
        // whatever opened by mistake is closed again: the test fails, not hangs
        realinput::After(1700, [] { realinput::Keys({XK_Escape, XK_Escape, XK_Escape}); });
        realinput::RightClick(realinput::Centre(View()->GetWx()));
        PumpFor(1800);
    }
};

}  // namespace

TEST_F(SubtitleMenu, RightClickOnThePictureSwitchesTracksAndOff) {
    Play(0);
    CLavPlayer& player = Frame()->m_player;
    ASSERT_EQ(player.GetSubtitleCount(), 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Off", "*Track 1: Dialogue (English)", "Track 2: French",
                                                "External: subtitled.srt"}));
    Choose(2, "subtitle-menu.png");  // Off, Track 1, Track 2
    EXPECT_EQ(player.GetSubtitleTrack(), 1);
    EXPECT_EQ(Rows()[2], "*Track 2: French");
    Choose(0);
    EXPECT_EQ(player.GetSubtitleTrack(), -1);
    EXPECT_EQ(Rows()[0], "*Off");
    Choose(3);
    EXPECT_EQ(player.GetSubtitleTrack(), 2);
    EXPECT_EQ(player.m_nState, PS_RUNNING) << "switching does not stop the file";
}

class AudioMenu : public SubtitleMenu {
protected:
    AudioMenu() : SubtitleMenu({{MT_VIDF, "Dubbed", "dubbed.mkv"}}) {}
};

TEST_F(AudioMenu, RightClickOnThePictureSwitchesTheSoundTrackWhilePlaying) {
    Play(0);
    CLavPlayer& player = Frame()->m_player;
    ASSERT_EQ(player.GetAudioTrackCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return player.GetAudioTrackText(1) != u"Track 2"; }));
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"*Off", "*Track 1: English, MPEG-4 AAC", "Track 2: German, MPEG-4 AAC"}));
    Choose(1, "audio-menu.png", 1);
    EXPECT_EQ(player.GetAudioTrack(), 1);
    EXPECT_EQ(Rows()[2], "*Track 2: German, MPEG-4 AAC");
    Choose(0, nullptr, 1);
    EXPECT_EQ(player.GetAudioTrack(), 0);
    EXPECT_EQ(player.m_nState, PS_RUNNING) << "switching does not stop the file";
}

// The pane goes (playback stops or ends) while its menu is open: the menu closes and its loop
// ends, so the program can still quit.
TEST_F(SubtitleMenu, APaneThatGoesWhileItsMenuIsOpenClosesTheMenu) {
    Play(0);
    bool stopped = false, returned = false;
    wxTimer stop, watchdog;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {  // runs inside the menu's loop
        Frame()->StopPlayback(FALSE);
        stopped = true;
    });
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (returned) return;
        std::fprintf(stderr, "the context menu's loop did not end when its pane went\n");
        std::_Exit(1);  // a failure, not a hang until the time-out
    });
    // The stop comes once the menu shows: on a loaded machine a stop before it would let the
    // right-click open the list's menu instead, which rightly stays.
    bool shown = false;
    View()->GetWx()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        if (!shown) stop.StartOnce(300);
        shown = true;
        event.Skip();
    });
    watchdog.StartOnce(8000);
    realinput::RightClick(realinput::Centre(View()->GetWx()));
    PumpUntil([&] { return stopped; }, 5000);
    returned = true;
    ASSERT_TRUE(shown) << "no menu came";
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(PumpUntil([&] { return app->m_hwndListView != nullptr && app->m_hwndVideoView == nullptr; }, 3000));
    PumpFor(800);
    EXPECT_EQ(Frame()->m_player.m_nState, PS_CLOSED);
    // the list pane works, and a new menu opens and closes as usual
    Play(0);
    Choose(0);
    EXPECT_EQ(Frame()->m_player.GetSubtitleTrack(), -1);
}
#endif
