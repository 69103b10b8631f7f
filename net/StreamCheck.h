#pragma once
// Whether a saved stream still plays: one short request per URL that reads only the answer's
// head and first bytes. Redirects are followed here, one by one, so that a permanent move can
// be told from a temporary one; a playlist is resolved to its first entry, which is checked.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Types.h"

enum class StreamState { unknown, alive, dead, moved };

/// "alive", "dead", "moved" or "unknown": the words the store and the tool use.
const char* StreamStateWord(StreamState state);
/// The state of a word; unknown for anything else.
StreamState StreamStateFromWord(const std::string& word);

struct StreamCheckResult {
    StreamState state = StreamState::unknown;
    /// Why a stream is dead: "refused", "HTTP 404", "timed out", "not audio", "unknown host",
    /// "too many redirects", "failed" or "canceled"; empty otherwise.
    CString strCause;
    /// Where a moved stream is now.
    CString strTarget;
};

/// Checks one URL (http or https) within the download timeouts (net_connect_timeout,
/// net_low_speed_time, net_max_redirects). A set pCancel gives the check up (state unknown,
/// cause "canceled").
StreamCheckResult CheckStream(const CString& strUrl, const std::atomic<bool>* pCancel = nullptr);

/// Checks many URLs on worker threads, at most kMaxParallel at once. Start returns at once;
/// onResult is called on a worker thread for every URL checked (not for those left after a
/// cancel), onDone once on the last worker when all are through.
class CStreamChecker {
public:
    static constexpr int kMaxParallel = 4;
    using ResultFn = std::function<void(int index, const StreamCheckResult& result)>;
    using DoneFn = std::function<void(bool canceled)>;

    CStreamChecker() = default;
    ~CStreamChecker();  // cancels and joins
    CStreamChecker(const CStreamChecker&) = delete;
    CStreamChecker& operator=(const CStreamChecker&) = delete;

    /// False when a run is still going.
    bool Start(std::vector<CString> urls, ResultFn onResult, DoneFn onDone = nullptr);
    void Cancel() { m_cancel = true; }
    bool IsRunning() const { return m_running > 0; }
    /// Waits for the workers to end.
    void Join();

    /// Blocking run on the calling thread's behalf (the tool): results in input order.
    static std::vector<StreamCheckResult> CheckAll(const std::vector<CString>& urls,
                                                   const std::atomic<bool>* pCancel = nullptr);

private:
    std::vector<CString> m_urls;
    ResultFn m_onResult;
    DoneFn m_onDone;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_next{0};
    std::atomic<int> m_running{0};
};
