// Resident memory of the player over repeated video plays: a generated clip plays into an X
// window of ours and is stopped, 50 times (argument 1 changes it), with the default video
// sink or the one named by argument 2. Goal: flat within 20 MB after the first play.
// Needs a display (Xvfb will do): xvfb-run -a build/bin/bench_video_memory
// With --play FILE SECONDS [SINK [WxH]] it plays one file that long into a window of that size
// (default 640x360; an empty SINK is the default sink), for playback_cost.py.

#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/KorvoApp.h"
#include "bench/playback/BenchSupport.h"
#include "platform/core/Message.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "playback/LavPlayer.h"

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>

namespace {

using bench::CBenchFrame;
using bench::kVideo;
Window g_window = 0;
int g_width = 640, g_height = 360;

std::uintptr_t NativeId(HWND hWnd) { return hWnd == kVideo ? g_window : 0; }

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// In a process of its own: the encoder's heaps must not count as the player's.
bool MakeClip(const std::string& path) {
    std::string cmd =
        "timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=150 ! "
        "video/x-raw,width=1280,height=720,framerate=30/1 ! x264enc speed-preset=ultrafast key-int-max=30 ! "
        "h264parse ! queue ! mp4mux name=m ! filesink location=" +
        path + " audiotestsrc num-buffers=240 ! audio/x-raw,rate=48000 ! avenc_aac ! aacparse ! queue ! m.";
    return std::system(cmd.c_str()) == 0;
}

/// Plays until half a second of the clip has been shown.
bool PlayOnce(CLavPlayer& player, const CString& path, Display* display) {
    CBenchFrame frame;
    if (!player.PlayFileLav(path, &frame)) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    LONGLONG pos = 0;
    while (std::chrono::steady_clock::now() < until) {
        PumpGraphMessages();
        while (XPending(display)) {
            XEvent ev;
            XNextEvent(display, &ev);
        }
        if (player.m_pSeeking && SUCCEEDED(player.m_pSeeking->GetCurrentPosition(&pos)) && pos > 5000000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    player.CleanPlayback();
    return pos > 5000000;
}

}  // namespace

/// --play FILE SECONDS: plays FILE into the window for that long, for playback_cost.py.
int PlayFor(CLavPlayer& player, Display* display, const char* file, int seconds) {
    CBenchFrame frame;
    frame.m_rc = RECT{0, 0, g_width, g_height};
    if (!player.PlayFileLav(CString(file), &frame)) return 1;
    std::printf("playing\n");
    std::fflush(stdout);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until && player.m_nState == PS_RUNNING) {
        PumpGraphMessages();
        while (XPending(display)) {
            XEvent ev;
            XNextEvent(display, &ev);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    player.CleanPlayback();
    return 0;
}

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const bool playMode = argc > 3 && std::string(argv[1]) == "--play";
    int plays = argc > 1 && !playMode ? std::max(2, std::atoi(argv[1])) : 50;
    if (playMode && argc > 5 && std::sscanf(argv[5], "%dx%d", &g_width, &g_height) != 2) {
        std::fprintf(stderr, "window size: WIDTHxHEIGHT\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display (run it under xvfb-run)\n");
        return 1;
    }
    g_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, g_width, g_height, 0, 0, 0);
    XMapWindow(display, g_window);
    XSync(display, False);
    SetNativeWindowIdImpl(&NativeId);

    CKorvoApp app;
    app.m_strStartupDir = GetModuleFolder();
    if (argc > (playMode ? 4 : 2) && *argv[playMode ? 4 : 2])
        CKorvoSettings::Instance().Set("video_sink", CString(argv[playMode ? 4 : 2]));
    CKorvoSettings::Instance().Set("audio_sink", "fakesink sync=true");
    if (playMode) {
        CLavPlayer player;
        return PlayFor(player, display, argv[2], std::atoi(argv[3]));
    }

    std::string path = "/tmp/korvo-bench-memory-" + std::to_string(getpid()) + ".mp4";
    if (!MakeClip(path)) {
        std::fprintf(stderr, "could not make the test clip\n");
        return 1;
    }
    CLavPlayer player;
    CString clip(path.c_str());
    long before = ResidentKb(), first = 0, last = 0, peak = 0;
    for (int i = 1; i <= plays; ++i) {
        if (!PlayOnce(player, clip, display)) {
            std::fprintf(stderr, "play %d did not show the clip\n", i);
            std::remove(path.c_str());
            return 1;
        }
        last = ResidentKb();
        if (i == 1) first = last;
        peak = std::max(peak, last);
        if (i == 1 || i % 10 == 0) std::printf("  after play %3d: %7.1f MB resident\n", i, last / 1024.0);
    }
    std::remove(path.c_str());
    std::string sink = CKorvoSettings::Instance().Get(kVideoSinkKey).ToUtf8();
    std::printf("video sink: %s, %d plays of a 720p H.264/AAC clip\n", sink.c_str(), plays);
    std::printf("  before the first play     %7.1f MB\n", before / 1024.0);
    std::printf("  after the first play      %7.1f MB\n", first / 1024.0);
    std::printf("  after the last play       %7.1f MB\n", last / 1024.0);
    std::printf("  growth after the first    %7.1f MB (goal <= 20)\n", (peak - first) / 1024.0);
    XDestroyWindow(display, g_window);
    XCloseDisplay(display);
    return 0;
}
