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

/// Owns the worker thread object; a document that goes away while an update runs asks the
/// worker to stop and waits for it, so the worker never outlives the database it fills.
class CRbThreadOwner {
public:
    CRbThreadOwner() = default;
    ~CRbThreadOwner();
    CRbThreadOwner(const CRbThreadOwner&) = delete;
    CRbThreadOwner& operator=(const CRbThreadOwner&) = delete;
    /// Takes a thread created suspended with m_bAutoDelete FALSE; its finish handle.
    HANDLE Adopt(CWinThread* pThread, CEvent* pCancelEvent);
    /// Waits for the thread to end and frees it.
    void Release();
    CWinThread* Get() const { return m_pThread; }

private:
    CWinThread* m_pThread = nullptr;
    CEvent* m_pCancelEvent = nullptr;
};

/// Builds the work database, then posts UM_STATIONS_BUILT or UM_STATIONS_FAILED to the main
/// window; exit code 0 on success, 1 on failure.
UINT RbUpdateThreadProc(LPVOID pParam);
