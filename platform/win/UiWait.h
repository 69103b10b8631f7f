#pragma once
// The user-interface thread's wait for a blocking job (a download): the job runs on a worker
// while the windows keep painting and timers keep running, the wait cursor shows, and Esc
// sets the job's cancel event. Other input is held back meanwhile, so no command starts in
// the middle; message boxes the job opens are shown by the waiting thread.

#include "platform/core/Wait.h"

/// Runs job as RunWhileWaiting does in the program (installed by InstallUiWait). Called off
/// the user-interface thread it just runs the job.
void RunWithUiWait(const WaitJob& job);
/// Makes RunWithUiWait the runner of RunWhileWaiting.
void InstallUiWait();
