// The progress slider on a playing file, with the real mouse under the window manager and in
// every order of press, thumb report, release and the frame's posted answers: playback always
// ends up running at the new place, and the slider keeps following it.

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/slider.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "ui/CommandIds.h"
#include "ui/ControlsBar.h"
#include "ui/KorvoListView.h"

#include <X11/keysym.h>

namespace {
// 30 s of a quiet tone, 8 kHz mono: long enough to seek around in, made in no time.
void WriteTone(const std::filesystem::path& path) {
    const uint32_t rate = 8000, samples = rate * 30, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.3))));
}

class Seek : public ShellFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        const std::string path = (root / "tone.wav").string();
        WriteTone(path);
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDF, "Tone", path.c_str(), {"Music"}), FALSE);
        WriteTone(root / "other.wav");
        std::ofstream(root / "broken.wav") << "not a sound";
        const std::string broken = (root / "broken.wav").string();
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDF, "Broken", broken.c_str(), {"Music"}), FALSE);
    }
    void SetUp() override {
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        CNodeArray music;
        music.Add(CNodeItem(u"Music", 0));
        ASSERT_TRUE(Doc()->ShowTopic(music));
        list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(list, nullptr);
        list->PlayRow(0, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return Bar().m_sldProgress->IsEnabled(); }));
        PumpFor(300);
    }
    // Running, not dragging, near the permille asked for, and the slider moves on by itself.
    void ExpectRunningNear(int permille) {
        CControlsBar& bar = Bar();
        ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING && !bar.m_bDragging; }, 3000))
            << "state " << Frame()->m_player.m_nState << " dragging " << bar.m_bDragging;
        PumpFor(200);
        EXPECT_EQ(Frame()->m_player.m_nState, PS_RUNNING);
        EXPECT_EQ(bar.m_btnPause->GetLabel(), "Pause");
        int seconds = 0, now = 0;
        ASSERT_TRUE(Frame()->m_player.GetProgress(now, seconds));
        EXPECT_NEAR(now, permille, 60);
        const int before = bar.m_sldProgress->GetValue();
        EXPECT_TRUE(PumpUntil([&] { return bar.m_sldProgress->GetValue() > before; }, 3000)) << "the slider froze";
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    // File, Open Media File, the path typed into the file chooser.
    void OpenMediaFile(const std::filesystem::path& path) {
        realinput::After(800, [path] {
            realinput::Key('l', wxMOD_CONTROL);  // the chooser's location field
            realinput::Type(path.string());
            realinput::Key(XK_Return);
        });
        Frame()->ExecuteCommand(ID_FILE_OPEN);
    }
    CKorvoListView* list = nullptr;
    wxPoint SliderPoint(int permille) {
        wxSlider* s = Bar().m_sldProgress;
        return s->GetScreenPosition() + wxPoint(s->GetSize().x * permille / 1000, s->GetSize().y / 2);
    }
};
}  // namespace

TEST_F(Seek, AQuickClickAndADragWithTheMouseEndRunningAtTheNewPlace) {
    realinput::Click(SliderPoint(700));
    ExpectRunningNear(700);
    realinput::Click(SliderPoint(250));
    ExpectRunningNear(250);
    // a slow drag of the thumb
    realinput::MoveTo(SliderPoint(Bar().m_sldProgress->GetValue()));
    realinput::Press(1);
    for (int p = 300; p <= 600; p += 50) {
        realinput::MoveTo(SliderPoint(p));
        PumpFor(40);
    }
    realinput::Release(1);
    ExpectRunningNear(600);
}

TEST_F(Seek, AClickInTheTrackWhilePausedResumesAndThePauseButtonSaysSo) {
    realinput::Click(realinput::Centre(Bar().m_btnPause));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_PAUSED; }, 3000));
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_btnPause->GetLabel() == "Play"; }, 3000));
    realinput::Click(SliderPoint(600));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_RUNNING; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return Bar().m_btnPause->GetLabel() == "Pause"; }, 3000))
        << Bar().m_btnPause->GetLabel();
    // and the button goes on working from there
    realinput::Click(realinput::Centre(Bar().m_btnPause));
    EXPECT_TRUE(PumpUntil(
        [&] { return Frame()->m_player.GetState() == PS_PAUSED && Bar().m_btnPause->GetLabel() == "Play"; }, 3000));
}

TEST_F(Seek, TheTitleNamesWhatOpenMediaFilePlays) {
    ASSERT_EQ(Title(), "Tone");
    // while a list item plays
    OpenMediaFile(root / "other.wav");
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_strPlayingPath.ToUtf8() == (root / "other.wav").string(); }, 5000));
    EXPECT_EQ(Title(), "KORVO:  other.wav");
    // after an item that failed to start
    {
        CMessageBoxRecorder boxes;
        list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(list, nullptr);
        list->PlayRow(1, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Boxes().empty(); }, 10000));
    }
    EXPECT_EQ(Title(), "KORVO");
    OpenMediaFile(root / "tone.wav");
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING; }, 5000));
    EXPECT_EQ(Title(), "KORVO:  tone.wav");
}

TEST_F(Seek, EveryOrderOfPressTrackReleaseAndAnswersEndsRunning) {
    CControlsBar& bar = Bar();
    enum Step { Press, Track, Release, Answers };
    const std::vector<std::vector<Step>> orders = {
        {Press, Track, Release, Answers},                             // the quick click: release before the pause
        {Press, Track, Answers, Release, Answers},                    // a drag: paused, then released
        {Press, Release, Track, Answers},                             // the thumb's last place after the release
        {Press, Release, Answers, Track, Answers}, {Track, Answers},  // a thumb report with no button seen
    };
    int target = 200;
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << "order " << (&order - orders.data()));
        for (Step step : order) switch (step) {
                case Press: bar.m_bPressed = TRUE; break;
                case Track:
                    bar.m_sldProgress->SetValue(target);
                    bar.OnProgressScroll(TB_THUMBTRACK);
                    break;
                case Release: bar.OnReleasedCaptureProgress(); break;
                case Answers: PumpFor(100); break;
            }
        ExpectRunningNear(target);
        target += 150;
    }
}
