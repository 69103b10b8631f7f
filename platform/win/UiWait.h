#pragma once
// The user-interface thread's wait for a blocking job (a download, opening a stream): the job
// runs on a worker while the windows keep painting and timers keep running, the wait cursor
// shows, and Esc sets the job's cancel event and runs its cancel function. A wait that lasts
// shows a small window saying what is awaited, with Cancel. Other input is held back meanwhile,
// so no command starts in the middle; message boxes the job opens are shown by the waiting thread.

#include "platform/core/Wait.h"

/// Runs job as RunWhileWaiting does in the program (installed by InstallUiWait). Called off
/// the user-interface thread it just runs the job.
void RunWithUiWait(const WaitJob& job, const WaitCancelFn& onCancel = {}, const CString& strText = {});
/// The window name of the wait window (wxWindow::FindWindowByName).
inline constexpr const char* kWaitWindowName = "korvo-wait";
/// Makes RunWithUiWait the runner of RunWhileWaiting.
void InstallUiWait();
