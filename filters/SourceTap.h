#pragma once
// Recording for a splitter that opens its own URL: watches the bytes on the source's first
// output (before any splitting), keeps track of ICY metadata blocks, and saves the audio into a
// file on request.

#include <atomic>
#include <mutex>
#include <string>

#include "platform/dshow/GstFilter.h"
#include "platform/dshow/StreamRecorder.h"

class CSourceTap {
public:
    CSourceTap() = default;
    ~CSourceTap();
    CSourceTap(const CSourceTap&) = delete;
    CSourceTap& operator=(const CSourceTap&) = delete;

    /// Where a write failure is told (as an element message on its bus); borrowed.
    void SetMessageSource(GstElement* element);
    /// A new output of the source (any thread): its first one is watched from now on.
    void OnSourcePad(GstPad* pad);
    /// The caps of the audio stream the splitter found (tells MP3 from AAC inside ICY).
    void SetAudioCaps(const std::string& caps);

    // IKorvoRecorder
    HRESULT GetRecordingType(char* buffer, ULONG cb);
    HRESULT StartRecording(const char* path, BOOL bCreateNew, int* pError);
    HRESULT StopRecording(int* pError);
    HRESULT GetRecordingStatus(LONGLONG* pBytes, BOOL* pActive);

private:
    static GstPadProbeReturn OnData(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    CStreamRecorder::Format FormatOfStream(std::string* pExtension);

    std::mutex m_mutex;  // guards the pad, its probe and the caps (streaming threads)
    GstRef<GstPad> m_pad;
    gulong m_probe = 0;
    std::string m_audioCaps;
    std::atomic<int> m_icyInterval{0};  // streaming threads
    CStreamRecorder m_recorder;
};
