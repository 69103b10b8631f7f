/* A notification server for tests: owns org.freedesktop.Notifications on the session bus and
 * prints one line per Notify call: "notify app=APP summary=SUMMARY body=BODY replaces=ID".
 * Prints "ready" once the name is owned; ends on SIGTERM or when the bus goes. */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>

/* GDBus checks each call's arguments against these signatures before OnMethod sees it, so the
   input types of Notify here and the format string that unpacks them there must change together. A
   method not declared here is refused by GDBus and never reaches OnMethod. */
static const char* kXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg direction='in' type='s'/><arg direction='in' type='u'/>"
    "<arg direction='in' type='s'/><arg direction='in' type='s'/><arg direction='in' type='s'/>"
    "<arg direction='in' type='as'/><arg direction='in' type='a{sv}'/><arg direction='in' type='i'/>"
    "<arg direction='out' type='u'/></method>"
    "<method name='GetCapabilities'><arg direction='out' type='as'/></method>"
    "<method name='GetServerInformation'><arg direction='out' type='s'/><arg direction='out' type='s'/>"
    "<arg direction='out' type='s'/><arg direction='out' type='s'/></method>"
    "<method name='CloseNotification'><arg direction='in' type='u'/></method>"
    "</interface></node>";

/* Ids start at 1 because 0 in a request means that nothing is replaced. */
static guint32 g_next = 1;
static GMainLoop* g_loop;

static void OnMethod(GDBusConnection* c, const char* sender, const char* path, const char* iface, const char* method,
                     GVariant* params, GDBusMethodInvocation* call, gpointer data) {
    (void)c, (void)sender, (void)path, (void)iface, (void)data;
    if (g_strcmp0(method, "Notify") == 0) {
        const char *app, *icon, *summary, *body;
        guint32 replaces;
        /* The & forms borrow the strings from params, so they need no freeing and must not be kept
           after the call. The three NULLs skip the actions, hints and timeout. */
        g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, NULL, NULL, NULL);
        printf("notify app=%s summary=%s body=%s replaces=%u\n", app, summary, body, replaces);
        /* A pipe is block-buffered, so without the flush a reading test would wait. Flushing
           before the reply also means the line is out once the caller has its answer. */
        fflush(stdout);
        /* A replacement keeps its id and leaves the counter alone: replaces=7 returns 7, while two
           calls with 0 on a fresh server return 1 and then 2. */
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", replaces ? replaces : g_next++));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        const char* caps[] = {"body", NULL};
        g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "korvo-tests", "1", "1.2"));
    } else {
        /* CloseNotification lands here. NULL sends an empty reply, without which the caller would
           wait for its timeout. */
        g_dbus_method_invocation_return_value(call, NULL);
    }
}

/* Runs once the connection exists but before the name is requested, so the object already answers
   when clients first see the name. */
static void OnBus(GDBusConnection* c, const char* name, gpointer data) {
    (void)name;
    static const GDBusInterfaceVTable vtable = {OnMethod, NULL, NULL, {0}};
    GDBusNodeInfo* node = data;
    g_dbus_connection_register_object(c, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, NULL, NULL,
                                      NULL);
}

static void OnName(GDBusConnection* c, const char* name, gpointer data) {
    (void)c, (void)name, (void)data;
    printf("ready\n");
    fflush(stdout);
}

/* GDBus also calls this when there is no bus to connect to or the name is already taken, so the
   program then ends instead of waiting. */
static void OnLost(GDBusConnection* c, const char* name, gpointer data) {
    (void)c, (void)name, (void)data;
    g_main_loop_quit(g_loop);
}

static gboolean OnTerm(gpointer data) {
    (void)data;
    g_main_loop_quit(g_loop);
    return G_SOURCE_REMOVE;
}

int main(void) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, NULL);
    /* The loop must exist before the signal and name callbacks are set up, since they quit through
       g_loop. */
    g_loop = g_main_loop_new(NULL, FALSE);
    g_unix_signal_add(SIGTERM, OnTerm, NULL);
    guint id = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE, OnBus,
                              OnName, OnLost, node, NULL);
    g_main_loop_run(g_loop);
    g_bus_unown_name(id);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(g_loop);
    return 0;
}
