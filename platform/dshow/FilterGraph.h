#pragma once
// The Filter Graph Manager on a GstPipeline. Created through CoCreateInstance(CLSID_FilterGraph).
// Bus messages are read on the thread that created the graph (a watch on its GLib main
// context, which the window layer runs) and become IMediaEventEx events; each new event is
// posted to the notify window.

#include "platform/dshow/DShow.h"

/// Settings keys naming the renderers (a gst-launch description, e.g. "fakesink sync=false").
constexpr const char* kVideoSinkKey = "video_sink";
constexpr const char* kAudioSinkKey = "audio_sink";

/// Creates a graph manager; what CoCreateInstance(CLSID_FilterGraph) calls.
HRESULT CreateFilterGraph(REFIID riid, void** ppv);

/// Runs the calling thread's GLib main context once without blocking: lets graph events
/// arrive where no window layer runs the loop (tools, tests). True when something ran.
bool PumpGraphMessages();
