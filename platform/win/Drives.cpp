/*
 * Describes the mounts GIO reports as drives and tells one window when they come and go.
 * SystemDrives, registered during static initialisation, lists the current ones on request; once
 * StartDriveMonitor has run, OnMountChanged turns GIO's signals into WM_DEVICECHANGE. Both routes
 * pass a mount through DescribeMount and enter its path in g_known, and a removal is reported only
 * for a path found there. A mount present before monitoring began therefore becomes known when
 * SystemDrives lists it.
 */
#include "platform/win/Drives.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/win/Wnd.h"

namespace {
HWND g_hwndNotify = nullptr;
GVolumeMonitor* g_pMonitor = nullptr;
std::vector<CString> g_known;  // drives reported so far: a removed mount can no longer say what it was

// A mount of removable or optical media, with its type; false for fixed disks and the like.
bool DescribeMount(GMount* mount, CDriveInfo& info) {
    GFile* root = g_mount_get_root(mount);
    char* path = root ? g_file_get_path(root) : nullptr;
    if (root) g_object_unref(root);
    if (!path) return false;
    info.strName = CString::FromUtf8(path);
    g_free(path);
    bool optical = false, removable = g_mount_can_eject(mount);
    if (GVolume* volume = g_mount_get_volume(mount)) {
        if (char* device = g_volume_get_identifier(volume, G_VOLUME_IDENTIFIER_KIND_UNIX_DEVICE)) {
            // Optical wins below even when the drive also counts as removable: /dev/sr0 gives
            // DRIVE_CDROM.
            optical = g_str_has_prefix(device, "/dev/sr") || g_str_has_prefix(device, "/dev/cdrom");
            g_free(device);
        }
        if (GDrive* drive = g_volume_get_drive(volume)) {
            removable = removable || g_drive_is_removable(drive) || g_drive_is_media_removable(drive);
            g_object_unref(drive);
        }
        g_object_unref(volume);
    }
    // A shadowed mount is one GIO wants hidden in favour of another mount.
    if (g_mount_is_shadowed(mount) || (!optical && !removable)) return false;
    info.nType = optical ? DRIVE_CDROM : DRIVE_REMOVABLE;
    return true;
}

void Remember(const CString& name) {
    // One entry per path, though SystemDrives and an arrival can both name it: the single erase on
    // removal then forgets it.
    if (std::find(g_known.begin(), g_known.end(), name) == g_known.end()) g_known.push_back(name);
}

// The signal's user data tells the two events apart: non-null for mount-added, null for
// mount-removed.
void OnMountChanged(GVolumeMonitor*, GMount* mount, gpointer arrived) {
    if (HasDriveTable()) return;
    if (arrived) {
        CDriveInfo info;
        if (!DescribeMount(mount, info)) return;
        Remember(info.strName);
        NotifyDriveChange(g_hwndNotify, info.strName, TRUE);
        return;
    }
    GFile* root = g_mount_get_root(mount);
    char* path = root ? g_file_get_path(root) : nullptr;
    if (root) g_object_unref(root);
    if (!path) return;
    const CString name = CString::FromUtf8(path);
    g_free(path);
    auto it = std::find(g_known.begin(), g_known.end(), name);
    if (it == g_known.end()) return;
    g_known.erase(it);
    NotifyDriveChange(g_hwndNotify, name, FALSE);
}
std::vector<CDriveInfo> SystemDrives() {
    std::vector<CDriveInfo> drives;
    GVolumeMonitor* monitor = g_volume_monitor_get();
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    for (GList* l = mounts; l; l = l->next) {
        CDriveInfo info;
        if (DescribeMount(G_MOUNT(l->data), info)) {
            Remember(info.strName);
            drives.push_back(info);
        }
    }
    // The list and the references in it belong to the caller, so both are released here.
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    return drives;
}

// The window layer is where the system's mounts are known.
const bool g_registered = (SetSystemDrives(&SystemDrives), true);
}  // namespace

void NotifyDriveChange(HWND hWnd, const CString& name, BOOL bArrived) {
    DEV_BROADCAST_NAMED_VOLUME header;
    header.dbcv_size = sizeof(header);
    header.strName = name;
    ::SendMessage(hWnd, WM_DEVICECHANGE, bArrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                  reinterpret_cast<LPARAM>(&header));
}

void StartDriveMonitor(HWND hWnd) {
    g_hwndNotify = hWnd;
    // A second call only redirects the messages to the new window; connecting again would report a
    // mount twice.
    if (g_pMonitor) return;
    // Signals arrive on the GLib main loop, which is the user-interface thread's loop.
    g_pMonitor = g_volume_monitor_get();
    g_signal_connect(g_pMonitor, "mount-added", G_CALLBACK(OnMountChanged), GINT_TO_POINTER(1));
    g_signal_connect(g_pMonitor, "mount-removed", G_CALLBACK(OnMountChanged), nullptr);
}

void StopDriveMonitor() {
    if (g_pMonitor) {
        // Handlers are matched by function and user data together, so the two connections need a
        // call each.
        g_signal_handlers_disconnect_by_func(g_pMonitor, reinterpret_cast<gpointer>(&OnMountChanged), nullptr);
        g_signal_handlers_disconnect_by_func(g_pMonitor, reinterpret_cast<gpointer>(&OnMountChanged),
                                             GINT_TO_POINTER(1));
        g_object_unref(g_pMonitor);
        g_pMonitor = nullptr;
    }
    g_hwndNotify = nullptr;
}
