// The main window under the window manager: centred the first time, its status bar inside the
// frame with the lock panes following the real lock keys, and its placement, splitter width
// and status bar remembered from one run to the next.

#include <X11/keysym.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <fstream>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "ui/CommandIds.h"
#include "ui/KorvoSplitterView.h"

// X11 last: its macros clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace {
wxRect ScreenArea(wxWindow* w) { return wxDisplay(static_cast<unsigned>(wxDisplay::GetFromWindow(w))).GetClientArea(); }

// The sum of the red, green and blue of a pixel as the X server shows it.
int Brightness(int x, int y) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
}

class Placement : public ShellFixture {
protected:
    void Restart(const std::string& damage = std::string()) {
        app->ExitInstance();
        app.reset();
        PumpFor(50);
        if (!damage.empty()) std::ofstream(PlacementFile()) << damage;
        app = std::make_unique<CKorvoGuiApp>();
        ASSERT_TRUE(app->InitInstance());
        PumpFor(400);  // placed and shown by the window manager
    }
    std::filesystem::path PlacementFile() const { return root / "config" / "Korvo" / "window.conf"; }
};
}  // namespace

TEST_F(Placement, FirstStartCentredStatusBarInsideAndLockPanesFollowTheKeys) {
    wxFrame* frame = Frame()->GetFrameWx();
    PumpFor(300);
    const wxRect screen = ScreenArea(frame), rect = frame->GetScreenRect();
    EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 40);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 40);

    Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR);
    PumpFor(100);
    wxWindow* bar = Frame()->m_pStatusBar->GetWx();
    ASSERT_TRUE(bar->IsShown());
    const wxRect barRect = bar->GetScreenRect();
    EXPECT_TRUE(frame->GetScreenRect().Contains(barRect));
    EXPECT_TRUE(screen.Contains(barRect));
    EXPECT_GT(barRect.height, 10);

    // off at start on the test display; each lock key lights its pane and clears it again
    for (const auto& [key, pane, text] : {std::tuple{XK_Caps_Lock, 1, "CAP"}, {XK_Num_Lock, 2, "NUM"}}) {
        ASSERT_FALSE(realinput::LockOn(key)) << text;
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(pane).ToUtf8(), "");
        realinput::Key(key);
        EXPECT_TRUE(PumpUntil(
            [&, pane = pane, text = text] { return Frame()->m_wndStatusBar.GetPaneText(pane).ToUtf8() == text; },
            2000));
        realinput::Key(key);
        EXPECT_TRUE(PumpUntil([&, pane = pane] { return Frame()->m_wndStatusBar.GetPaneText(pane).IsEmpty(); }, 2000));
    }
    // the pane is wide enough for its text
    auto* status = static_cast<wxStatusBar*>(bar);
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(3, field));
    EXPECT_GE(field.width, status->GetTextExtent("SCRL").x);
    // on the screen each lock pane is a box of its own, lit or not; the message pane has no border
    PumpFor(100);
    for (int pane = 0; pane < 4; ++pane) {
        ASSERT_TRUE(status->GetFieldRect(pane, field));
        const wxPoint at = status->ClientToScreen(field.GetPosition());
        const int x = at.x + field.width / 2;
        const int edge = Brightness(x, at.y), inside = Brightness(x, at.y + field.height / 2);
        if (pane == 0)
            EXPECT_NEAR(edge, inside, 10) << "a border around the message pane";
        else
            EXPECT_LT(edge, inside - 40) << "no box around pane " << pane;
    }
}

TEST_F(Placement, SizePositionSplitterAndStatusBarComeBackNextTime) {
    wxFrame* frame = Frame()->GetFrameWx();
    PumpFor(300);
    frame->SetSize(60, 50, 900, 620);
    PumpFor(300);
    const wxRect before = frame->GetRect();
    app->m_pSplitterView->m_wndSplitter.SetColumnInfo(0, 321, 50);
    app->m_pSplitterView->m_wndSplitter.RecalcLayout();
    Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR);
    PumpFor(100);
    Restart();
    frame = Frame()->GetFrameWx();
    const wxRect after = frame->GetRect();
    EXPECT_NEAR(after.x, before.x, 4);
    EXPECT_NEAR(after.y, before.y, 4);
    EXPECT_EQ(after.GetSize(), before.GetSize());
    EXPECT_EQ(app->m_pSplitterView->m_wndSplitter.GetSplitterWx()->GetSashPosition(), 321);
    EXPECT_TRUE(Frame()->m_pStatusBar->GetWx()->IsShown());

    // a damaged file is a first start: centred, nothing lost elsewhere
    Restart("x=12\nwidth=lots\n");
    frame = Frame()->GetFrameWx();
    const wxRect screen = ScreenArea(frame), rect = frame->GetScreenRect();
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 40);
    EXPECT_FALSE(Frame()->m_pStatusBar->GetWx()->IsShown());
}
