/*
 * Runs the database build on a worker thread and reports the outcome by a posted message. The
 * owner holds one thread at a time and waits for it before freeing it.
 */
#include "radio/RbUpdateThread.h"

#include "platform/core/Message.h"
#include "radio/RadioBrowseDb.h"

UINT RbUpdateThreadProc(LPVOID pParam) {
    RB_THREAD_PARAM param = *static_cast<RB_THREAD_PARAM*>(pParam);
    CString resultsPath = param.pResultsPath ? *param.pResultsPath : CString();
    CString stationsUrl = param.pStationsUrl ? *param.pStationsUrl : CString();
    CString error;
    // A null work database skips the build and is reported as a failure.
    BOOL ok = param.pWorkDb && param.pWorkDb->BuildRadioBrowserThread(stationsUrl, resultsPath, &error, param.hMainWnd,
                                                                      param.hDlgWnd, param.pCancelEvent);
    PostMessage(param.hMainWnd, ok ? UM_STATIONS_BUILT : UM_STATIONS_FAILED, 0, 0);
    return ok ? 0 : 1;
}

HANDLE CRbThreadOwner::Adopt(CWinThread* pThread, CEvent* pCancelEvent) {
    // Blocks until an earlier thread has ended; that one is not cancelled.
    Release();
    m_pThread = pThread;
    m_pCancelEvent = pCancelEvent;
    return pThread ? pThread->m_hThread : nullptr;
}

void CRbThreadOwner::Release() {
    if (!m_pThread) return;
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
}

CRbThreadOwner::~CRbThreadOwner() {
    // Must precede Release, whose wait has no timeout.
    if (m_pThread && m_pCancelEvent) m_pCancelEvent->SetEvent();
    Release();
}
