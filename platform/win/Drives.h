#pragma once
// Drives: the removable and optical media mounted now, named by their mount path, from GIO's
// volume monitor. Arrival and removal reach a window as WM_DEVICECHANGE. Tests install a
// table of their own.

#include <vector>

#include "platform/win/WinDefs.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_CDROM = 5;

struct CDriveInfo {
    CString strName;  // the mount path
    UINT nType = DRIVE_REMOVABLE;
};

/// WM_DEVICECHANGE's volume header with the drive's name (sent, so the name lives on the stack).
struct DEV_BROADCAST_NAMED_VOLUME : DEV_BROADCAST_VOLUME {
    CString strName;
};

/// The drives now, in the system's order.
std::vector<CDriveInfo> GetDrives();
/// DRIVE_REMOVABLE or DRIVE_CDROM for a listed drive, DRIVE_NO_ROOT_DIR when it is not there.
UINT GetDriveType(const CString& name);
/// Replaces the system's drives by a table (tests); nullptr goes back to the system's.
void SetDriveTable(const std::vector<CDriveInfo>* pTable);
/// Sends WM_DEVICECHANGE (arrival or removal) for a drive to a window.
void NotifyDriveChange(HWND hWnd, const CString& name, BOOL bArrived);
/// Watches the system's mounts and notifies the window; one window at a time.
void StartDriveMonitor(HWND hWnd);
void StopDriveMonitor();
