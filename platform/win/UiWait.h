#pragma once
// The user-interface thread's wait for a blocking job (a download, opening a stream): the job
// runs on a worker while the windows keep painting and timers keep running, the wait cursor
// shows, and Esc sets the job's cancel event and runs its cancel function. A wait that lasts
// shows a small window saying what is awaited, with Cancel. Other input is held back meanwhile,
// so no command starts in the middle; message boxes the job opens are shown by the waiting thread.

#include <functional>
#include <memory>

#include "platform/core/Wait.h"

/// Runs job as RunWhileWaiting does in the program (installed by InstallUiWait). Called off
/// the user-interface thread it just runs the job.
void RunWithUiWait(const WaitJob& job, const WaitCancelFn& onCancel = {}, const CString& strText = {});
/// The window name of the wait window (wxWindow::FindWindowByName).
inline constexpr const char* kWaitWindowName = "korvo-wait";
/// Makes RunWithUiWait the runner of RunWhileWaiting.
void InstallUiWait();

/// The same wait for work that goes on by itself while the user-interface thread runs its
/// normal loop (an opening on the player's worker): from construction to destruction the wait
/// cursor shows, other input is held back, after a while the window with Cancel shows, and
/// Esc or Cancel call onCancel once. Nothing waits here: the work tells its end by a message.
class CUiWaitScope {
public:
    CUiWaitScope(const CString& strText, std::function<void()> onCancel);
    ~CUiWaitScope();
    CUiWaitScope(const CUiWaitScope&) = delete;
    CUiWaitScope& operator=(const CUiWaitScope&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
