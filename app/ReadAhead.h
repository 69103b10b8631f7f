#pragma once
// One file read on a thread of its own while the windows are made: the thread, the path it
// reads and the hand-over. The reads themselves (what they fill, when a result still counts)
// are the subclasses'.

#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <system_error>
#include <thread>

#include "platform/core/String.h"

class CReadAhead {
public:
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

protected:
    CReadAhead() = default;
    ~CReadAhead() { Wait(); }  // subclasses wait in their own destructor, before their members go

    void Wait() {
        if (m_thread.joinable()) m_thread.join();
    }
    /// Runs the read of path on the thread; with no thread, nothing is read ahead (the document
    /// reads the file itself).
    void Launch(const CString& path, std::function<void()> read) {
        m_path = path;
        try {
            m_thread = std::thread([read = std::move(read)] {
                // behind the user-interface thread, which makes the windows meanwhile: where
                // cores are few, the windows come first and the read takes what is left
                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
                read();
            });
        } catch (const std::system_error&) { m_path.Empty(); }
    }
    /// Waits for the read; true when it read this path. Either way the read is done with.
    bool Claim(const CString& path) {
        Wait();
        if (m_path.IsEmpty() || m_path != path) return false;
        m_path.Empty();
        return true;
    }
    /// Forgets any earlier read before a new one starts.
    void Reset() {
        Wait();
        m_path.Empty();
    }

private:
    std::thread m_thread;
    CString m_path;
};
