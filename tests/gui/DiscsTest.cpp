// Discs in the whole program: the test's drive table names the DVD folder and the BIN/CUE CD
// image (made by the playback tests' disc script) as optical drives. "Play DVD" shows the
// picture and the DVD Navigation dialog follows it; "Play CD" plays the tracks in order.

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <fstream>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/win/Drives.h"
#include "ui/CommandIds.h"
#include "ui/DvdNavDlg.h"
#include "ui/KorvoListView.h"

// X11 last: its macros clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#ifdef KORVO_TEST_MEDIA
namespace fs = std::filesystem;

namespace {
// Drives the main window through DVD and CD playback and checks window titles, command states,
// player state and screen pixels. DiscsFixture puts the sinks and the drive table in place before
// ShellFixture sets up the program. The tests then send commands or real mouse input and pump
// messages until the player reaches the expected state, because playback moves on while the test
// waits. The tests change the fixture's drive table directly when a drive has to vanish or be
// replaced.
fs::path Discs() { return fs::path(KORVO_TEST_MEDIA).parent_path() / "discs"; }

/// Of the sampled pixels of a window, the per cent that pick takes.
int PixelPercent(std::uintptr_t xid, bool (*pick)(int r, int g, int b)) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, static_cast<Window>(xid), &attrs) || attrs.width <= 0) return 0;
    XImage* image = XGetImage(display, static_cast<Window>(xid), 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    int picked = 0, total = 0;
    for (int y = 0; y < attrs.height; y += 4)
        for (int x = 0; x < attrs.width; x += 4, ++total) {
            const unsigned long p = XGetPixel(image, x, y);
            if (pick((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) ++picked;
        }
    XDestroyImage(image);
    return total ? picked * 100 / total : 0;
}

/// Pixels that carry saturated colours (the test pattern's bars).
int SaturatedPercent(std::uintptr_t xid) {
    return PixelPercent(xid, [](int r, int g, int b) {
        return std::max({r, g, b}) > 150 && std::max({r, g, b}) - std::min({r, g, b}) > 120;
    });
}

/// Pixels that are not black (a dark menu background counts).
int LitPercent(std::uintptr_t xid) {
    return PixelPercent(xid, [](int r, int g, int b) { return std::max({r, g, b}) > 0x20; });
}

// Owns the drive table and the temporary folder that the tests work on. The table has to stay
// alive until TearDown has withdrawn it.
class DiscsFixture : public ShellFixture {
protected:
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip, at a point where ShellFixture::SetUp has
        // not run; that is why TearDown tests Frame() first.
        if (!fs::exists(Discs() / ".complete")) GTEST_SKIP() << "disc media missing";
        // The default video path (empty): DVD pictures are interlaced and carry sub-pictures.
        CKorvoSettings::Instance().Set(kVideoSinkKey, CString(""));
        // With sync=true the sink follows the clock, so a track lasts its real time and the tests
        // can watch one title follow another.
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        // The process id keeps parallel runs apart, and the removal clears what an earlier process
        // with the same id may have left.
        lower = fs::temp_directory_path() / ("korvo-lower-" + std::to_string(::getpid()));
        fs::remove_all(lower);
        fs::create_directories(lower / "video_ts");
        std::ofstream(lower / "video_ts" / "VIDEO_TS.IFO") << "x";
        // a drive that holds only a lower-case folder comes first: it must be passed over
        table = {{CString::FromUtf8(lower.string()), DRIVE_CDROM},
                 {CString::FromUtf8((Discs() / "DVD").string()), DRIVE_CDROM},
                 {CString::FromUtf8((Discs() / "cd.cue").string()), DRIVE_CDROM}};
        // The address is handed over, not a copy, so later edits of the table by a test take
        // effect without a second call.
        SetDriveTable(&table);
        ShellFixture::SetUp();
    }
    // Playback stops while the frame still exists, and the table is withdrawn only after the shell
    // is down, so the program does not lose its drives while running.
    void TearDown() override {
        if (Frame()) Frame()->StopPlayback(FALSE);
        ShellFixture::TearDown();
        SetDriveTable(nullptr);
        fs::remove_all(lower);
    }
    // Asks the command's update handler with a fresh CCmdUI. A command without a handler fails the
    // expectation instead of passing as disabled.
    bool Enabled(UINT nID) {
        CCmdUI ui(nID);
        EXPECT_TRUE(CMainFrame::Commands().Update(*Frame(), nID, ui));
        return ui.m_bEnable;
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    CLavPlayer& Player() const { return Frame()->m_player; }

    fs::path lower;
    std::vector<CDriveInfo> table;
};

/// KORVO_SHOT_DIR=folder keeps pictures of the screen at the test's main moments.
void Shot(const char* name) {
    // Without the variable the function does nothing, so normal runs do not need the import tool.
    const char* dir = getenv("KORVO_SHOT_DIR");
    if (!dir) return;
    const std::string cmd = std::string("import -window root '") + dir + "/" + name + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
}

// A missing control or one of another type gives an empty string, so the comparison fails instead
// of crashing.
std::string Label(CDialog& dlg, int id) {
    auto* p = dynamic_cast<wxStaticText*>(dlg.GetDlgItemWx(id));
    return p ? p->GetLabel().utf8_string() : std::string();
}
// A null combo box gives an empty list.
std::vector<std::string> Entries(wxComboBox* combo) {
    std::vector<std::string> out;
    for (unsigned i = 0; combo && i < combo->GetCount(); ++i) out.push_back(combo->GetString(i).utf8_string());
    return out;
}
}  // namespace

TEST_F(DiscsFixture, PlayDvdShowsThePictureAndTheDialogFollowsIt) {
    EXPECT_TRUE(Enabled(ID_CDDVD_PLAY_DVD));
    EXPECT_EQ(Doc()->m_strDvdPath.ToUtf8(), (Discs() / "DVD" / "VIDEO_TS/").string()) << "not the lower-case folder";
    EXPECT_FALSE(Enabled(ID_CDDVD_DVD_NAVIGATION));

    ASSERT_TRUE(Frame()->ExecuteCommand(ID_CDDVD_PLAY_DVD));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 4 && Player().m_nDvdTitleLength > 0; }, 10000));
    EXPECT_EQ(Title(), "KORVO DVD");
    ASSERT_NE(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(app->m_hwndRightPane, app->m_hwndVideoView);
    EXPECT_FALSE(Enabled(ID_CDDVD_PLAY_DVD)) << "while a DVD plays";
    EXPECT_TRUE(Enabled(ID_CDDVD_DVD_NAVIGATION));
    PumpFor(500);
    EXPECT_GT(SaturatedPercent(GetNativeWindowId(app->m_hwndVideoView)), 25) << "the title's test pattern";
    Shot("dvd-title.png");

    // Dragging the progress thumb pauses the picture; only the release jumps.
    wxSlider* slider = Bar().m_sldProgress;
    ASSERT_TRUE(PumpUntil([&] { return slider->IsEnabled(); }));
    const wxPoint start = slider->ClientToScreen(wxPoint(8, slider->GetSize().y / 2));
    realinput::MoveTo(start);
    realinput::Press(1);
    realinput::MoveTo(start + wxPoint(slider->GetSize().x * 35 / 100, 0));
    realinput::MoveTo(start + wxPoint(slider->GetSize().x * 70 / 100, 0));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_PAUSED; }, 3000));
    const ULONG during = Player().m_nDvdTime;
    PumpFor(500);
    EXPECT_LE(Player().m_nDvdTime, during + 1) << "nothing is sought while the thumb moves";
    realinput::Release(1);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_RUNNING; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return Player().m_nDvdTime >= 3; }, 5000)) << "the jump at release";
    // The title ends soon after: the rest starts the disc again (a jump back would race the end).
    Frame()->SendMessage(UM_STOP, 0, 0);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_CDDVD_PLAY_DVD));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 4 && Player().m_nDvdTitleLength > 0; }, 20000));

    // The dialog (here modeless, so the test can look at it) shows the place and its lists.
    // Every wait is for the event it needs, bounded generously (a loaded machine is slow), and
    // nothing races the end of a title: the title menu is a still that waits for the user.
    constexpr int kWait = 20000;
    CDvdNavDlg dlg(Frame());
    dlg.m_pPlayer = &Player();
    ASSERT_TRUE(dlg.Create());
    // beside the picture, so the screen shows both
    dlg.GetDialogWx()->Move(Frame()->GetFrameWx()->GetScreenPosition() - wxPoint(dlg.GetDialogWx()->GetSize().x, 0));
    PumpFor(100);
    EXPECT_EQ(app->m_hwndDvdDlg, dlg.m_hWnd);
    EXPECT_EQ(Label(dlg, 1045), "Current Title: 1");
    EXPECT_EQ(Label(dlg, 1046), "Current Chapter: 1");
    EXPECT_EQ(Label(dlg, 1005), "Title Duration: Hr: 0 Min: 0 Sec: 6");
    EXPECT_EQ(Label(dlg, 1047), "Current Domain: Title");
    EXPECT_EQ(Entries(dlg.m_cbTitle), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Entries(dlg.m_cbChapter), (std::vector<std::string>{"1", "2", "3"}));

    // The title menu, when the disc has one: the mouse selects and clicks its buttons.
    if (fs::exists(Discs() / "DVD" / ".has-menu")) {
        realinput::Click(realinput::Centre(dlg.GetDlgItemWx(1051)));
        ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdButtons == 2 && Player().m_nDvdDomain == 2; }, kWait))
            << "domain " << Player().m_nDvdDomain << " buttons " << Player().m_nDvdButtons;
        EXPECT_TRUE(PumpUntil([&] { return Label(dlg, 1047) == "Current Domain: Video Manager Menu"; }, kWait));
        CWnd* video = CWnd::FromHandle(app->m_hwndVideoView);
        ASSERT_NE(video, nullptr);
        wxWindow* pane = video->GetWx();
        // Button 2 is the right one (picture x 420..620, y 200..280 of 720 x 480).
        LONG vx = 0, vy = 0, vw = 0, vh = 0;
        ASSERT_EQ(Player().m_pVideoWindow->GetWindowPosition(&vx, &vy, &vw, &vh), S_OK);
        const wxPoint inButton2(vx + vw * 520 / 720, vy + vh * 240 / 480);
        realinput::MoveTo(pane->ClientToScreen(inButton2 - wxPoint(8, 0)));
        realinput::MoveTo(pane->ClientToScreen(inButton2));
        ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdCurrentButton == 2; }, kWait));
        PumpFor(300);
        Shot("dvd-menu.png");
        realinput::Click(pane->ClientToScreen(inButton2));
        ASSERT_TRUE(PumpUntil([&] { return Label(dlg, 1045) == "Current Title: 2"; }, kWait));
        EXPECT_TRUE(PumpUntil([&] { return Label(dlg, 1005) == "Title Duration: Hr: 0 Min: 0 Sec: 4"; }, kWait));
        EXPECT_EQ(Label(dlg, 1047), "Current Domain: Title");
    }

    // Choosing a title resets the chapters to that title's; Go To jumps there, and its chapter
    // starts refresh the dialog.
    dlg.m_cbTitle->SetSelection(1);
    dlg.OnTitleCloseUp();
    EXPECT_EQ(Entries(dlg.m_cbChapter), (std::vector<std::string>{"1"}));
    dlg.m_cbTitle->SetSelection(0);
    dlg.OnTitleCloseUp();
    EXPECT_EQ(Entries(dlg.m_cbChapter), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(dlg.m_cbChapter->GetSelection(), 0);
    Player().DvdPlayChapterInTitle(2, 1);  // from title 2, so that the jump is one the dialog shows
    ASSERT_TRUE(PumpUntil([&] { return Label(dlg, 1045) == "Current Title: 2"; }, kWait));
    realinput::Click(realinput::Centre(dlg.GetDlgItemWx(1048)));
    ASSERT_TRUE(PumpUntil([&] { return Label(dlg, 1045) == "Current Title: 1"; }, kWait));
    EXPECT_TRUE(PumpUntil([&] { return Label(dlg, 1005) == "Title Duration: Hr: 0 Min: 0 Sec: 6"; }, kWait));
    ASSERT_TRUE(PumpUntil([&] { return Label(dlg, 1046) == "Current Chapter: 2"; }, kWait));
    EXPECT_EQ(dlg.m_cbChapter->GetSelection(), 1);
    Shot("dvd-dialog.png");
    realinput::Click(realinput::Centre(dlg.GetDialogWx()->FindWindow(wxID_OK)));
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndDvdDlg == nullptr; }));

    // Stop (or the end of title 2): the reverse.
    Frame()->SendMessage(UM_STOP, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndListView != nullptr; }));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_TRUE(Enabled(ID_CDDVD_PLAY_DVD));
    EXPECT_FALSE(Enabled(ID_CDDVD_DVD_NAVIGATION));
}

