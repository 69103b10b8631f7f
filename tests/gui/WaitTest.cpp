// Waiting on the network keeps the program alive: while Check For Updates or opening a stream
// waits for a server that accepts and then says nothing, timers tick and the window paints,
// and Esc gives up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "net/NetSettings.h"
#include "platform/core/Message.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/win/UiWait.h"
#include "ui/dialogs/DialogCommands.h"

namespace {
// Accepts connections on 127.0.0.1 and never answers.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_fd, 8) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0) return;
                m_clients.push_back(client);
            }
        });
    }
    ~SilentServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        for (int c : m_clients) ::close(c);
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<int> m_clients;
};

// The text of the wait window, empty while none shows.
std::string WaitWindowText() {
    wxWindow* w = wxWindow::FindWindowByName(kWaitWindowName);
    if (!w || !w->IsShown()) return {};
    for (wxWindow* child : w->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) return label->GetLabel().utf8_string();
    return {};
}

// Runs the step once the wait window shows: it comes after a delay, later on a loaded machine.
// Looks again every 100 ms while the wait goes on; a wait that ended first leaves it not run.
void WhenWaitWindowShows(const std::function<bool()>& waiting, const std::function<void(wxWindow*)>& step) {
    wxWindow* w = wxWindow::FindWindowByName(kWaitWindowName);
    if (w && w->IsShownOnScreen())
        step(w);
    else if (waiting())
        realinput::After(100, [waiting, step] { WhenWaitWindowShows(waiting, step); });
}
}  // namespace

TEST_F(ShellFixture, CheckForUpdatesKeepsTheWindowAliveAndEscGivesUp) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    CKorvoSettings::Instance().Set(kSettingDownloadServer,
                                   CString::FromUtf8("http://127.0.0.1:" + std::to_string(server.Port())));
    // a failing run ends with the transfer's own time limit instead of hanging
    CKorvoSettings::Instance().Set(kSettingLowSpeedTime, u"8");
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(50);
    Frame()->GetWx()->Raise();
    PumpFor(300);
    CMessageBoxRecorder boxes;
    int ticksBeforeEsc = -1;
    realinput::After(1000, [&] {
        ticksBeforeEsc = ticks;
        realinput::Key(XK_Escape);
    });
    const int ticksAtStart = ticks;
    const auto start = std::chrono::steady_clock::now();
    korvocmd::CheckForUpdates(Doc());  // what the menu command runs
    const auto waited = std::chrono::steady_clock::now() - start;
    timer.Stop();
    EXPECT_GE(ticksBeforeEsc - ticksAtStart, 10) << "the timer did not run during the wait";
    EXPECT_LT(waited, std::chrono::seconds(5)) << "Esc did not end the wait";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].strText, u"Unable to check for updates. Download canceled by user.");
}

// The other waits on a download from the user-interface thread: finding a Radio Browser server
// before an update and fetching a playlist to import. Each keeps the timers running and ends
// at Esc with its own failure text.
TEST_F(ShellFixture, DownloadWaitsKeepTheWindowAliveAndEscGivesUp) {
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    CKorvoSettings::Instance().Set(kSettingRbEntryUrl, CString::FromUtf8(base));
    CKorvoSettings::Instance().Set(kSettingLowSpeedTime, u"8");
    struct Row {
        const char* what;
        std::function<void()> run;
        std::string box;
        std::string wait;  // what the wait window says
    };
    const std::vector<Row> rows = {
        {"server discovery", [&] { EXPECT_FALSE(Doc()->ChooseRbServer()); },
         "Could not connect to Radio Browser server: Download canceled by user.",
         "Looking for a Radio Browser server ..."},
        {"playlist import",
         [&] { EXPECT_FALSE(Doc()->ReadPls(CString::FromUtf8(base + "/list.pls"), u"Radio", nullptr)); },
         "CKorvoDoc ReadPls - GetInternetData failed: Download canceled by user.\n",
         "Downloading " + base + "/list.pls ..."},
    };
    Frame()->GetWx()->Raise();
    PumpFor(300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int ticks = 0;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
        timer.Start(50);
        CMessageBoxRecorder boxes;
        int ticksBeforeEsc = -1;
        std::string waitText;
        // held by the looks again too, which may come after the row
        auto returned = std::make_shared<bool>(false);
        realinput::After(1000, [&, returned] {
            WhenWaitWindowShows([returned] { return !*returned; },
                                [&](wxWindow*) {
                                    ticksBeforeEsc = ticks;
                                    waitText = WaitWindowText();
                                    realinput::Key(XK_Escape);
                                });
        });
        const auto start = std::chrono::steady_clock::now();
        row.run();
        *returned = true;
        const auto waited = std::chrono::steady_clock::now() - start;
        timer.Stop();
        EXPECT_GE(ticksBeforeEsc, 10) << "the timer did not run during the wait";
        EXPECT_LT(waited, std::chrono::seconds(3)) << "Esc did not end the wait";
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].strText.ToUtf8(), row.box);
        EXPECT_EQ(waitText, row.wait + "\n\nPress Esc or Cancel to give up.");
    }
}

