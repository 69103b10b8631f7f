#pragma once
// The system's drives from GIO's volume monitor (the mounted removable and optical media,
// named by their mount path); arrival and removal reach a window as WM_DEVICECHANGE.

#include <vector>

#include "platform/core/Drives.h"
#include "platform/win/WinDefs.h"

/// WM_DEVICECHANGE's volume header with the drive's name (sent, so the name lives on the stack).
struct DEV_BROADCAST_NAMED_VOLUME : DEV_BROADCAST_VOLUME {
    CString strName;
};

/// Sends WM_DEVICECHANGE (arrival or removal) for a drive to a window.
void NotifyDriveChange(HWND hWnd, const CString& name, BOOL bArrived);
/// Watches the system's mounts and notifies the window; one window at a time.
void StartDriveMonitor(HWND hWnd);
void StopDriveMonitor();