TEST_F(DiscsFixture, ADvdMenuTakesTheMouseAndTheKeysFromItsFirstFrame) {
    const fs::path disc = Discs() / "MENU" / "VIDEO_TS" / "VIDEO_TS.IFO";
    if (!fs::exists(disc)) GTEST_SKIP() << "spumux could not make a menu here";
    constexpr int kWait = 20000;
    // First play jumps to the manager's menu: two buttons, the first selected.
    Frame()->OpenMediaPath(CString::FromUtf8(disc.string()));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 2 && Player().m_nDvdButtons == 2; }, kWait));
    ASSERT_NE(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(GetFocus(), app->m_hwndVideoView) << "the keys go to the picture";
    wxWindow* pane = CWnd::FromHandle(app->m_hwndVideoView)->GetWx();
    LONG vx = 0, vy = 0, vw = 0, vh = 0;
    ASSERT_EQ(Player().m_pVideoWindow->GetWindowPosition(&vx, &vy, &vw, &vh), S_OK);
    const wxPoint inButton2(vx + vw * 520 / 720, vy + vh * 240 / 480);

    // The pointer selects on the very first menu.
    realinput::MoveTo(pane->ClientToScreen(inButton2 - wxPoint(8, 0)));
    realinput::MoveTo(pane->ClientToScreen(inButton2));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdCurrentButton == 2; }, kWait));
    PumpFor(300);
    Shot("dvd-first-menu.png");
    // The arrows move between the buttons, Enter presses one (and not the frame's Hide Left).
    realinput::Key(XK_Left);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdCurrentButton == 1; }, kWait));
    realinput::Key(XK_Right);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdCurrentButton == 2; }, kWait));
    const wxString hideLabel = Bar().m_btnHideLeft->GetLabel();
    realinput::Key(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 3 && Player().m_nDvdButtons == 2; }, kWait))
        << "the title set's menu";
    EXPECT_EQ(Bar().m_btnHideLeft->GetLabel(), hideLabel) << "Enter was the menu's";
    realinput::Key(XK_Return);  // its button 1 plays title 1
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 4 && Player().m_nDvdChapter == 1; }, kWait));
    // PageDown and PageUp step through the chapters; Space still pauses.
    realinput::Key(XK_Next);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdChapter == 2; }, kWait));
    realinput::Key(XK_Prior);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdChapter == 1 && Player().m_nDvdTime == 0; }, kWait));
    realinput::Key(XK_space);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_PAUSED; }, kWait));
    realinput::Key(XK_space);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_RUNNING; }, kWait));

    // The menu is a still: the DVD Navigation dialog over it, closed, leaves it drawn again.
    Player().DvdShowMenu(DVD_MENU_Title);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdDomain == 2 && Player().m_nDvdButtons == 2; }, kWait));
    PumpFor(500);
    const std::uintptr_t xid = GetNativeWindowId(app->m_hwndVideoView);
    EXPECT_GT(LitPercent(xid), 90) << "the menu's picture";
    // The command as the menu runs it: the modal dialog opens over the picture; Close.
    std::string domainText;
    realinput::After(1500, [&] {
        CWnd* pDlg = CWnd::FromHandle(app->m_hwndDvdDlg);
        if (!pDlg) return;
        if (auto* text = dynamic_cast<wxStaticText*>(pDlg->GetWx()->FindWindow(1047)))
            domainText = text->GetLabel().utf8_string();
        realinput::Click(realinput::Centre(pDlg->GetWx()->FindWindow(wxID_OK)));
    });
    Frame()->ExecuteCommand(ID_CDDVD_DVD_NAVIGATION);
    EXPECT_EQ(domainText, "Current Domain: Video Manager Menu");
    EXPECT_EQ(app->m_hwndDvdDlg, nullptr);
    PumpFor(500);
    Shot("dvd-menu-after-dialog.png");
    EXPECT_GT(LitPercent(xid), 90) << "no black hole where the dialog was";

    // The dialog follows the disc to its end and closes with it.
    CDvdNavDlg dlg(Frame());
    dlg.m_pPlayer = &Player();
    ASSERT_TRUE(dlg.Create());
    dlg.GetDialogWx()->Move(Frame()->GetFrameWx()->GetScreenPosition() - wxPoint(dlg.GetDialogWx()->GetSize().x, 0));
    Player().DvdSelectRelative(DVD_Relative_Left);  // the dialog has the keyboard now
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nDvdCurrentButton == 1; }, kWait));
    Player().DvdActivateButton();  // title 1, which ends the disc
    ASSERT_TRUE(PumpUntil([&] { return Label(dlg, 1045) == "Current Title: 1"; }, kWait));
    ASSERT_TRUE(PumpUntil([&] { return app->m_hwndDvdDlg == nullptr; }, kWait)) << "closed at the disc's end";
    EXPECT_EQ(Player().m_nState, PS_CLOSED);
}

