/*
 * Watches the bytes leaving a source's first output and passes them to a recorder, which can save
 * them while playback goes on. A pad probe delivers buffers and events on the streaming thread;
 * caps events supply the spacing of the ICY metadata blocks, and stream starts and flushes restart
 * the count. Recording can start only once the pad has caps and the splitter has reported its
 * audio caps, because the two together decide the file format. The mutex guards the pad, the probe
 * id and the audio caps; the ICY interval is atomic and the probe callback takes no lock.
 */
#include "filters/SourceTap.h"

#include <cstring>

CSourceTap::~CSourceTap() {
    m_recorder.Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The probe carries a bare pointer to this object, so it has to come off the pad before the
    // members go away.
    if (m_pad && m_probe) gst_pad_remove_probe(m_pad.get(), m_probe);
}

void CSourceTap::SetMessageSource(GstElement* element) {
    // The callback keeps the plain element pointer and takes no reference, so the element must
    // outlive any recording that can still fail. The posted message takes over the structure, and
    // posting takes over the message.
    m_recorder.SetFailureCallback([element](int err) {
        GstStructure* s = gst_structure_new(kKorvoRecordingFailedMessage, "errno", G_TYPE_INT, err, nullptr);
        gst_element_post_message(element, gst_message_new_element(GST_OBJECT(element), s));
    });
}

void CSourceTap::OnSourcePad(GstPad* pad) {
    // One stream is saved: the source's first output (a source opened again starts over).
    if (g_strcmp0(GST_PAD_NAME(pad), "src_0") != 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // When a source is opened again it brings a new "src_0". The old pad's probe goes first,
    // otherwise both pads would feed the same recorder.
    if (m_pad && m_probe) gst_pad_remove_probe(m_pad.get(), m_probe);
    m_pad = GstRef<GstPad>::Ref(pad);
    // Flush events are not part of the downstream event mask and must be asked for by name. The
    // push flag limits the probe to pushed data, which arrives in stream order; pulled blocks
    // could come from any offset and would upset the metadata count.
    m_probe =
        gst_pad_add_probe(pad,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_PUSH),
                          &CSourceTap::OnData, this, nullptr);
}

void CSourceTap::SetAudioCaps(const std::string& caps) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audioCaps = caps;
}

GstPadProbeReturn CSourceTap::OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<CSourceTap*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstMapInfo map;
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            self->m_recorder.Feed(map.data, map.size);
            gst_buffer_unmap(buffer, &map);
        }
    } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0, n = gst_buffer_list_length(list); i < n; ++i) {
            GstMapInfo map;
            GstBuffer* buffer = gst_buffer_list_get(list, i);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                self->m_recorder.Feed(map.data, map.size);
                gst_buffer_unmap(buffer, &map);
            }
        }
    } else if (GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info)) {
        // The metadata blocks are counted from the stream's first byte: a new stream or a
        // flush starts the count again.
        switch (GST_EVENT_TYPE(ev)) {
            case GST_EVENT_STREAM_START:
            // Stream-start comes ahead of the caps, so this reset uses the last known interval; a
            // different one in the caps that follow resets the recorder again.
            case GST_EVENT_FLUSH_STOP: self->m_recorder.Reset(static_cast<std::size_t>(self->m_icyInterval)); break;
            case GST_EVENT_CAPS: {
                GstCaps* caps = nullptr;
                gst_event_parse_caps(ev, &caps);
                // Zero stands for no metadata blocks. It holds for caps other than ICY, for ICY
                // caps without the field and for negative values.
                int interval = 0;
                if (caps && gst_caps_get_size(caps) > 0) {
                    const GstStructure* s = gst_caps_get_structure(caps, 0);
                    if (gst_structure_has_name(s, "application/x-icy") &&
                        !gst_structure_get_int(s, "metadata-interval", &interval))
                        interval = 0;
                }
                if (interval < 0) interval = 0;
                // Caps that repeat the same interval must not reset the recorder, because the
                // count would lose its place between two metadata blocks.
                if (interval != self->m_icyInterval) {
                    self->m_icyInterval = interval;
                    self->m_recorder.Reset(static_cast<std::size_t>(interval));
                }
                break;
            }
            default: break;
        }
    }
    return GST_PAD_PROBE_OK;
}

