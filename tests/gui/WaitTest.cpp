// Waiting on the network keeps the program alive: while Check For Updates waits for a server
// that accepts and then says nothing, timers tick and the window paints, and Esc gives up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/timer.h>

#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "net/NetSettings.h"
#include "platform/core/Settings.h"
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