TEST_F(DiscsFixture, ADvdTitlesStreamsAreChosenFromThePicturesMenu) {
    const fs::path disc = Discs() / "STREAMS" / "VIDEO_TS" / "VIDEO_TS.IFO";
    if (!fs::exists(disc)) GTEST_SKIP() << "spumux could not make the disc here";
    constexpr int kWait = 20000;
    Frame()->OpenMediaPath(CString::FromUtf8(disc.string()));
    ASSERT_TRUE(
        PumpUntil([&] { return Player().GetAudioTrackCount() == 2 && Player().GetSubtitleCount() == 1; }, kWait));
    EXPECT_EQ(Player().GetAudioTrack(), 0);
    EXPECT_EQ(Player().GetSubtitleTrack(), -1);
    wxWindow* pane = CWnd::FromHandle(app->m_hwndVideoView)->GetWx();
    const wxPoint middle = pane->ClientToScreen(wxPoint(pane->GetClientSize().x / 2, pane->GetClientSize().y / 2));
    // The picture's menu by the keyboard: "Subtitles" > "Off", "Track 1: French"; "Audio" > ...
    auto choose = [&](std::initializer_list<unsigned long> keys) {
        std::vector<unsigned long> steps(keys);
        realinput::After(500, [steps] {
            for (unsigned long k : steps) realinput::Key(k);
        });
        realinput::After(2000, [] { realinput::Keys({XK_Escape, XK_Escape}); });
        realinput::RightClick(middle);
        PumpFor(2100);
    };
    choose({XK_Down, XK_Down, XK_Right, XK_Down, XK_Return});
    EXPECT_TRUE(PumpUntil([&] { return Player().GetAudioTrack() == 1; }, kWait)) << "Track 2: German";
    choose({XK_Down, XK_Right, XK_Down, XK_Return});
    EXPECT_TRUE(PumpUntil([&] { return Player().GetSubtitleTrack() == 0; }, kWait)) << "Track 1: French";
    // The sub-picture shows: its yellow bar (picture x 200..520, y 400..440 of 720 x 480).
    LONG vx = 0, vy = 0, vw = 0, vh = 0;
    ASSERT_EQ(Player().m_pVideoWindow->GetWindowPosition(&vx, &vy, &vw, &vh), S_OK);
    const std::uintptr_t xid = GetNativeWindowId(app->m_hwndVideoView);
    auto barIsYellow = [&] {
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const int x0 = vx + vw * 220 / 720, y0 = vy + vh * 410 / 480, w = vw * 280 / 720, h = vh * 20 / 480;
        XImage* image = XGetImage(display, static_cast<Window>(xid), x0, y0, w, h, AllPlanes, ZPixmap);
        if (!image) return false;
        int yellow = 0, total = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2, ++total) {
                const unsigned long p = XGetPixel(image, x, y);
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 90) ++yellow;
            }
        XDestroyImage(image);
        return total > 0 && yellow * 100 / total > 90;
    };
    EXPECT_TRUE(PumpUntil(barIsYellow, kWait));
    Shot("dvd-streams.png");
    Frame()->SendMessage(UM_STOP, 0, 0);
}

