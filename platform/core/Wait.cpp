/*
 * Holds one process-wide runner in an atomic pointer and sends each wait through it, or runs the
 * job in place.
 */
#include "platform/core/Wait.h"

#include <atomic>

namespace {
std::atomic<WaitRunnerFn> g_runner{nullptr};
}  // namespace

WaitRunnerFn SetWaitRunnerImpl(WaitRunnerFn fn) { return g_runner.exchange(fn); }

void RunWhileWaiting(const WaitJob& job, const WaitCancelFn& onCancel, const CString& strText) {
    if (WaitRunnerFn runner = g_runner.load())
        runner(job, onCancel, strText);
    else
        job(nullptr);
}
