// Full screen video: F11 and a double-click put the video view alone on the whole screen,
// Esc brings the layout back; the pointer hides over the picture; a stop leaves full screen.

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/splitter.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "MediaFixture.h"
#include "RealInput.h"
#include "ui/KorvoSplitterView.h"

// X11 last: its macros clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#ifdef KORVO_TEST_MEDIA
namespace {

class FullScreen : public MediaShellFixture {
protected:
    explicit FullScreen(const char* file = "long.mp4") : MediaShellFixture("Films", {{MT_VIDF, "Clip", file}}) {}
    void SetUp() override {
        MediaShellFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        listView->PlayRow(0, FALSE);
        ASSERT_TRUE(
            PumpUntil([&] { return app->m_hwndVideoView && Frame()->m_player.GetState() == PS_RUNNING; }, 10000));
        PumpFor(300);
    }
    wxWindow* Video() const { return CWnd::FromHandle(app->m_hwndVideoView)->GetWx(); }
    wxRect Screen() const { return wxDisplay(0u).GetGeometry(); }
    bool CoversScreen() const {
        return Frame()->IsFullScreen() && Video()->GetScreenRect().GetSize() == Screen().GetSize() &&
               !Bar().GetWx()->IsShown();
    }
};

// A moving ball with sound, three minutes: long enough for many round trips.
class FullScreenRoundTrips : public FullScreen {
protected:
    FullScreenRoundTrips() : FullScreen("ball.mp4") {}

    // What the X server shows in the video view, sampled every 4 pixels.
    std::vector<unsigned long> Look() const {
        std::vector<unsigned long> pixels;
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const auto xid = static_cast<Window>(GetNativeWindowId(app->m_hwndVideoView));
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(display, xid, &attrs) || attrs.width <= 0) return pixels;
        XImage* image = XGetImage(display, xid, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < attrs.height; y += 4)
            for (int x = 0; x < attrs.width; x += 4) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }
    LONGLONG Position() const {
        LONGLONG pos = -1;
        Frame()->m_player.GetCurrentPosition(pos);
        return pos;
    }
    // The clock goes on by half a second and the picture changes, each within a few seconds.
    ::testing::AssertionResult PlaysOn() const {
        const LONGLONG from = Position();
        if (!PumpUntil([&] { return Position() > from + 5000000; }, 4000))
            return ::testing::AssertionFailure() << "the position stays at " << from / 10000 << " ms";
        const std::vector<unsigned long> before = Look();
        if (!PumpUntil([&] { return Look() != before; }, 4000))
            return ::testing::AssertionFailure() << "the picture stands still";
        if (Frame()->m_player.GetState() != PS_RUNNING) return ::testing::AssertionFailure() << "not running";
        return ::testing::AssertionSuccess();
    }
    bool LayoutBack() const { return !Frame()->IsFullScreen() && Bar().GetWx()->IsShown() && !CoversScreen(); }
};

}  // namespace

TEST_F(FullScreenRoundTrips, PlaybackGoesOnThroughTwentyRoundTripsEachWay) {
    ASSERT_TRUE(PlaysOn());
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("double-click round trip " + std::to_string(i + 1));
        realinput::Click(realinput::Centre(Video()));
        realinput::Click(realinput::Centre(Video()));
        ASSERT_TRUE(PumpUntil([&] { return CoversScreen(); }, 5000));
        ASSERT_TRUE(PlaysOn());
        realinput::Click(realinput::Centre(Video()));
        realinput::Click(realinput::Centre(Video()));
        ASSERT_TRUE(PumpUntil([&] { return LayoutBack(); }, 5000));
        ASSERT_TRUE(PlaysOn());
    }
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("F11 and Esc round trip " + std::to_string(i + 1));
        realinput::Key(XK_F11);
        ASSERT_TRUE(PumpUntil([&] { return CoversScreen(); }, 5000));
        ASSERT_TRUE(PlaysOn());
        realinput::Key(XK_Escape);
        ASSERT_TRUE(PumpUntil([&] { return LayoutBack(); }, 5000));
        ASSERT_TRUE(PlaysOn());
    }
    // the sash dragged to and fro resizes the picture at every step
    wxSplitterWindow* splitter = app->m_pSplitterView->m_wndSplitter.GetSplitterWx();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("sash drag " + std::to_string(i + 1));
        const wxPoint sash =
            splitter->GetScreenPosition() +
            wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, splitter->GetSize().y / 2);
        const int width = Video()->GetSize().x;
        realinput::MoveTo(sash);
        realinput::Press(1);
        for (int step = 1; step <= 12; ++step) {
            realinput::MoveTo(sash + wxPoint((i % 2 ? -1 : 1) * step * 15, 0));
            PumpFor(15);
        }
        realinput::Release(1);
        ASSERT_TRUE(PumpUntil([&] { return Video()->GetSize().x != width; }, 3000));
        ASSERT_TRUE(PlaysOn());
    }
}

TEST_F(FullScreen, F11AndDoubleClickCoverTheScreenEscRestoresTheLayout) {
    const wxRect frameBefore = Frame()->GetFrameWx()->GetScreenRect();
    const wxRect videoBefore = Video()->GetScreenRect();
    ASSERT_LT(videoBefore.width, Screen().width);
    ASSERT_TRUE(Bar().GetWx()->IsShown());

    realinput::Key(XK_F11);
    ASSERT_TRUE(PumpUntil([&] { return CoversScreen(); }, 5000)) << Video()->GetScreenRect().width;
    if (const char* dir = getenv("KORVO_SHOT_DIR")) {
        PumpFor(300);
        EXPECT_EQ(system((std::string("import -window root '") + dir + "/fullscreen.png'").c_str()), 0);
    }
    // the pointer hides over the picture after two seconds without motion, and motion shows it
    realinput::MoveTo(realinput::Centre(Video()));
    EXPECT_FALSE(Video()->GetCursor().IsOk() && Video()->GetCursor().IsSameAs(wxCursor(wxCURSOR_BLANK)));
    PumpFor(2600);
    EXPECT_TRUE(Video()->GetCursor().IsOk()) << "a blank cursor is set";
    realinput::MoveTo(realinput::Centre(Video()) + wxPoint(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return !Video()->GetCursor().IsOk(); }, 2000));

    realinput::Key(XK_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->IsFullScreen() && Bar().GetWx()->IsShown(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->GetFrameWx()->GetScreenRect() == frameBefore; }, 5000))
        << Frame()->GetFrameWx()->GetScreenRect().width;
    ASSERT_TRUE(PumpUntil([&] { return Video()->GetScreenRect() == videoBefore; }, 5000));
    EXPECT_FALSE(app->m_pSplitterView->IsLeftPaneHidden());

    // a double-click on the picture, and the end of the media leaves full screen too
    const wxPoint centre = realinput::Centre(Video());
    realinput::Click(centre);
    realinput::Click(centre);
    ASSERT_TRUE(PumpUntil([&] { return CoversScreen(); }, 5000));
    realinput::Key(XK_F11);  // F11 leaves too, with the menu bar hidden
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->IsFullScreen() && Bar().GetWx()->IsShown(); }, 5000));
    realinput::Key(XK_F11);
    ASSERT_TRUE(PumpUntil([&] { return CoversScreen(); }, 5000));
    Frame()->StopPlayback(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->IsFullScreen() && Bar().GetWx()->IsShown(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->GetFrameWx()->GetScreenRect() == frameBefore; }, 5000));
    EXPECT_EQ(Frame()->GetFrameWx()->GetTitle(), "KORVO");
}
#endif