// Follows the disc from track 1 to its end. The tracks play in real time, so the waits for the
// next title cover a whole track.
TEST_F(DiscsFixture, PlayCdPlaysTheTracksInOrderAndKeepsTheVolume) {
    EXPECT_TRUE(Enabled(ID_CDDVD_PLAY_CD));
    EXPECT_EQ(Doc()->m_strCdPath.ToUtf8(), (Discs() / "cd.cue").string());
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_CDDVD_PLAY_CD));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_bCdGraph; }, 5000));
    // The first title lacks the "CD" that the following ones carry, and both forms have two spaces
    // after the colon.
    EXPECT_EQ(Title(), "Korvo:  Track01.cda");
    EXPECT_EQ(app->m_hwndVideoView, nullptr) << "the list stays";
    EXPECT_FALSE(Enabled(ID_CDDVD_PLAY_CD)) << "while a CD plays";
    EXPECT_EQ(Player().m_nVolume, 50);
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Korvo CD:  Track02.cda"; }, 8000));
    Frame()->SendMessage(UM_SET_VOLUME, 0, 30);  // the volume slider during track 2
    // Sent messages are handled before SendMessage returns, so the new volume can be checked at
    // once.
    EXPECT_EQ(Player().m_nVolume, 30);
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Korvo CD:  Track03.cda"; }, 8000));
    EXPECT_EQ(Player().m_nVolume, 30) << "carried into track 3";
    // The end of the last track closes the player and clears the playlist flag, which makes Play
    // CD available again.
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_CLOSED; }, 8000));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_FALSE(Frame()->m_bCdPlaylist);
    EXPECT_TRUE(Enabled(ID_CDDVD_PLAY_CD));
}

