// Full screen video: F11 and a double-click put the video view alone on the whole screen,
// Esc brings the layout back; the pointer hides over the picture; a stop leaves full screen.

#include <wx/display.h>
#include <wx/frame.h>

#include <X11/keysym.h>

#include <cstdlib>

#include "MediaFixture.h"
#include "RealInput.h"
#include "ui/KorvoSplitterView.h"

#ifdef KORVO_TEST_MEDIA
namespace {

class FullScreen : public MediaShellFixture {
protected:
    FullScreen() : MediaShellFixture("Films", {{MT_VIDF, "Clip", "long.mp4"}}) {}
    void SetUp() override {
        MediaShellFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        listView->PlayRow(0, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return app->m_hwndVideoView && Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
        PumpFor(300);
    }
    wxWindow* Video() const { return CWnd::FromHandle(app->m_hwndVideoView)->GetWx(); }
    wxRect Screen() const { return wxDisplay(0u).GetGeometry(); }
    bool CoversScreen() const {
        return Frame()->IsFullScreen() && Video()->GetScreenRect().GetSize() == Screen().GetSize() &&
               !Bar().GetWx()->IsShown();
    }
};

}  // namespace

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
