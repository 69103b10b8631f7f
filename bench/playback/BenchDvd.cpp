// Start-up time of a DVD: PlayDvdLav until the graph runs and until the first picture reaches
// the renderer, against GStreamer's playbin with uri=dvd:// on the same folder in the same run
// (the anchor; goal: within 1.2 times). Both render into fake sinks.

#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/playback/BenchSupport.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Program.h"
#include "platform/core/Settings.h"
#include "playback/LavPlayer.h"

namespace {

using bench::CBenchFrame;
using bench::Clock;
using bench::Median;
using bench::MsSince;

// The first picture: every video fake sink here hands its buffers over (signal-handoffs);
// an emission hook notes when the first one arrives after the clock started.
std::atomic<bool> g_waiting{false};
std::atomic<long long> g_firstPictureNs{0};

gboolean OnHandoff(GSignalInvocationHint*, guint, const GValue*, gpointer) {
    if (g_waiting.exchange(false))
        g_firstPictureNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return TRUE;
}

double FirstPictureMs(Clock::time_point t0) {
    const auto first = Clock::time_point(std::chrono::nanoseconds(g_firstPictureNs.load()));
    return std::chrono::duration<double, std::milli>(first - t0).count();
}

bool WaitForPicture(int ms) {
    for (int i = 0; i < ms && g_waiting; ++i) g_usleep(1000);
    return !g_waiting;
}

struct Times {
    double running = -1, picture = -1;
};

Times Playbin(const std::string& uri) {
    Times t;
    g_waiting = true;
    auto t0 = Clock::now();
    GstElement* pb = nullptr;
    if (bench::StartPlaybin(uri, true, pb)) t.running = MsSince(t0);
    if (WaitForPicture(5000)) t.picture = FirstPictureMs(t0);
    bench::StopPlaybin(pb);
    return t;
}

Times Player(CLavPlayer& player, const CString& folder) {
    Times t;
    CBenchFrame frame;
    g_waiting = true;
    auto t0 = Clock::now();
    if (player.PlayDvdLav(folder, &frame)) {
        t.running = MsSince(t0);
        if (WaitForPicture(5000)) t.picture = FirstPictureMs(t0);
    }
    player.CleanPlayback();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
    SetProgramFolderImpl([] { return GetModuleFolder(); });
    CKorvoSettings::Instance().Set("video_sink", "fakesink sync=true signal-handoffs=true");
    CKorvoSettings::Instance().Set("audio_sink", "fakesink sync=true");
    gst_object_unref(gst_element_factory_make("fakesink", nullptr));  // registers the type
    g_signal_add_emission_hook(g_signal_lookup("handoff", g_type_from_name("GstFakeSink")), 0, &OnHandoff, nullptr,
                               nullptr);

    // The disc: the tests' DVD folder, made here.
    const std::string out = "/tmp/korvo-bench-dvd-" + std::to_string(getpid());
    const std::string make = std::string("bash '") + KORVO_MAKE_DISCS + "' '" + out + "' > /dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "could not make the test DVD\n");
        return 1;
    }
    const std::string folder = out + "/DVD";
    const std::string uri = "dvd://" + folder;
    CLavPlayer player;
    CMessageBoxRecorder quiet;  // a failure shows up as a run that did not start
    const CString videoTs = CString::FromUtf8(folder + "/VIDEO_TS/");
    Playbin(uri);  // warm both up once: the plugin registry and the decoders' first loads
    Player(player, videoTs);

    std::vector<double> aRun, aPic, oRun, oPic;
    for (int i = 0; i < runs; ++i) {
        const Times a = Playbin(uri), o = Player(player, videoTs);
        if (a.running < 0 || a.picture < 0 || o.running < 0 || o.picture < 0) {
            std::fprintf(stderr, "a run did not reach the playing state or its first picture\n");
            return 1;
        }
        aRun.push_back(a.running);
        aPic.push_back(a.picture);
        oRun.push_back(o.running);
        oPic.push_back(o.picture);
    }
    std::system(("rm -rf '" + out + "'").c_str());
    std::printf("DVD folder (MPEG-2/AC-3, two titles), %d runs (median)\n", runs);
    std::printf("  playbin dvd:// to PLAYING       %8.1f ms\n", Median(aRun));
    std::printf("  PlayDvdLav to running           %8.1f ms   ratio %.2f (goal <= 1.20)\n", Median(oRun),
                Median(oRun) / Median(aRun));
    std::printf("  playbin to first picture        %8.1f ms\n", Median(aPic));
    std::printf("  PlayDvdLav to first picture     %8.1f ms   ratio %.2f (goal <= 1.20)\n", Median(oPic),
                Median(oPic) / Median(aPic));
    return 0;
}
