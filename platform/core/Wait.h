#pragma once
// Waits of the user-interface thread on the network. The core hands the blocking part to
// RunWhileWaiting; the program installs a runner that keeps its windows painting, shows the
// wait cursor and lets Esc give up; without one (korvo-tool, tests) the job runs in place.

#include <functional>

#include "platform/core/String.h"
#include "platform/core/Sync.h"

/// The blocking part; pCancel (may be null: nothing to cancel with) is set when the user gives up.
using WaitJob = std::function<void(CEvent* pCancel)>;
/// Runs on the waiting (user-interface) thread when the user gives up, for a job that cannot
/// poll its cancel event (a blocking call with a cancel of its own).
using WaitCancelFn = std::function<void()>;
using WaitRunnerFn = void (*)(const WaitJob& job, const WaitCancelFn& onCancel, const CString& strText);

/// Installs the runner; returns the previous one.
WaitRunnerFn SetWaitRunnerImpl(WaitRunnerFn fn);
/// Runs the job through the installed runner and returns when it has ended. strText says what
/// is awaited when the wait lasts long enough to show a window (empty: a general text).
void RunWhileWaiting(const WaitJob& job, const WaitCancelFn& onCancel = {}, const CString& strText = {});
