// A radio stream's ICY titles, from the local test server, in the window title and the status bar.

#include <spawn.h>
#include <sys/wait.h>

#include <wx/frame.h>

#include <cstdio>
#include <string>

#include "GuiTestSupport.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "ui/DesktopLink.h"
#include "ui/KorvoListView.h"

extern char** environ;

#if defined(KORVO_TEST_MEDIA) && defined(KORVO_TEST_SERVER)
namespace {

class NowPlaying : public ShellFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KORVO_TEST_MEDIA) + "/icy.mp3")) GTEST_SKIP() << "test media missing";
        StartServer();
        ASSERT_GT(m_port, 0) << "no media server";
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
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out) fclose(m_out);
    }
    void FillContents(CKorvoDoc& doc) override {
        const std::string url =
            "http://127.0.0.1:" + std::to_string(m_port) + "/icy/icy.mp3?titles=First%20Song|Second%20Song&period=2";
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "Test Radio", url.c_str(), {"Radio"}), FALSE);
    }
    void StartServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string script = KORVO_TEST_SERVER, media = KORVO_TEST_MEDIA;
        char* argv[] = {const_cast<char*>("python3"), script.data(), media.data(), nullptr};
        if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fdopen(fds[0], "r");
        char line[32] = {};
        if (m_pid > 0 && m_out && fgets(line, sizeof line, m_out)) m_port = std::atoi(line);
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    std::string Status() const { return Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(); }

    pid_t m_pid = -1;
    FILE* m_out = nullptr;
    int m_port = 0;
    CKorvoListView* listView = nullptr;
};

}  // namespace

TEST_F(NowPlaying, StreamTitlesShowWhilePlayingAndGoWithTheStop) {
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
#endif
