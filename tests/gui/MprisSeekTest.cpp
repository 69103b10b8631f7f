// The media-player interface on a session bus of the test's own: every seek, from the slider
// with the mouse, from its keys, and from the bus (SetPosition, Seek), is told as Seeked with
// the position it reached.

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/slider.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "RealInput.h"
#include "ui/ControlsBar.h"

#include <X11/keysym.h>

#ifdef KORVO_TEST_MEDIA
namespace {

constexpr const char* kDest = "org.mpris.MediaPlayer2.korvo";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// dbus-daemon for this test only; its address goes into the environment the program reads.
class PrivateBus {
public:
    PrivateBus() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", ("--print-address=" + fd).c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[512];
        const ssize_t n = m_pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (n <= 0) return;
        m_address.assign(buf, static_cast<std::size_t>(n));
        while (!m_address.empty() && (m_address.back() == '\n' || m_address.back() == '\r')) m_address.pop_back();
    }
    ~PrivateBus() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

class MprisSeek : public MediaShellFixture {
protected:
    MprisSeek() : MediaShellFixture("Films", {{MT_VIDF, "Ball", "ball.mp4"}}) {}
    void SetUp() override {
        m_bus.emplace();
        if (m_bus->Address().empty()) GTEST_SKIP() << "no dbus-daemon";
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (old) m_oldAddress = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", m_bus->Address().c_str(), 1);
        MediaShellFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GError* err = nullptr;
        // the program's own connection: the test's bus goes away first, no reason to end
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
        // the test is a client of its own, as a sound menu is
        m_conn = g_dbus_connection_new_for_address_sync(
            m_bus->Address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err);
        ASSERT_NE(m_conn, nullptr) << (err ? err->message : "");
        g_dbus_connection_set_exit_on_close(m_conn, FALSE);
        m_sub = g_dbus_connection_signal_subscribe(
            m_conn, nullptr, kPlayer, "Seeked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params, gpointer data) {
                gint64 pos = 0;
                g_variant_get(params, "(x)", &pos);
                static_cast<std::vector<gint64>*>(data)->push_back(pos);
            },
            &m_seeked, nullptr);
        listView->PlayRow(0, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_RUNNING; }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return Bar().m_sldProgress->IsEnabled(); }));
        // the player is on the bus once its name is ours
        ASSERT_TRUE(PumpUntil([&] { return Call("org.freedesktop.DBus.Properties.Get", "PlaybackStatus"); }, 10000));
        PumpFor(300);
    }
    void TearDown() override {
        if (m_reply) g_variant_unref(m_reply);
        if (m_conn) {
            g_dbus_connection_signal_unsubscribe(m_conn, m_sub);
            g_object_unref(m_conn);
        }
        MediaShellFixture::TearDown();
        m_bus.reset();
        if (m_oldAddress.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress.c_str(), 1);
    }

    // A call to the program's player object, answered while the loop runs; true when it
    // succeeded (a property read leaves its value in m_reply).
    bool Call(const char* method, const char* property = nullptr, GVariant* params = nullptr) {
        struct Result {
            bool done = false;
            GVariant* reply = nullptr;
        };
        auto* result = new Result;
        std::string iface = kPlayer, name = method;
        if (name.rfind("org.freedesktop.DBus.Properties.", 0) == 0) {
            iface = "org.freedesktop.DBus.Properties";
            name = name.substr(iface.size() + 1);
            params = g_variant_new("(ss)", kPlayer, property);
        }
        g_dbus_connection_call(
            m_conn, kDest, kPath, iface.c_str(), name.c_str(), params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* src, GAsyncResult* res, gpointer data) {
                auto* r = static_cast<Result*>(data);
                r->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, nullptr);
                r->done = true;
            },
            result);
        PumpUntil([&] { return result->done; }, 6000);
        if (!result->done) return false;  // the answer may still come: the result stays for it
        if (m_reply) g_variant_unref(m_reply);
        m_reply = result->reply;
        delete result;
        return m_reply != nullptr;
    }
    std::string TrackId() {
        if (!Call("org.freedesktop.DBus.Properties.Get", "Metadata")) return {};
        GVariant* boxed = nullptr;
        g_variant_get(m_reply, "(v)", &boxed);
        const char* id = nullptr;
        std::string out;
        if (g_variant_lookup(boxed, "mpris:trackid", "&o", &id)) out = id;
        g_variant_unref(boxed);
        return out;
    }
    LONGLONG DurationUs() const { return Frame()->m_player.GetDuration() / 10; }
    // The next Seeked, near the position expected (microseconds).
    ::testing::AssertionResult SeekedNear(gint64 expectedUs) {
        const std::size_t before = m_told;
        if (!PumpUntil([&] { return m_seeked.size() > before; }, 4000))
            return ::testing::AssertionFailure() << "no Seeked signal";
        m_told = m_seeked.size();
        const gint64 at = m_seeked.back();
        if (std::llabs(at - expectedUs) > 1500000)
            return ::testing::AssertionFailure() << "Seeked to " << at << " us, expected about " << expectedUs;
        return ::testing::AssertionSuccess();
    }
    wxPoint SliderPoint(int permille) const {
        wxSlider* s = Bar().m_sldProgress;
        return s->GetScreenPosition() + wxPoint(s->GetSize().x * permille / 1000, s->GetSize().y / 2);
    }

    std::optional<PrivateBus> m_bus;
    std::string m_oldAddress;
    GDBusConnection* m_conn = nullptr;
    guint m_sub = 0;
    std::vector<gint64> m_seeked;
    std::size_t m_told = 0;
    GVariant* m_reply = nullptr;
};

}  // namespace

TEST_F(MprisSeek, EverySeekIsToldWithThePositionReached) {
    const gint64 duration = DurationUs();
    ASSERT_GT(duration, 60000000);
    // a click into the slider's track
    realinput::Click(SliderPoint(500));
    ASSERT_TRUE(PumpUntil([&] { return !m_seeked.empty(); }, 4000)) << "no Seeked after a click";
    m_told = m_seeked.size();
    const gint64 clicked = m_seeked.back();
    EXPECT_NEAR(static_cast<double>(clicked), duration * 0.5, duration * 0.1);
    ASSERT_TRUE(PumpUntil([&] { return !Bar().m_bDragging && Frame()->m_player.GetState() == PS_RUNNING; }, 3000));
    PumpFor(300);
    // the slider's keys: a line to the right is 50 per mille
    Bar().m_sldProgress->SetFocus();
    Pump();
    m_told = m_seeked.size();
    const int from = Bar().m_nProgressPos;
    realinput::Key(XK_Right);
    EXPECT_TRUE(SeekedNear(duration * (from + 50) / 1000));
    // from the bus: a position in the track, then a step forward from where it plays
    const std::string track = TrackId();
    ASSERT_FALSE(track.empty());
    ASSERT_TRUE(Call("SetPosition", nullptr, g_variant_new("(ox)", track.c_str(), static_cast<gint64>(20000000))));
    EXPECT_TRUE(SeekedNear(20000000));
    ASSERT_TRUE(Call("Seek", nullptr, g_variant_new("(x)", static_cast<gint64>(30000000))));
    EXPECT_TRUE(SeekedNear(50000000));
}
#endif
