/*
 * Takes a non-empty bus address from the environment as it stands, and only without one tests for
 * the "bus" entry on disk.
 */
#include "desktop/SessionBus.h"

#include <glib.h>

bool SessionBusAvailable() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return exists;
}
