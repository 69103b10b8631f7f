#include "PlaybackTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"

extern char** environ;

namespace {

std::mutex g_postMutex;
int g_graphEvents = 0;

BOOL RecordPost(HWND hWnd, UINT msg, WPARAM, LPARAM) {
    if (hWnd != kFrameWnd) return FALSE;
    std::lock_guard<std::mutex> lock(g_postMutex);
    if (msg == UM_GRAPH_EVENT) ++g_graphEvents;
    return TRUE;
}

int TakeGraphEvents() {
    std::lock_guard<std::mutex> lock(g_postMutex);
    int n = g_graphEvents;
    g_graphEvents = 0;
    return n;
}

}  // namespace

// Under AddressSanitizer: GLib has no frame pointers, so only the slow unwinder sees where its
// allocations came from (the leak suppressions match on that).
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

std::string MediaPath(const char* name) { return std::string(KORVO_TEST_MEDIA) + "/" + name; }

CKorvoApp& TestApp() {
    static CKorvoApp app;
    static bool once = [] {
        app.m_strStartupDir = CString(KORVO_TEST_OUT_DIR);
        return true;
    }();
    (void)once;
    return app;
}

BOOL CTestFrame::SetVideoWindow(BOOL bHasVideo, BOOL bHasAudio, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) {
    m_videoWindowCalls.emplace_back(bHasVideo, bHasAudio);
    if (m_bRefuse || (!bHasVideo && !bHasAudio)) return FALSE;
    hwndVideo = bHasVideo ? kVideoViewWnd : kListViewWnd;
    hwndOwner = kFrameWnd;
    rcClient = m_rcPane;
    return TRUE;
}

void CTestFrame::StopPlayback(BOOL bAtEnd) {
    ++m_nStops;
    m_bLastAtEnd = bAtEnd;
    m_player.CleanPlayback();
}

void PlaybackTest::SetUp() {
    TestApp();
    UseFakeSinks(false);
    m_previousPost = SetPostMessageImpl(&RecordPost);
    TakeGraphEvents();
}

void PlaybackTest::TearDown() {
    m_player.CleanPlayback();
    SetPostMessageImpl(m_previousPost);
}

void PlaybackTest::UseFakeSinks(bool realTime) {
    CString sink = realTime ? "fakesink sync=true" : "fakesink sync=false";
    CKorvoSettings::Instance().Set("video_sink", sink);
    CKorvoSettings::Instance().Set("audio_sink", sink);
}

bool PlaybackTest::RunUntil(const std::function<bool()>& done, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        PumpGraphMessages();
        if (TakeGraphEvents() > 0) m_player.HandleGraphEvents(&m_frame);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int PlaybackTest::GraphEventsPosted() const {
    std::lock_guard<std::mutex> lock(g_postMutex);
    return g_graphEvents;
}

CMediaServer::CMediaServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string script = KORVO_TEST_SERVER, root = KORVO_TEST_MEDIA;
    char* argv[] = {const_cast<char*>("python3"), script.data(), root.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fds[0];
    if (rc != 0) return;
    m_pid = pid;
    // The first line is the port; give up after ten seconds.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[64];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    m_port = std::atoi(line.c_str());
}

CMediaServer::~CMediaServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string CMediaServer::Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}
