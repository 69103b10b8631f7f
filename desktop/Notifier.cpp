#include "desktop/Notifier.h"

#include <gio/gio.h>

#include "desktop/SessionBus.h"

namespace {
using Alive = std::weak_ptr<CDesktopNotifier*>;

/// The object an answer is for, or null when it is gone; frees the token.
CDesktopNotifier* Claim(void* token) {
    auto* weak = static_cast<Alive*>(token);
    auto alive = weak->lock();
    delete weak;
    return alive ? *alive : nullptr;
}
}  // namespace

CDesktopNotifier::CDesktopNotifier()
    : m_alive(std::make_shared<CDesktopNotifier*>(this)), m_cancel(g_cancellable_new()) {}

CDesktopNotifier::~CDesktopNotifier() {
    // Answers still on their way find the token expired and leave this object alone.
    m_alive.reset();
    g_cancellable_cancel(m_cancel);
    g_object_unref(m_cancel);
    if (m_bus) g_object_unref(m_bus);
}

void CDesktopNotifier::Notify(const std::string& summary, const std::string& body) {
    m_summary = summary;
    m_body = body;
    m_bPending = true;
    if (m_bus) {
        Send();
        return;
    }
    if (m_bConnecting || !SessionBusAvailable()) return;
    m_bConnecting = true;
    g_bus_get(G_BUS_TYPE_SESSION, m_cancel, &CDesktopNotifier::OnBus, new Alive(m_alive));
}

void CDesktopNotifier::OnBus(GObject*, GAsyncResult* result, void* token) {
    CDesktopNotifier* self = Claim(token);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (error) g_error_free(error);
    if (!self) {
        if (bus) g_object_unref(bus);
        return;
    }
    self->m_bConnecting = false;
    if (!bus) return;
    self->m_bus = bus;
    if (self->m_bPending) self->Send();
}

void CDesktopNotifier::Send() {
    m_bPending = false;
    // The body may be read as markup by the server; the text comes from outside.
    gchar* body = g_markup_escape_text(m_body.c_str(), -1);
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopAppId));
    g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
    GVariant* params = g_variant_new("(susssasa{sv}i)", "Korvo", m_nLastId, kDesktopAppId, m_summary.c_str(), body,
                                     &actions, &hints, -1);
    g_free(body);
    g_dbus_connection_call(m_bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", params, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, m_cancel, &CDesktopNotifier::OnReply, new Alive(m_alive));
}

void CDesktopNotifier::OnReply(GObject* source, GAsyncResult* result, void* token) {
    CDesktopNotifier* self = Claim(token);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // No notification server is no fault: a notification is only a courtesy.
    if (error) g_error_free(error);
    if (!reply) return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    if (self) self->m_nLastId = id;
}