// Decides from two sets of caps: the source's tell whether the bytes are a bare stream, the
// splitter's tell which codec is inside. Both are picked up under the lock and parsed after it is
// released. On None the extension is left untouched.
CStreamRecorder::Format CSourceTap::FormatOfStream(std::string* pExtension) {
    std::string audio;
    GstRef<GstCaps> source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        audio = m_audioCaps;
        if (m_pad) source = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(m_pad.get()));
    }
    if (!source || gst_caps_get_size(source.get()) == 0 || audio.empty()) return CStreamRecorder::Format::None;
    // Only a bare audio stream can be saved from any point on; a container needs its start.
    const char* name = gst_structure_get_name(gst_caps_get_structure(source.get(), 0));
    if (g_strcmp0(name, "application/x-icy") != 0 && g_strcmp0(name, "audio/mpeg") != 0 &&
        g_strcmp0(name, "application/x-id3") != 0)
        return CStreamRecorder::Format::None;
    auto caps = GstRef<GstCaps>::Adopt(gst_caps_from_string(audio.c_str()));
    if (!caps || gst_caps_get_size(caps.get()) == 0) return CStreamRecorder::Format::None;
    const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
    int version = 0, layer = 0;
    if (!gst_structure_has_name(s, "audio/mpeg") || !gst_structure_get_int(s, "mpegversion", &version))
        return CStreamRecorder::Format::None;
    if (version == 1) {
        // A missing layer counts as 3. The layer changes only the extension: layer 2 gives "mp2",
        // yet the format is still Mp3.
        if (!gst_structure_get_int(s, "layer", &layer)) layer = 3;
        if (pExtension) *pExtension = layer == 3 ? "mp3" : layer == 2 ? "mp2" : "mp1";
        return CStreamRecorder::Format::Mp3;
    }
    // AAC qualifies only with ADTS framing, where each frame has its own header; raw AAC frames in
    // a file would lack the setup data a player needs.
    if ((version == 2 || version == 4) && g_strcmp0(gst_structure_get_string(s, "stream-format"), "adts") == 0) {
        if (pExtension) *pExtension = "aac";
        return CStreamRecorder::Format::Aac;
    }
    return CStreamRecorder::Format::None;
}

HRESULT CSourceTap::GetRecordingType(char* buffer, ULONG cb) {
    if (!buffer || cb == 0) return E_POINTER;
    std::string extension;
    FormatOfStream(&extension);
    // The terminator needs room too: "mp3" fits in 4 bytes and fails with 3. If the stream cannot
    // be recorded, the buffer receives an empty string and the result is S_FALSE.
    if (extension.size() + 1 > cb) return E_OUTOFMEMORY;
    std::memcpy(buffer, extension.c_str(), extension.size() + 1);
    return extension.empty() ? S_FALSE : S_OK;
}

HRESULT CSourceTap::StartRecording(const char* path, BOOL bCreateNew, int* pError) {
    if (!path || !pError) return E_POINTER;
    *pError = 0;
    const CStreamRecorder::Format format = FormatOfStream(nullptr);
    // The error number stays 0 here, so a caller can tell an unsuitable stream (E_UNEXPECTED) from
    // a file that could not be started (E_FAIL with the number set).
    if (format == CStreamRecorder::Format::None) return E_UNEXPECTED;
    *pError = m_recorder.Start(path, format, bCreateNew != FALSE);
    return *pError == 0 ? S_OK : E_FAIL;
}

HRESULT CSourceTap::StopRecording(int* pError) {
    // An error from closing the recording is reported through pError alone; the result is still
    // S_OK.
    if (!pError) return E_POINTER;
    *pError = m_recorder.Stop();
    return S_OK;
}

HRESULT CSourceTap::GetRecordingStatus(LONGLONG* pBytes, BOOL* pActive) {
    if (!pBytes || !pActive) return E_POINTER;
    *pBytes = static_cast<LONGLONG>(m_recorder.BytesWritten());
    *pActive = m_recorder.IsRecording() ? TRUE : FALSE;
    return S_OK;
}
