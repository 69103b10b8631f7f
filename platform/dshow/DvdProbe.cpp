// ReadDiscInfo in its helper process: spawned with the folder, its answer read from a pipe,
// bounded in time and size; a helper that crashes, hangs or says nothing means "no DVD".

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/core/DebugLog.h"
#include "platform/core/Paths.h"
#include "platform/dshow/DvdDisc.h"

// Turns a child process's standard output and exit status into a DiscInfo. The parent reads until
// end of file, an error, the deadline or the size limit, then reaps the child before judging the
// result. Parsing happens only after exit status 0, and each failing return leaves the caller's
// info empty.
extern char** environ;

namespace {
constexpr int kProbeTimeoutMs = 15000;  // a slow drive spins up; a hang must still end
constexpr std::size_t kMaxAnswer = 64 * 1024;
}  // namespace

std::string DvdProbePath() { return PathJoin(GetFilterBaseFolder(GetModuleFolder()), u"korvo-dvd-probe").ToUtf8(); }

bool ReadDiscInfo(const std::string& folder, DiscInfo& info) {
    info = DiscInfo{};
    const std::string probe = DvdProbePath();
    int fds[2];
    // Both ends close on exec; the child keeps only the duplicate made on descriptor 1, which dup2
    // leaves without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns the error number itself, and on failure there is no child to reap.
    if (spawned != 0) {
        ::close(fds[0]);
        DebugLog("DVD probe %s could not start: %d", probe.c_str(), spawned);
        return false;
    }

    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
    bool timedOut = false;
    for (;;) {
        // Recomputed on each pass, so trickling output or signals cannot stretch the limit: after
        // 9 s, poll gets at most 6000 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            timedOut = r == 0;
            break;
        }
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero is end of file, which can arrive only because the parent closed its own write end
        // above.
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
        // Tested after appending, so the string can reach 65536 + 4096 = 69632 bytes before the
        // loop stops.
        if (answer.size() > kMaxAnswer) break;
    }
    ::close(fds[0]);
    if (timedOut || answer.size() > kMaxAnswer) ::kill(pid, SIGKILL);
    int status = 0;
    // A killed child must be reaped too, or it stays a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut) {
        DebugLog("DVD probe of %s did not answer in time", folder.c_str());
        return false;
    }
    if (WIFSIGNALED(status)) {
        DebugLog("DVD probe of %s died with signal %d: the disc's files are damaged", folder.c_str(), WTERMSIG(status));
        return false;
    }
    // Not logged, since status 1 is the helper's ordinary answer for a folder without a DVD.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    if (!ParseDiscInfo(answer, info)) {
        DebugLog("DVD probe of %s gave no usable answer", folder.c_str());
        info = DiscInfo{};
        return false;
    }
    return true;
}
