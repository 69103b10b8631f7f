/*
 * Lists mounted removable and optical media through GIO and turns mount signals into
 * WM_DEVICECHANGE messages for one window. Enumeration and arrivals both record the mount path in
 * a shared list, and a removal is reported when its path is found there. SystemDrives is
 * registered during static initialization, so listing drives does not depend on the monitor having
 * been started. While HasDriveTable() is true, mount signals are ignored.
 */
#include "platform/win/Drives.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/core/GRef.h"
#include "platform/win/Wnd.h"

namespace {
HWND g_hwndNotify = nullptr;
GstRef<GVolumeMonitor> g_monitor;
std::vector<CString> g_known;  // drives reported so far: a removed mount can no longer say what it was

// Where a mount is in the file system; null when it has no local path.
GPtr<char> MountPath(GMount* mount) {
    auto root = GstRef<GFile>::Adopt(g_mount_get_root(mount));
    return GPtr<char>(root ? g_file_get_path(root.get()) : nullptr);
}

// A mount of removable or optical media, with its type; false for fixed disks and the like.
bool DescribeMount(GMount* mount, CDriveInfo& info) {
    GPtr<char> path = MountPath(mount);
    if (!path) return false;
    info.strName = CString::FromUtf8(path.get());
    // A mount without a volume is judged by this flag alone; the volume's drive can turn removable
    // on, but not off.
    bool optical = false, removable = g_mount_can_eject(mount);
    if (auto volume = GstRef<GVolume>::Adopt(g_mount_get_volume(mount))) {
        if (GPtr<char> device{g_volume_get_identifier(volume.get(), G_VOLUME_IDENTIFIER_KIND_UNIX_DEVICE)})
            optical = g_str_has_prefix(device.get(), "/dev/sr") || g_str_has_prefix(device.get(), "/dev/cdrom");
        if (auto drive = GstRef<GDrive>::Adopt(g_volume_get_drive(volume.get())))
            removable = removable || g_drive_is_removable(drive.get()) || g_drive_is_media_removable(drive.get());
    }
    if (g_mount_is_shadowed(mount) || (!optical && !removable)) return false;
    // Optical wins over removable: a disc on /dev/sr0 that can also be ejected becomes
    // DRIVE_CDROM.
    info.nType = optical ? DRIVE_CDROM : DRIVE_REMOVABLE;
    return true;
}

void Remember(const CString& name) {
    if (std::find(g_known.begin(), g_known.end(), name) == g_known.end()) g_known.push_back(name);
}

void OnMountChanged(GVolumeMonitor*, GMount* mount, gpointer arrived) {
    if (HasDriveTable()) return;
    if (arrived) {
        CDriveInfo info;
        if (!DescribeMount(mount, info)) return;
        Remember(info.strName);
        NotifyDriveChange(g_hwndNotify, info.strName, TRUE);
        return;
    }
    GPtr<char> path = MountPath(mount);
    if (!path) return;
    const CString name = CString::FromUtf8(path.get());
    auto it = std::find(g_known.begin(), g_known.end(), name);
    // A path that was not recorded, such as a fixed disk's, goes without a message.
    if (it == g_known.end()) return;
    // Erased before the send: a handler that lists the drives again can grow g_known, which would
    // invalidate the iterator.
    g_known.erase(it);
    NotifyDriveChange(g_hwndNotify, name, FALSE);
}
std::vector<CDriveInfo> SystemDrives() {
    std::vector<CDriveInfo> drives;
    auto monitor = GstRef<GVolumeMonitor>::Adopt(g_volume_monitor_get());
    GList* mounts = g_volume_monitor_get_mounts(monitor.get());
    for (GList* l = mounts; l; l = l->next) {
        CDriveInfo info;
        if (DescribeMount(G_MOUNT(l->data), info)) {
            Remember(info.strName);
            drives.push_back(info);
        }
    }
    // GIO hands over the list with a reference on each mount, so both are released here.
    g_list_free_full(mounts, g_object_unref);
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
    // A later call just redirects messages to the new window; connecting again would report each
    // mount twice.
    if (g_monitor) return;
    // Signals arrive on the GLib main loop, which is the user-interface thread's loop.
    g_monitor = GstRef<GVolumeMonitor>::Adopt(g_volume_monitor_get());
    g_signal_connect(g_monitor.get(), "mount-added", G_CALLBACK(OnMountChanged), GINT_TO_POINTER(1));
    g_signal_connect(g_monitor.get(), "mount-removed", G_CALLBACK(OnMountChanged), nullptr);
}

void StopDriveMonitor() {
    if (g_monitor) {
        // Disconnecting by function also matches the user data, so the removal handler (null) and
        // the arrival handler (1) need a call each.
        g_signal_handlers_disconnect_by_func(g_monitor.get(), reinterpret_cast<gpointer>(&OnMountChanged), nullptr);
        g_signal_handlers_disconnect_by_func(g_monitor.get(), reinterpret_cast<gpointer>(&OnMountChanged),
                                             GINT_TO_POINTER(1));
        g_monitor.reset();
    }
    g_hwndNotify = nullptr;
}
