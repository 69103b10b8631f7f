/*
 * Gives the playback tests a player that runs without real windows or output devices. Messages
 * posted to the frame are only counted by RecordPost; RunUntil turns those counts into
 * HandleGraphEvents calls on the test's own thread. SetUp installs this hook and the fake sinks,
 * and TearDown puts the previous hook back.
 */
#include "PlaybackTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"

namespace {

std::mutex g_postMutex;
int g_graphEvents = 0;
// SetUp does not zero this count, so a test compares it with a value read earlier.
int g_openDone = 0;

BOOL RecordPost(HWND hWnd, UINT msg, WPARAM, LPARAM) {
    if (hWnd != kFrameWnd) return FALSE;
    std::lock_guard<std::mutex> lock(g_postMutex);
    if (msg == UM_GRAPH_EVENT) ++g_graphEvents;
    if (msg == UM_OPEN_DONE) ++g_openDone;
    return TRUE;
}

// Reads and zeroes under one lock, so an event posted meanwhile is kept for the next call.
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

double ToneOf(const std::string& rawFile, double fromEnd) {
    std::ifstream in(rawFile, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> s(bytes.size() / 2, 0);
    if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
    // At 8000 samples a second, fromEnd 0.5 keeps the last 4000; a shorter recording is used
    // whole.
    if (fromEnd > 0 && s.size() > fromEnd * 8000)
        s.erase(s.begin(), s.end() - static_cast<std::ptrdiff_t>(fromEnd * 8000));
    // Under 0.2 s, which includes a missing or empty file, the result is 0.
    if (s.size() < 1600) return 0;
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    // A wave crosses zero twice per period: 880 crossings in 8000 samples give 440 Hz.
    return crossings / 2.0 / (static_cast<double>(s.size()) / 8000.0);
}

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
    // Recorded before the refusal, so refused calls count too.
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
    // Drops events left over from an earlier test.
    TakeGraphEvents();
}

void PlaybackTest::TearDown() {
    // Cleaned while the hook is still in place, so posts made during the teardown still reach
    // RecordPost.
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
        // Several pending events lead to a single call.
        if (TakeGraphEvents() > 0) m_player.HandleGraphEvents(&m_frame);
        // Tested before the deadline, so even ms = 0 gets one full pass.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int PlaybackTest::OpenDonePosted() const {
    std::lock_guard<std::mutex> lock(g_postMutex);
    return g_openDone;
}

// Counts only events that RunUntil has not yet taken.
int PlaybackTest::GraphEventsPosted() const {
    std::lock_guard<std::mutex> lock(g_postMutex);
    return g_graphEvents;
}
