#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session bus. Every call
// is asynchronous: the user-interface thread never waits for the bus.

#include <cstdint>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GObject GObject;

class CDesktopNotifier {
public:
    CDesktopNotifier();
    ~CDesktopNotifier();
    CDesktopNotifier(const CDesktopNotifier&) = delete;
    CDesktopNotifier& operator=(const CDesktopNotifier&) = delete;

    /// Shows a notification (UTF-8), replacing the one shown before; nothing without a bus.
    void Notify(const std::string& summary, const std::string& body);

private:
    static void OnBus(GObject* source, GAsyncResult* result, void* self);
    static void OnReply(GObject* source, GAsyncResult* result, void* self);
    void Send();

    /// What an answer from the bus finds: this object while it lives, then nothing.
    std::shared_ptr<CDesktopNotifier*> m_alive;
    GCancellable* m_cancel = nullptr;
    GDBusConnection* m_bus = nullptr;
    bool m_bConnecting = false;
    bool m_bPending = false;
    std::string m_summary;
    std::string m_body;
    std::uint32_t m_nLastId = 0;
};
