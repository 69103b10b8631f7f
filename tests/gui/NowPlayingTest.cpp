// A radio stream's ICY titles, from the local test server, in the window title and the status bar.

#include <wx/frame.h>
#include <wx/listctrl.h>

#include <X11/keysym.h>
#include <wx/listctrl.h>

#include <optional>
#include <string>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "tests/playback/MediaServer.h"
#include "ui/DesktopLink.h"
#include "ui/KorvoListView.h"

#if defined(KORVO_TEST_MEDIA) && defined(KORVO_TEST_SERVER)
namespace {

class NowPlaying : public ShellFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KORVO_TEST_MEDIA) + "/icy.mp3")) GTEST_SKIP() << "test media missing";
        m_server.emplace();
        ASSERT_TRUE(m_server->Running()) << "no media server";
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        CKorvoSettings::Instance().Set(kNowPlayingNotifyKey, CString("0"));
        ShellFixture::SetUp();
        CNodeArray radio;
        radio.Add(CNodeItem(u"Radio", 0));
        ASSERT_TRUE(Doc()->ShowTopic(radio));
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(listView, nullptr);
    }
    void TearDown() override {
        ShellFixture::TearDown();
        CKorvoSettings::Instance().Set(kNowPlayingNotifyKey, CString("1"));
        m_server.reset();
    }
    void FillContents(CKorvoDoc& doc) override {
        // The second title and the name carry format controls (a right-to-left override, a
        // zero-width space) that must not reach the window.
        const std::string url = m_server->Url("icy/icy.mp3?titles=First%20Song|Second%E2%80%AE%20Song&period=2");
        doc.m_Contents.AddMediaItemByNames(
            MakeItem(MT_AUDU, "Test \xE2\x80\xAERadio\xE2\x80\x8B", url.c_str(), {"Radio"}), FALSE);
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    std::string Status() const { return Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(); }

    std::optional<CMediaServer> m_server;
    CKorvoListView* listView = nullptr;
};

}  // namespace

TEST_F(NowPlaying, StreamTitlesShowWhilePlayingAndGoWithTheStop) {
    EXPECT_EQ(listView->GetListCtrl()->GetItemText(0, 0).utf8_string(), "Test Radio");
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.m_nState == PS_RUNNING; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Test Radio - First Song"; }, 10000)) << Title();
    EXPECT_EQ(Status(), "Now playing: First Song");
    // the next title replaces the first in both places
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Test Radio - Second Song"; }, 10000)) << Title();
    EXPECT_EQ(Status(), "Now playing: Second Song");
    Frame()->StopPlayback(FALSE);
    EXPECT_EQ(Title(), "KORVO");
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Frame()->m_player.m_strStreamTitle.IsEmpty());
}

TEST_F(NowPlaying, AStreamThatPlaysOnShowsItsTitleNotBuffering) {
    // the station chosen with the mouse and Enter, as a user does
    wxListCtrl* list = listView->GetListCtrl();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    PumpFor(300);
    realinput::Click(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)));
    ASSERT_TRUE(PumpUntil([&] { return list->GetSelectedItemCount() == 1; }, 3000));
    realinput::Key(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_RUNNING; }, 10000)) << Status();
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Now playing: First Song"; }, 10000)) << Status();
    // the stream comes in real time: its buffer never fills, and playback is never held for it
    std::vector<std::string> seen;
    EXPECT_TRUE(PumpUntil(
        [&] {
            if (seen.empty() || seen.back() != Status()) seen.push_back(Status());
            return Status() == "Now playing: Second Song";
        },
        10000));
    PumpFor(1000);
    seen.push_back(Status());
    for (const std::string& text : seen) EXPECT_EQ(text.rfind("Now playing: ", 0), 0u) << text;
    // a wait for the buffer, as the graph tells it, shows while it lasts; then the line comes back
    const std::string line = Status();
    Frame()->OnBuffering(40);
    EXPECT_EQ(Status(), "Buffering 40%");
    Frame()->OnBuffering(70);
    EXPECT_EQ(Status(), "Buffering 70%");
    Frame()->OnBuffering(100);
    EXPECT_EQ(Status(), line);
    // a new title during the wait shows after it
    Frame()->OnBuffering(10);
    Frame()->OnStreamTitle(u"Third Song");
    EXPECT_EQ(Status(), "Buffering 10%");
    Frame()->OnBuffering(100);
    EXPECT_EQ(Status(), "Now playing: Third Song");
}
#endif
