/*
 * Lets a single process per session bus own the application's name and passes what later starts
 * were given to it. Claim registers the object, asks for the name and, when another process has
 * it, calls that process through HandOver. There, GDBus brings the call to OnMethod, which unpacks
 * it and gives it to Deliver. Deliver calls the handler, or holds the request until SetHandler
 * comes. The state shared between these steps is the Glue behind m_glue, which exists only between
 * a Claim that returned First and Release.
 */
#include "desktop/AppInstance.h"

#include <gio/gio.h>

#include <deque>
#include <utility>

#include "desktop/SessionBus.h"

namespace {

// Claim registers this path in one process and HandOver calls it from another, so a changed path
// no longer reaches a program that is already running with the old one.
constexpr const char* kObjectPath = "/org/example/korvo/Korvo";
constexpr const char* kInterface = "org.freedesktop.Application";
// GDBus checks the argument types of a call against this text before OnMethod runs. The format
// strings in OnMethod rely on that, so a signature changed here has to change there and in
// HandOver too.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
    <method name="Open">
      <arg type="as" name="uris" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
    <method name="ActivateAction">
      <arg type="s" name="action_name" direction="in"/>
      <arg type="av" name="parameter" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
  </interface>
</node>)";
// DBUS_NAME_FLAG_DO_NOT_QUEUE, and the replies of RequestName.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
// A running program that is busy answers late; one that never answers is not waited for forever.
constexpr int kCallTimeoutMs = 20000;

// The "&s" format lends a pointer into platformData, so the text is copied into the returned
// string before the caller drops its reference.
std::string StartupId(GVariant* platformData) {
    const char* id = nullptr;
    if (g_variant_lookup(platformData, "desktop-startup-id", "&s", &id) && id) return id;
    if (g_variant_lookup(platformData, "activation-token", "&s", &id) && id) return id;
    return {};
}

struct Request {
    std::string uri;
    std::string startupId;
};

}  // namespace

struct CAppInstance::Glue {
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint objectId = 0;
    Handler handler;
    std::deque<Request> pending;  // come before the handler was set

    // The choice is made anew for each request: without a handler it waits at the back of the
    // queue, so SetHandler can replay the requests in the order they came.
    void Deliver(Request r) {
        if (handler)
            handler(r.uri, r.startupId);
        else
            pending.push_back(std::move(r));
    }

    // Runs in the main context that was the thread's default when Claim registered the object, so
    // nothing arrives until that loop runs. The reply goes out after Deliver returns: the other
    // process waits in HandOver for as long as the handler takes, and gives up after
    // kCallTimeoutMs.
    static void OnMethod(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                         GDBusMethodInvocation* call, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        const std::string m = method;
        if (m == "Activate") {
            GVariant* platformData = nullptr;
            g_variant_get(params, "(@a{sv})", &platformData);
            glue->Deliver({std::string(), StartupId(platformData)});
            g_variant_unref(platformData);
        } else if (m == "Open") {
            GVariantIter* uris = nullptr;
            GVariant* platformData = nullptr;
            g_variant_get(params, "(as@a{sv})", &uris, &platformData);
            const std::string startupId = StartupId(platformData);
            // The program plays one thing at a time: the first of several is the one.
            const char* uri = nullptr;
            // An empty list leaves uri null and becomes an empty string, the same request as a
            // plain Activate. The string is borrowed from the message and copied here, before the
            // iterator is freed.
            const bool any = g_variant_iter_next(uris, "&s", &uri);
            glue->Deliver({any && uri ? std::string(uri) : std::string(), startupId});
            g_variant_iter_free(uris);
            g_variant_unref(platformData);
        } else {
            g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED,
                                                  "Korvo has no action %s", method);
            // An invocation takes exactly one reply; the error was it, so the normal return below
            // must not be reached.
            return;
        }
        g_dbus_method_invocation_return_value(call, nullptr);
    }
};

CAppInstance& CAppInstance::Instance() {
    static CAppInstance instance;
    return instance;
}

