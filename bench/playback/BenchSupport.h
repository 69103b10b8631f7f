#pragma once
// What the playback benchmarks share: a frame without windows, the playbin anchor and the
// clock and median of their figures.

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "playback/LavPlayer.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline HWND const kOwner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10));
inline HWND const kVideo = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x20));

/// A player frame with a fixed 640x360 video area and no window behind it.
class CBenchFrame : public CPlayerFrame {
public:
    BOOL SetVideoWindow(BOOL, BOOL, HWND& hwndVideo, HWND& hwndOwner, RECT& rc) override {
        hwndVideo = kVideo;
        hwndOwner = kOwner;
        rc = m_rc;
        return TRUE;
    }
    void StopPlayback(BOOL) override {}
    RECT m_rc{0, 0, 640, 360};  // the video window's client rectangle
};

inline double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// playbin on the uri into synchronised fake sinks (the video sink handing its buffers over
/// when asked), set to PLAYING; TRUE once it got there within 10 s. Stop it with StopPlaybin.
inline bool StartPlaybin(const std::string& uri, bool bHandoffs, GstElement*& pb) {
    pb = gst_element_factory_make("playbin", nullptr);
    GstElement* vs = gst_element_factory_make("fakesink", nullptr);
    GstElement* as = gst_element_factory_make("fakesink", nullptr);
    g_object_set(vs, "sync", TRUE, "signal-handoffs", bHandoffs ? TRUE : FALSE, nullptr);
    g_object_set(as, "sync", TRUE, nullptr);
    g_object_set(pb, "uri", uri.c_str(), "video-sink", vs, "audio-sink", as, nullptr);
    gst_element_set_state(pb, GST_STATE_PLAYING);
    GstState state = GST_STATE_NULL;
    gst_element_get_state(pb, &state, nullptr, 10 * GST_SECOND);
    return state == GST_STATE_PLAYING;
}

inline void StopPlaybin(GstElement* pb) {
    gst_element_set_state(pb, GST_STATE_NULL);
    gst_object_unref(pb);
}

}  // namespace bench
