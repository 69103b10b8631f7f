// Start-up time of the player: PlayFileLav until the graph runs, against GStreamer's playbin
// reaching PLAYING on the same file (the anchor; goal: within 1.2 times). Both render into
// fake sinks, so only building, opening and prerolling are measured.

#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "bench/playback/BenchSupport.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "playback/LavPlayer.h"

namespace {

using bench::CBenchFrame;
using bench::Clock;
using bench::Median;
using bench::MsSince;

// Picture and sound both last about 10 s: 300 frames at 30 per second, and 470 buffers of 1024
// samples at 48 kHz.
bool MakeMedia(const std::string& path) {
    std::string desc =
        "videotestsrc num-buffers=300 ! video/x-raw,width=1280,height=720,framerate=30/1,format=I420 "
        "! x264enc speed-preset=ultrafast key-int-max=30 ! h264parse ! queue ! mp4mux name=m ! filesink location=" +
        path + " audiotestsrc num-buffers=470 ! audio/x-raw,rate=48000 ! avenc_aac ! aacparse ! queue ! m.";
    GError* err = nullptr;
    GstElement* p = gst_parse_launch(desc.c_str(), &err);
    if (!p) return false;
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    // The muxer completes the MP4 only at end of stream, so the file is usable only after that
    // message. A timeout gives null, which counts as failure.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    // An element has to be back in the NULL state before its last reference goes.
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    return ok;
}

double PlaybinMs(const std::string& uri) {
    auto t0 = Clock::now();
    GstElement* pb = nullptr;
    // The time is taken once playbin is up and before it is stopped, so creating it counts and
    // tearing it down does not. -1 marks a failed start.
    double ms = bench::StartPlaybin(uri, false, pb) ? MsSince(t0) : -1;
    bench::StopPlaybin(pb);
    return ms;
}

double PlayerMs(CLavPlayer& player, const CString& path) {
    CBenchFrame frame;
    auto t0 = Clock::now();
    BOOL ok = player.PlayFileLav(path, &frame);
    // Read before CleanPlayback, to leave the teardown out as PlaybinMs does.
    double ms = MsSince(t0);
    player.CleanPlayback();
    return ok ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    // Fewer than 3 runs, or text that is no number, become 3.
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    CKorvoApp app;
    app.m_strStartupDir = GetModuleFolder();
    // Synchronised like the sinks StartPlaybin makes, so that both sides render alike.
    CKorvoSettings::Instance().Set("video_sink", "fakesink sync=true");
    CKorvoSettings::Instance().Set("audio_sink", "fakesink sync=true");

    std::string path = "/tmp/korvo-bench-" + std::to_string(getpid()) + ".mp4";
    if (!MakeMedia(path)) {
        std::fprintf(stderr, "could not make the test file\n");
        return 1;
    }
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    CLavPlayer player;
    CString wpath(path.c_str());
    // Warm both up once: the plugin registry and the decoders' first loads.
    PlaybinMs(uri);
    PlayerMs(player, wpath);

    std::vector<double> anchor, ours;
    for (int i = 0; i < runs; ++i) {
        // The two take turns, so a change in the machine's load touches both.
        anchor.push_back(PlaybinMs(uri));
        ours.push_back(PlayerMs(player, wpath));
    }
    g_free(uri);
    std::remove(path.c_str());
    // -1.0 is stored as it is and a measured time cannot be negative, so the exact comparison
    // holds. It must precede the medians, which a -1 would pull down.
    if (std::count(anchor.begin(), anchor.end(), -1.0) || std::count(ours.begin(), ours.end(), -1.0)) {
        std::fprintf(stderr, "a run did not reach the playing state\n");
        return 1;
    }
    double a = Median(anchor), o = Median(ours);
    std::printf("720p H.264/AAC MP4, %d runs (median)\n", runs);
    std::printf("  playbin to PLAYING        %8.1f ms\n", a);
    std::printf("  PlayFileLav to running    %8.1f ms\n", o);
    std::printf("  ratio                     %8.2f (goal <= 1.20)\n", o / a);
    return 0;
}