namespace {
// RequestName's reply, 0 when the call failed.
guint32 RequestName(GDBusConnection* bus, std::string* error) {
    GError* err = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", kDesktopAppId, kDoNotQueue),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    // Zero is not among the bus's reply codes, so Claim can tell a failed call from a refused
    // name.
    if (!reply) {
        if (error) *error = err ? err->message : "RequestName failed";
        g_clear_error(&err);
        return 0;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result;
}

// Sends Activate for an empty uri and Open with a list of one otherwise, then blocks until the
// owner answers. True means the owner's OnMethod replied without an error.
bool HandOver(GDBusConnection* bus, const std::string& uri, std::string* error) {
    GVariantBuilder platform;
    g_variant_builder_init(&platform, G_VARIANT_TYPE("a{sv}"));
    // A D-Bus string must be UTF-8, while an environment variable can hold any bytes; an id that
    // does not pass is left out and the call still goes.
    if (const char* id = g_getenv("DESKTOP_STARTUP_ID"); id && *id && g_utf8_validate(id, -1, nullptr))
        g_variant_builder_add(&platform, "{sv}", "desktop-startup-id", g_variant_new_string(id));
    GVariant* params = nullptr;
    const char* method = "Activate";
    if (uri.empty()) {
        params = g_variant_new("(a{sv})", &platform);
    } else {
        const char* uris[] = {uri.c_str(), nullptr};
        // Both forms of g_variant_new end and empty the builder, so it needs no clearing. The
        // result is a floating reference, which the call takes over.
        params = g_variant_new("(^asa{sv})", uris, &platform);
        method = "Open";
    }
    GError* err = nullptr;
    // The owner of the name, not whoever owns it next, gets the call: the name is not queued.
    GVariant* reply = g_dbus_connection_call_sync(bus, kDesktopAppId, kObjectPath, kInterface, method, params, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &err);
    if (!reply) {
        if (error) *error = err ? err->message : "no answer";
        g_clear_error(&err);
        return false;
    }
    g_variant_unref(reply);
    return true;
}
}  // namespace

std::string CAppInstance::ArgumentUri(const std::string& arg, const std::string& cwd) {
    if (arg.empty()) return {};
    // A scheme: letters, digits, "+", "-", "." before "://" (RFC 3986), the first one a letter.
    const size_t colon = arg.find("://");
    bool bUri = colon != std::string::npos && colon > 0 && g_ascii_isalpha(arg[0]);
    for (size_t i = 0; bUri && i < colon; ++i)
        bUri = g_ascii_isalnum(arg[i]) || arg[i] == '+' || arg[i] == '-' || arg[i] == '.';
    if (bUri) return arg;
    gchar* absolute =
        g_path_is_absolute(arg.c_str()) ? g_strdup(arg.c_str()) : g_build_filename(cwd.c_str(), arg.c_str(), nullptr);
    gchar* canonical = g_canonicalize_filename(absolute, nullptr);
    gchar* uri = g_filename_to_uri(canonical, nullptr, nullptr);
    std::string result = uri ? uri : "";
    g_free(uri);
    g_free(canonical);
    g_free(absolute);
    return result;
}

std::string CAppInstance::UriTarget(const std::string& uri) {
    if (g_ascii_strncasecmp(uri.c_str(), "file:", 5) != 0) return uri;
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string result = path ? path : "";
    g_free(path);
    return result;
}

CAppInstance::Result CAppInstance::Claim(const std::string& uri, std::string* error) {
    // A second call while the name is held also ends here and leaves the existing glue alone.
    if (m_glue || !SessionBusAvailable()) return NoBus;
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        g_clear_error(&err);
        return NoBus;
    }
    // The object is there before the name, so a call that comes at once finds it.
    auto* glue = new Glue;
    glue->bus = bus;
    glue->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&Glue::OnMethod, nullptr, nullptr, {}};
    glue->objectId =
        g_dbus_connection_register_object(bus, kObjectPath, glue->node->interfaces[0], &vtable, glue, nullptr, nullptr);
    // For every way out except First, where m_glue keeps all of this until Release. The object is
    // unregistered before the glue is deleted, because its callbacks get the glue as their data.
    auto release = [glue] {
        g_dbus_connection_unregister_object(glue->bus, glue->objectId);
        g_dbus_node_info_unref(glue->node);
        g_object_unref(glue->bus);
        delete glue;
    };
    // Twice: the owner may be ending between our request and our call.
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Half a second lets an ending owner drop the name. The next RequestName can then make
        // this process the first one; if the name is still taken, the call is tried once more.
        if (attempt > 0) g_usleep(500 * 1000);
        const guint32 reply = RequestName(bus, &why);
        if (reply == kPrimaryOwner || reply == kAlreadyOwner) {
            m_glue = glue;
            return First;
        }
        if (reply == 0) {
            // A bus that names no owner is no use for finding one: start as without a bus.
            release();
            return NoBus;
        }
        if (HandOver(bus, uri, &why)) {
            release();
            return HandedOver;
        }
    }
    // The running program did not take it: say so rather than open a second window.
    release();
    if (error) *error = why;
    return Failed;
}

// Unregistering first means no further call reaches the glue that is deleted below. A start that
// calls before the name is gone gets an error, waits in Claim and asks for the name again. With
// m_glue null afterwards, a second Release does nothing.
void CAppInstance::Release() {
    if (!m_glue) return;
    g_dbus_connection_unregister_object(m_glue->bus, m_glue->objectId);
    GVariant* reply = g_dbus_connection_call_sync(
        m_glue->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", kDesktopAppId), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_dbus_node_info_unref(m_glue->node);
    g_object_unref(m_glue->bus);
    delete m_glue;
    m_glue = nullptr;
}

void CAppInstance::SetHandler(Handler handler) {
    if (!m_glue) return;
    m_glue->handler = std::move(handler);
    // Each request leaves the queue before the handler sees it, so a handler that sets a handler
    // again does not get the same one twice. An empty handler leaves the queue as it is.
    while (m_glue->handler && !m_glue->pending.empty()) {
        Request r = std::move(m_glue->pending.front());
        m_glue->pending.pop_front();
        m_glue->handler(r.uri, r.startupId);
    }
}
