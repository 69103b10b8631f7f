#pragma once
// The whole program with the playback tests' media and a session bus of the test's own
// (a dbus-daemon): the test is a client of the media-player interface as a sound menu is.

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "MediaFixture.h"

#ifdef KORVO_TEST_MEDIA
namespace mpris_test {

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

class MprisShellFixture : public MediaShellFixture {
protected:
    using MediaShellFixture::MediaShellFixture;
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
    }
    void TearDown() override {
        if (m_reply) g_variant_unref(m_reply);
        if (m_conn) g_object_unref(m_conn);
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
            if (!params) params = g_variant_new("(ss)", kPlayer, property);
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
    /// A property's value, read over the bus (null when the call failed); the caller unrefs it.
    GVariant* Property(const char* name) {
        if (!Call("org.freedesktop.DBus.Properties.Get", name)) return nullptr;
        GVariant* boxed = nullptr;
        g_variant_get(m_reply, "(v)", &boxed);
        return boxed;
    }
    /// Sets a property over the bus; true when the player took it.
    bool SetProperty(const char* name, GVariant* value) {
        return Call("org.freedesktop.DBus.Properties.Set", nullptr, g_variant_new("(ssv)", kPlayer, name, value));
    }

    std::optional<PrivateBus> m_bus;
    std::string m_oldAddress;
    GDBusConnection* m_conn = nullptr;
    GVariant* m_reply = nullptr;
};

}  // namespace mpris_test
#endif
