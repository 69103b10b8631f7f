#pragma once
// Waits of the user-interface thread on the network. The core hands the blocking part to
// RunWhileWaiting; the program installs a runner that keeps its windows painting, shows the
// wait cursor and lets Esc give up; without one (korvo-tool, tests) the job runs in place.

#include <functional>

#include "platform/core/Sync.h"

/// The blocking part; pCancel (may be null: nothing to cancel with) is set when the user gives up.
using WaitJob = std::function<void(CEvent* pCancel)>;
using WaitRunnerFn = void (*)(const WaitJob& job);

/// Installs the runner; returns the previous one.
WaitRunnerFn SetWaitRunnerImpl(WaitRunnerFn fn);
/// Runs the job through the installed runner and returns when it has ended.
void RunWhileWaiting(const WaitJob& job);