#ifdef KORVO_TEST_MEDIA
// Opening a stream from a server that accepts and never answers: the window's own loop runs
// meanwhile (it paints and handles posted events), a request to play something else is refused, the wait window
// says what is awaited, Esc (and the window's Cancel) end the wait within a second with the
// stopped state and no box, and a local file plays afterwards.
TEST_F(ShellFixture, OpeningAStreamKeepsTheWindowAliveAndEscGivesUp) {
    const std::string media = std::string(KORVO_TEST_MEDIA) + "/a.mp3";
    if (!std::filesystem::exists(media)) GTEST_SKIP() << "test media missing";
    CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
    SilentServer server;
    ASSERT_NE(server.Port(), 0);
    const CString url = CString::FromUtf8("http://127.0.0.1:" + std::to_string(server.Port()) + "/radio.mp3");
    CKorvoSettings::Instance().Set(kProbeTimeoutKey, u"30");  // far beyond the test's own limits

    wxWindow* bar = Bar().GetWx();
    ASSERT_NE(bar, nullptr);
    int paints = 0;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    Frame()->GetWx()->Raise();
    PumpFor(300);
    CMessageBoxRecorder boxes;
    auto stopped = [&] {
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts()[0];
        EXPECT_EQ(Frame()->m_player.m_nState, PS_CLOSED);
        EXPECT_EQ(Frame()->m_player.m_pGraph, nullptr);
        EXPECT_EQ(Frame()->m_player.m_pLavSrc, nullptr);
        EXPECT_EQ(Frame()->GetFrameWx()->GetTitle(), "KORVO");
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(), "Opening cancelled.");
        EXPECT_FALSE(Frame()->IsTimerRunning(1));
        wxWindow* w = wxWindow::FindWindowByName(kWaitWindowName);
        EXPECT_TRUE(!w || !w->IsShown()) << "the wait window stays";
    };

    // Esc
    int paintsSeen = 0;
    bool postedRan = false;
    std::string statusWhileWaiting, waitText;
    realinput::After(600, [&] {
        statusWhileWaiting = Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8();
        paints = 0;
        bar->Refresh();
        Frame()->GetWx()->CallAfter([&] { postedRan = true; });
        // a second start arriving meanwhile (the list posts its plays) must not start a graph
        Frame()->SetMediaPath(CString::FromUtf8(media));
        Frame()->PostMessage(UM_PLAY_FILE);
    });
    std::chrono::steady_clock::time_point cancelAt;
    // The window's own loop runs the wait: PlayFile returns at once, the opening goes on.
    auto opening = [&] { return Frame()->m_player.IsOpening(); };
    realinput::After(1300, [&] {
        WhenWaitWindowShows(opening, [&](wxWindow*) {
            paintsSeen = paints;
            waitText = WaitWindowText();
            cancelAt = std::chrono::steady_clock::now();
            realinput::Key(XK_Escape);
        });
    });
    const auto called = std::chrono::steady_clock::now();
    ASSERT_TRUE(Frame()->PlayFile(url));
    // A PlayFile that waited would wait out the silent server's probe time-out (10 s).
    EXPECT_LT(std::chrono::steady_clock::now() - called, std::chrono::seconds(2)) << "PlayFile waited";
    EXPECT_TRUE(opening());
    ASSERT_TRUE(PumpUntil([&] { return !opening(); }, 10000));
    auto ended = std::chrono::steady_clock::now();
    ASSERT_NE(cancelAt, std::chrono::steady_clock::time_point{}) << "the wait ended before Esc";
    EXPECT_LT(ended - cancelAt, std::chrono::milliseconds(1500)) << "Esc did not end the wait";
    EXPECT_GT(paintsSeen, 0) << "the window did not paint during the wait";
    EXPECT_TRUE(postedRan) << "posted events did not run during the wait";
    EXPECT_EQ(statusWhileWaiting, "Opening " + url.ToUtf8() + " ... (Esc cancels)");
    EXPECT_EQ(waitText, "Opening " + url.ToUtf8() + " ...\n\nPress Esc or Cancel to give up.");
    stopped();
    PumpFor(200);
    EXPECT_EQ(Frame()->m_player.m_nState, PS_CLOSED) << "the request posted during the wait started a graph";
    EXPECT_FALSE(Bar().m_btnStop->IsEnabled());

    // the wait window's Cancel, clicked
    cancelAt = {};
    realinput::After(1300, [&] {
        WhenWaitWindowShows(opening, [&](wxWindow* w) {
            wxWindow* button = w->FindWindow(wxID_CANCEL);
            ASSERT_NE(button, nullptr);
            cancelAt = std::chrono::steady_clock::now();
            realinput::Click(realinput::Centre(button));
        });
    });
    ASSERT_TRUE(Frame()->PlayFile(url));
    ASSERT_TRUE(PumpUntil([&] { return !opening(); }, 10000));
    ended = std::chrono::steady_clock::now();
    ASSERT_NE(cancelAt, std::chrono::steady_clock::time_point{}) << "no Cancel was clicked";
    EXPECT_LT(ended - cancelAt, std::chrono::milliseconds(1500)) << "Cancel did not end the wait";
    stopped();

    // a later open works
    ASSERT_TRUE(PlayAndWait(CString::FromUtf8(media)));
    EXPECT_EQ(Frame()->m_player.m_nState, PS_RUNNING);
    EXPECT_TRUE(boxes.Boxes().empty());
    Frame()->StopPlayback(FALSE);
}
#endif