TEST_F(DiscsFixture, OpenMediaFilePlaysATrackAloneAndADvdByItsFiles) {
    // The track is addressed as if the cue file were a folder; no such path exists on disk.
    Frame()->OpenMediaPath(CString::FromUtf8((Discs() / "cd.cue" / "Track02.cda").string()));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_bCdGraph; }, 5000));
    EXPECT_EQ(Title(), "Korvo CD:  Track02.cda");
    EXPECT_FALSE(Frame()->m_bCdPlaylist) << "that track alone";
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_CLOSED; }, 8000));
    EXPECT_EQ(Title(), "KORVO");

    Frame()->OpenMediaPath(CString::FromUtf8((Discs() / "DVD" / "VIDEO_TS" / "VIDEO_TS.IFO").string()));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_bDvdGraph; }, 5000));
    EXPECT_EQ(Title(), "KORVO DVD");
    Frame()->SendMessage(UM_STOP, 0, 0);
    EXPECT_EQ(Player().m_nState, PS_CLOSED);
}

TEST_F(DiscsFixture, RemovingADriveStopsTheCd) {
    ASSERT_TRUE(Enabled(ID_CDDVD_PLAY_CD));
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_CDDVD_PLAY_CD));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_bCdGraph; }, 5000));
    // A copy, because the erase below destroys the entry it comes from.
    const CString gone = table[0].strName;  // any volume, not only the disc's own
    table.erase(table.begin());
    // The table is changed before the notification, so a handler that looks at the drives finds
    // this one gone.
    NotifyDriveChange(Frame()->m_hWnd, gone, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_CLOSED; }));
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_FALSE(Frame()->m_bCdPlaylist);
}

