#pragma once
// The Filter Graph Manager on a GstPipeline. Created through CoCreateInstance(CLSID_FilterGraph).
// Bus messages are read on the thread that created the graph (a watch on its GLib main
// context, which the window layer runs) and become IMediaEventEx events; each new event is
// posted to the notify window.

#include "platform/dshow/DShow.h"

/// Settings keys naming the renderers (a gst-launch description, e.g. "fakesink sync=false").
constexpr const char* kVideoSinkKey = "video_sink";
constexpr const char* kAudioSinkKey = "audio_sink";
/// Settings key: the longest opening a file or stream may take, in seconds.
constexpr const char* kProbeTimeoutKey = "probe_timeout";

/// Graph event of our own: the title tag of what plays changed (a radio stream's ICY title).
/// The graph keeps the text; IKorvoStreamTitle gives it.
constexpr LONG EC_KORVO_STREAM_TITLE = 0x8001;
/// Graph event of our own: a network stream fills its buffer; param1 is the percent (100:
/// full). Below 100 the graph waits paused and runs on by itself at 100.
constexpr LONG EC_KORVO_BUFFERING = 0x8002;
/// Graph event of our own: saving the stream into a file failed; param1 is the errno. The
/// source has stopped taking bytes; StopRecording closes the file.
constexpr LONG EC_KORVO_RECORDING = 0x8003;

constexpr IID IID_IKorvoStreamTitle = {0x6B6F7276, 0x0005, 0x4753, {0x54, 0x54, 0x69, 0x74, 0x6C, 0x65, 0x00, 0x31}};
struct IKorvoStreamTitle : IUnknown {
    /// The latest title, NUL-terminated, allocated with CoTaskMemAlloc; S_FALSE and an empty
    /// text when the media has told none.
    virtual HRESULT GetStreamTitle(OLECHAR** ppTitle) = 0;

protected:
    ~IKorvoStreamTitle() = default;
};

constexpr IID IID_IKorvoGraphStatus = {0x6B6F7276, 0x0007, 0x4753, {0x54, 0x53, 0x74, 0x61, 0x74, 0x75, 0x73, 0x31}};
/// What went wrong in the graph, in GStreamer's words. Texts are NUL-terminated and allocated
/// with CoTaskMemAlloc; S_FALSE and an empty text when there is nothing to tell.
struct IKorvoGraphStatus : IUnknown {
    /// The first error an element of the graph reported (an EC_ERRORABORT's text).
    virtual HRESULT GetErrorText(OLECHAR** ppText) = 0;
    /// Why a renderer could not open its device (bVideo: the picture's, else the sound's); the
    /// graph then plays that stream into nothing, so the other one and the clock go on.
    virtual HRESULT GetMissingOutput(BOOL bVideo, OLECHAR** ppText) = 0;

protected:
    ~IKorvoGraphStatus() = default;
};

/// Creates a graph manager; what CoCreateInstance(CLSID_FilterGraph) calls.
HRESULT CreateFilterGraph(REFIID riid, void** ppv);

/// Runs the calling thread's GLib main context once without blocking: lets graph events
/// arrive where no window layer runs the loop (tools, tests). True when something ran.
bool PumpGraphMessages();
