// The controls bar moved by its gripper with the real pointer: floated in its own window, where
// Pause, Mute, Stop and both sliders keep driving playback, then docked at the bottom and
// back at the top.

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/slider.h>

#include <cstdlib>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoSplitterView.h"
#include "ui/PlayerAccess.h"

#ifdef KORVO_TEST_MEDIA
namespace {
class FloatingBar : public ShellFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        const std::string path = std::string(KORVO_TEST_MEDIA) + "/long.mp3";
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDF, "Long", path.c_str(), {"Music"}), FALSE);
    }
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KORVO_TEST_MEDIA) + "/.complete"))
            GTEST_SKIP() << "test media missing";
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        ShellFixture::SetUp();
        Frame()->GetFrameWx()->SetSize(20, 20, 1000, 700);
        PumpUntil([this] { return Frame()->GetFrameWx()->GetScreenRect().GetBottom() < 760; }, 2000);
        PumpFor(200);
    }
    // Presses the gripper, drags it to a screen point in steps and lets go.
    void DragGripper(const wxPoint& to) {
        PumpFor(500);  // the press after the last one must not count as a double click (that toggles)
        wxWindow* grip = Bar().GetGripper();
        const wxPoint from = realinput::Centre(grip);
        realinput::MoveTo(from);
        realinput::Press(1);
        for (int i = 1; i <= 10; ++i) {
            realinput::MoveTo(from + (to - from) * i / 10);
            PumpFor(15);
        }
        realinput::Release(1);
        PumpFor(200);
    }
    wxRect FrameClient() const {
        wxFrame* f = Frame()->GetFrameWx();
        return wxRect(f->ClientToScreen(wxPoint(0, 0)), f->GetClientSize());
    }
    void Click(wxWindow* w) {
        realinput::Click(realinput::Centre(w));
        PumpFor(150);
    }
    // A click into a slider's track at a fraction of its width (a page step towards it).
    void ClickTrack(wxSlider* s, double fraction) {
        const wxRect r = s->GetScreenRect();
        realinput::Click(wxPoint(r.x + static_cast<int>(r.width * fraction), r.y + r.height / 2));
        PumpFor(150);
    }
};
}  // namespace

