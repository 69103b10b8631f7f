#pragma once
// Events, critical sections, waits and worker threads in the class library's shape.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/Types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_LOWEST = -2;

/// Something a thread can wait on; HANDLE points at one.
class CSyncObject : public CObject {
public:
    /// Waits up to ms milliseconds (INFINITE = no limit); true when signalled.
    virtual bool Wait(DWORD ms) = 0;
    BOOL Lock(DWORD ms = INFINITE) { return Wait(ms) ? TRUE : FALSE; }
};
using HANDLE = CSyncObject*;

class CEvent : public CSyncObject {
public:
    /// Auto-reset unless bManualReset: a wait that succeeds resets it.
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE);
    BOOL SetEvent();
    BOOL ResetEvent();
    bool Wait(DWORD ms) override;
    operator HANDLE() { return this; }
    HANDLE m_hObject = this;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSignalled;
    bool m_bManual;
};

class CCriticalSection : public CSyncObject {
public:
    BOOL Unlock() {
        m_mutex.unlock();
        return TRUE;
    }
    bool Wait(DWORD ms) override;

private:
    std::recursive_timed_mutex m_mutex;
};

DWORD WaitForSingleObject(HANDLE h, DWORD ms);
void Sleep(DWORD ms);

using AFX_THREADPROC = UINT (*)(LPVOID);

/// A worker thread. Created suspended when asked; ResumeThread starts it. m_hThread is
/// signalled when the thread function has returned. With m_bAutoDelete the object deletes
/// itself when the thread ends (so nobody may wait on it then).
class CWinThread : public CObject {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;
    DWORD ResumeThread();
    BOOL SetThreadPriority(int) { return TRUE; }
    BOOL GetExitCodeThread(DWORD& code) const;

    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread;

private:
    class Finished : public CSyncObject {
    public:
        bool Wait(DWORD ms) override;
        void Signal();
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    void Run();
    AFX_THREADPROC m_proc;
    LPVOID m_param;
    Finished m_finished;
    DWORD m_exitCode = 0;
    std::mutex m_startMutex;  // held while m_thread is assigned
    std::thread m_thread;
    bool m_started = false;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, void* security = nullptr);