TEST_F(DiscsFixture, OnlyAReadOnlyTrack01IsAnAudioCd) {
    // Placed inside the lower-case folder, so TearDown removes it too.
    const fs::path disc = lower / "disc";
    fs::create_directories(disc);
    std::ofstream(disc / "Track01.cda") << "x";
    // Replaces the three drives of SetUp, so the real disc images cannot enable the commands.
    table = {{CString::FromUtf8(disc.string()), DRIVE_CDROM}};
    ::chmod((disc / "Track01.cda").c_str(), 0644);
    EXPECT_FALSE(Enabled(ID_CDDVD_PLAY_CD)) << "a writable Track01.cda is no CD";
    EXPECT_FALSE(Enabled(ID_CDDVD_PLAY_DVD));
    ::chmod((disc / "Track01.cda").c_str(), 0444);
    // Nothing but the file mode has changed since the refusal above.
    EXPECT_TRUE(Enabled(ID_CDDVD_PLAY_CD));
    // The path was refreshed by the Enabled call, so it has to be read after it.
    EXPECT_EQ(Doc()->m_strCdPath.ToUtf8(), disc.string());
}

TEST_F(DiscsFixture, ACdItemInAListMovesOnToTheNextItemWhateverItIs) {
    // The list shows the image's track 3 and a file after it.
    CTopic topic;
    CMediaItem track = MakeItem(MT_AUDF, "Track03.cda", (Discs() / "cd.cue" / "Track03.cda").c_str(), {"CD"});
    const std::string file = std::string(KORVO_TEST_MEDIA) + "/a.mp3";
    CMediaItem after = MakeItem(MT_AUDF, "Tone", file.c_str(), {"CD"});
    // The topic shown is replaced in the document directly, so the list learns of it only through
    // the update below.
    Doc()->m_CurrentTopic.m_Media.RemoveAll();
    Doc()->m_CurrentTopic.m_Media.Add(track);
    Doc()->m_CurrentTopic.m_Media.Add(after);
    Doc()->UpdateAllViews(nullptr, HINT_LIST);
    Pump();
    auto* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(list, nullptr);
    // Must exist before playback starts, so that the error box is recorded instead of waiting for
    // an answer.
    CMessageBoxRecorder boxes;
    list->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Player().m_bCdGraph; }, 5000));
    EXPECT_EQ(Title(), "Korvo CD: Track03.cda");
    EXPECT_TRUE(Frame()->m_bCdPlaylist);
    // The position in the list, not the number on the disc, which is 3 here.
    EXPECT_EQ(Frame()->m_nCdTrack, 0);
    // After the track the file is tried as a CD track: its box, and playback has ended.
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty(); }, 8000));
    // Comparing the whole list also proves that no second box appeared.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File Source Error - could not open " + file + "."});
    EXPECT_EQ(Player().m_nState, PS_CLOSED);
}
#endif