TEST_F(FloatingBar, WorksFloatingThenDocksAtTheBottomAndBackAtTheTop) {
    CControlsBar& bar = Bar();
    ASSERT_NE(bar.GetGripper(), nullptr);
    EXPECT_TRUE(bar.GetGripper()->IsShown());
    // a short pull inside the bar's own strip leaves it docked
    const wxRect client = FrameClient();
    DragGripper(realinput::Centre(bar.GetGripper()) + wxPoint(30, 4));
    EXPECT_FALSE(bar.IsFloating());
    // out into the middle of the frame: it floats there in a window of its own
    DragGripper(wxPoint(client.x + 60, client.y + client.height / 2));
    ASSERT_TRUE(bar.IsFloating());
    wxWindow* floatFrame = bar.GetWx()->GetParent();
    ASSERT_NE(floatFrame, Frame()->GetFrameWx());
    EXPECT_TRUE(floatFrame->IsShown());
    EXPECT_GT(floatFrame->GetScreenPosition().y, client.y + 100);

    // play, and drive everything from the floating bar with the pointer
    CNodeArray music;
    music.Add(CNodeItem(u"Music", 0));
    ASSERT_TRUE(Doc()->ShowTopic(music));
    auto* listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(listView, nullptr);
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return bar.m_btnPause->IsEnabled() && GetPlayer()->m_nState == PS_RUNNING; }, 10000));
    realinput::MoveTo(wxPoint(client.GetRight() - 40, client.GetBottom() - 40));  // no tooltip in the picture
    PumpFor(300);
    if (const char* dir = std::getenv("KORVO_SHOT_DIR")) {
        // the main window and what lies over it, outside of it nothing
        const wxRect r = Frame()->GetFrameWx()->GetScreenRect().Union(floatFrame->GetScreenRect()).Inflate(4, 4);
        const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage " + dir + "/screenshot-floating-bar.png";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    Click(bar.m_btnPause);
    EXPECT_TRUE(PumpUntil([] { return GetPlayer()->m_nState == PS_PAUSED; }));
    EXPECT_EQ(bar.m_btnPause->GetLabel(), "Play");
    Click(bar.m_btnPause);
    EXPECT_TRUE(PumpUntil([] { return GetPlayer()->m_nState == PS_RUNNING; }));
    EXPECT_EQ(bar.m_btnPause->GetLabel(), "Pause");
    // the volume slider: a click left of the thumb steps down
    const int volume = GetPlayer()->m_nVolume;
    ClickTrack(bar.m_sldVolume, 0.25);
    EXPECT_TRUE(PumpUntil([&] { return GetPlayer()->m_nVolume < volume; }))
        << volume << " " << GetPlayer()->m_nVolume << " " << bar.m_nVolumePos << " " << bar.m_sldVolume->GetValue();
    EXPECT_EQ(bar.m_nVolumePos, bar.m_sldVolume->GetValue());
    // the progress slider: a click right of the thumb seeks forward
    double before = 0, duration = 0, after = 0;
    GetPlayer()->GetPositionSeconds(before, duration);
    ClickTrack(bar.m_sldProgress, 0.75);
    EXPECT_TRUE(PumpUntil([&] {
        GetPlayer()->GetPositionSeconds(after, duration);
        return after > before + 1.0;
    }));
    Click(bar.m_btnMute);
    EXPECT_TRUE(PumpUntil([] { return GetPlayer()->m_bMuted != FALSE; }));
    EXPECT_EQ(bar.m_btnMute->GetLabel(), "Unmute");
    Click(bar.m_btnMute);
    EXPECT_TRUE(PumpUntil([] { return GetPlayer()->m_bMuted == FALSE; }));
    Click(bar.m_btnStop);
    EXPECT_TRUE(PumpUntil([] { return GetPlayer()->m_nState == PS_CLOSED; }));
    EXPECT_FALSE(bar.m_btnStop->IsEnabled());

    // narrowed, the floating bar is laid out again: the buttons go to a second row that shows
    const int oneRow = floatFrame->GetClientSize().y;
    floatFrame->SetClientSize(bar.m_btnHideLeft->GetSize().x * 5, oneRow);
    EXPECT_TRUE(PumpUntil([&] { return floatFrame->GetClientSize().y > oneRow; }, 2000));
    EXPECT_GT(bar.m_btnHideLeft->GetPosition().y, bar.m_sldProgress->GetPosition().y);
    EXPECT_LE(bar.m_btnHideLeft->GetRect().GetBottom(), floatFrame->GetClientSize().y);
    EXPECT_EQ(bar.m_sizeFloat.cy, bar.GetWx()->GetSize().y);

    // dragged to the frame's bottom edge it docks there, under the panes
    DragGripper(wxPoint(client.x + 300, client.GetBottom() - 4));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_dwDockSide, CBRS_ALIGN_BOTTOM);
    EXPECT_EQ(bar.GetWx()->GetParent(), Frame()->GetFrameWx());
    EXPECT_EQ(bar.GetWx()->GetRect().GetBottom(), Frame()->GetFrameWx()->GetClientSize().y - 1);
    EXPECT_EQ(app->m_pSplitterView->GetWx()->GetPosition().y, 0);
    // Hide Left still works from there
    Click(bar.m_btnHideLeft);
    EXPECT_EQ(bar.m_btnHideLeft->GetLabel(), "Show Left");
    Click(bar.m_btnHideLeft);
    EXPECT_EQ(bar.m_btnHideLeft->GetLabel(), "Hide Left");
    // and back at the top
    DragGripper(wxPoint(client.x + 300, client.y + 4));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_dwDockSide, CBRS_ALIGN_TOP);
    EXPECT_EQ(bar.GetWx()->GetPosition().y, 0);
    EXPECT_EQ(app->m_pSplitterView->GetWx()->GetPosition().y, bar.GetWx()->GetSize().y);
}
#endif
