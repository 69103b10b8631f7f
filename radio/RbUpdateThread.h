#pragma once
// The station database update's worker thread: it fills the work database and tells the main
// window how it went.

#include "platform/core/Sync.h"

class CRadioBrowseDb;

/// What the document hands to the worker; the worker copies it and both strings at once.
struct RB_THREAD_PARAM {
    HWND hMainWnd = nullptr;
    HWND hDlgWnd = nullptr;
    CEvent* pCancelEvent = nullptr;
    const CString* pResultsPath = nullptr;
    const CString* pStationsUrl = nullptr;
    CRadioBrowseDb* pWorkDb = nullptr;
};

/// Builds the work database, then posts UM_STATIONS_BUILT or UM_STATIONS_FAILED to the main
/// window; exit code 0 on success, 1 on failure.
UINT RbUpdateThreadProc(LPVOID pParam);
