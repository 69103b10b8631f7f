/*
 * Provides Win32-style events, locks, waits and threads on the C++ standard library.
 * WaitForSingleObject passes the wait to the object behind the handle and turns its answer into a
 * wait code. Events and thread ends keep a flag under a mutex, so a signal given before the wait
 * is still seen. ResumeThread starts a thread, whose Run calls the procedure and then signals the
 * end or deletes the object.
 */
#include "platform/core/Sync.h"

#include <chrono>

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset) : m_bSignalled(bInitiallyOwn), m_bManual(bManualReset) {}

BOOL CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a waiter cannot miss it between testing the flag and going to
        // sleep.
        m_bSignalled = true;
    }
    if (m_bManual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
    return TRUE;
}

BOOL CEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = false;
    return TRUE;
}

bool CEvent::Wait(DWORD ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_bSignalled; };
    if (ms == INFINITE)
        m_cv.wait(lock, ready);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return false;
    // An auto-reset event is used up under the same lock, so one signal releases one waiter.
    if (!m_bManual) m_bSignalled = false;
    return true;
}

bool CCriticalSection::Wait(DWORD ms) {
    if (ms == INFINITE) {
        m_mutex.lock();
        return true;
    }
    return m_mutex.try_lock_for(std::chrono::milliseconds(ms));
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    if (!h) return WAIT_FAILED;
    return h->Wait(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool CWinThread::Finished::Wait(DWORD ms) {
    std::unique_lock<std::mutex> lock(m);
    auto ready = [this] { return done; };
    if (ms == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

void CWinThread::Finished::Signal() {
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
}

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_hThread(&m_finished), m_proc(proc), m_param(param) {}

CWinThread::~CWinThread() {
    if (m_thread.joinable()) {
        // A thread cannot join itself, so it detaches when the object is destroyed from within.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void CWinThread::Run() {
    { std::lock_guard<std::mutex> wait(m_startMutex); }  // m_thread is assigned by now
    m_exitCode = m_proc(m_param);
    if (m_bAutoDelete) {
        m_thread.detach();
        delete this;
        // The object is gone, so no member may be touched from here on.
        return;
    }
    m_finished.Signal();
}

DWORD CWinThread::ResumeThread() {
    if (m_started) return 0;
    m_started = true;
    // Held until m_thread is assigned; Run passes through this mutex first, so its detach finds
    // the real thread.
    std::lock_guard<std::mutex> lock(m_startMutex);
    m_thread = std::thread([this] { Run(); });
    return 1;
}

BOOL CWinThread::GetExitCodeThread(DWORD& code) const {
    code = m_exitCode;
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD createFlags, void*) {
    auto* t = new CWinThread(proc, param);
    if (!(createFlags & CREATE_SUSPENDED)) t->ResumeThread();
    return t;
}
