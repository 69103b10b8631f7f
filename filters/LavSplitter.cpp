// LAVSplitter_1.ax: LAV Splitter Source opens a file or URL (file, http(s), rtsp, HLS), learns
// its streams at once and offers one output pin per stream kind; the pins carry the demuxed,
// parsed streams of the first video and the first audio stream, and (beside a picture) the
// subtitle stream chosen through IAMStreamSelect. LAV Splitter does the same for the byte
// stream of a source filter connected to its input.

#include <glib/gstdio.h>
#include <gst/pbutils/pbutils.h>
#include <gst/tag/tag.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "filters/FilterIds.h"
#include "filters/SourceTap.h"
#include "platform/core/DebugLog.h"
#include "platform/dshow/AudioTracks.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/LavSettings.h"
#include "platform/dshow/Subtitles.h"

namespace {

enum class StreamKind { Video, Audio, Subtitle, Other };

StreamKind KindOfCaps(const GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return StreamKind::Other;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (g_str_has_prefix(name, "video/")) return StreamKind::Video;
    if (g_str_has_prefix(name, "audio/")) return StreamKind::Audio;
    // The subtitle kinds the video decoder can draw: text, SSA/ASS, DVD and Blu-ray pictures.
    for (const char* drawn :
         {"text/x-raw", "application/x-ass", "application/x-ssa", "subpicture/x-dvd", "subpicture/x-pgs"})
        if (g_strcmp0(name, drawn) == 0) return StreamKind::Subtitle;
    return StreamKind::Other;
}

/// A subtitle stream's title and language as a file names them: "Dialogue (English)",
/// "French", or empty.
std::string SubtitleName(const GstTagList* tags) {
    if (!tags || gst_tag_list_get_scope(tags) != GST_TAG_SCOPE_STREAM) return {};
    GPtr<gchar> title, code;
    gst_tag_list_get_string(tags, GST_TAG_TITLE, Out(title));
    gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, Out(code));
    std::string language;
    if (code && *code.get()) {
        const gchar* known = gst_tag_get_language_name(code.get());
        language = known ? known : code.get();
    }
    std::string name = title && g_utf8_validate(title.get(), -1, nullptr) ? title.get() : "";
    if (language.empty()) return name;
    return name.empty() ? language : name + " (" + language + ")";
}

// A subtitle file beside the media is read whole by its parser: more is no subtitle file.
constexpr long kMaxSubtitleFileBytes = 16L * 1024 * 1024;

std::string CapsText(GstCaps* caps) { return caps ? TakeString(gst_caps_to_string(caps)) : std::string(); }

/// A URL keeps its text (the scheme in lower case); anything else is a local path.
std::string UriOf(const std::string& name) {
    std::size_t colon = name.find("://");
    if (name[0] != '/' && colon != std::string::npos && colon > 1) {
        std::string scheme = name.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
        return scheme + name.substr(colon);
    }
    return TakeString(gst_filename_to_uri(name.c_str(), nullptr));
}

/// What both splitters share: learning the streams, one output pin per stream kind, and
/// routing the splitter's streams to those pins.
class CLavSplitterCore
    : public CWithInterfaces<CGstFilter, ILAVFSettings, IKorvoGstSource, IKorvoGstProbe, IKorvoRecorder,
                             IAMStreamSelect, IKorvoExternalSubtitles, IKorvoAudioTracks> {
public:
    CLavSplitterCore(const CLSID& clsid, const char* name) : CWithInterfaces(clsid, name) {
        m_tap.SetMessageSource(m_bin.get());
    }

    // ILAVFSettings
    HRESULT SetRuntimeConfig(BOOL b) override {
        m_runtimeConfig = b;
        return S_OK;
    }
    BOOL GetRuntimeConfig() override { return m_runtimeConfig; }

    // IKorvoGstSource
    HRESULT GetStreamInfo(LONGLONG* pDuration, BOOL* pSeekable, BOOL* pLive) override {
        if (!pDuration || !pSeekable || !pLive) return E_POINTER;
        if (!m_loaded) return E_FAIL;
        *pDuration = m_duration;
        *pSeekable = m_seekable;
        *pLive = m_live;
        return S_OK;
    }

    // IKorvoGstProbe
    HRESULT SetProbeTimeout(ULONG ms) override {
        if (ms == 0) return E_INVALIDARG;
        m_probeTimeoutMs = ms;
        return S_OK;
    }
    HRESULT CancelProbe() override {
        {
            std::lock_guard<std::mutex> lock(m_probe.mutex);
            m_probe.cancelled = true;
        }
        m_probe.changed.notify_all();
        return S_OK;
    }
    HRESULT GetProbeError(char* buffer, ULONG cb) override {
        if (!buffer || cb == 0) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_probe.mutex);
        g_strlcpy(buffer, m_probe.error.c_str(), cb);
        return m_probe.error.empty() ? S_FALSE : S_OK;
    }

    // IKorvoRecorder: the source's bytes as received, from its first output.
    HRESULT GetRecordingType(char* buffer, ULONG cb) override { return m_tap.GetRecordingType(buffer, cb); }
    HRESULT StartRecording(const char* path, BOOL bCreateNew, int* pError) override {
        return m_tap.StartRecording(path, bCreateNew, pError);
    }
    HRESULT StopRecording(int* pError) override { return m_tap.StopRecording(pError); }
    HRESULT GetRecordingStatus(LONGLONG* pBytes, BOOL* pActive) override {
        return m_tap.GetRecordingStatus(pBytes, pActive);
    }

    // IAMStreamSelect: the subtitle streams (group kSubtitleStreamGroup), the file's own in
    // their order, then a subtitle file beside it. Picture and sound are the first of each.
    HRESULT Count(DWORD* pcStreams) override {
        if (!pcStreams) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        *pcStreams = static_cast<DWORD>(m_subtitles.size());
        return S_OK;
    }
    HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, OLECHAR** ppszName,
                 IUnknown** ppObject, IUnknown** ppUnk) override {
        std::string caps, name;
        bool enabled = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= m_subtitles.size()) return E_INVALIDARG;
            const SubtitleStream& st = m_subtitles[static_cast<std::size_t>(lIndex)];
            caps = st.caps;
            name = st.file.empty() ? st.name : st.file;
            enabled = lIndex == m_subtitleActive;
        }
        if (ppmt) {
            AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Subtitle, caps);
            *ppmt = CreateMediaType(&mt);
            FreeMediaType(mt);
        }
        if (pdwFlags) *pdwFlags = enabled ? AMSTREAMSELECTINFO_ENABLED : 0;
        if (plcid) *plcid = 0;
        if (pdwGroup) *pdwGroup = kSubtitleStreamGroup;
        if (ppszName) {
            std::u16string text = OleOfUtf8(name);
            auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
            std::copy(text.begin(), text.end(), p);
            p[text.size()] = 0;
            *ppszName = p;
        }
        if (ppObject) *ppObject = nullptr;
        if (ppUnk) *ppUnk = nullptr;
        return S_OK;
    }
    HRESULT Enable(LONG lIndex, DWORD dwFlags) override {
        GstRef<GstPad> pad;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= m_subtitles.size()) return E_INVALIDARG;
            if (dwFlags & AMSTREAMSELECTENABLE_ENABLEALL) return E_NOTIMPL;  // one subtitle at a time
            // Off: the stream goes on reaching the decoder, which hides it.
            if (!(dwFlags & AMSTREAMSELECTENABLE_ENABLE)) {
                if (m_subtitleActive == lIndex) m_subtitleActive = -1;
                return S_OK;
            }
            m_subtitleActive = lIndex;
            pad = m_subtitles[static_cast<std::size_t>(lIndex)].selectorPad;
        }
        if (m_selector && pad) g_object_set(m_selector, "active-pad", pad.get(), nullptr);
        return S_OK;
    }

    // IKorvoAudioTracks: every sound stream of a file with several passes a selector in front
    // of the audio pin; the one chosen goes on.
    HRESULT GetAudioTrackCount(LONG* pnCount) override {
        if (!pnCount) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        *pnCount = static_cast<LONG>(m_audioTracks.size());
        return S_OK;
    }
    HRESULT GetAudioTrackName(LONG nTrack, char* buffer, ULONG cb) override {
        if (!buffer || cb == 0) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (nTrack < 0 || static_cast<std::size_t>(nTrack) >= m_audioTracks.size()) return E_INVALIDARG;
        const AudioTrack& track = m_audioTracks[static_cast<std::size_t>(nTrack)];
        const std::string name = track.language.empty() ? track.codec
                                 : track.codec.empty()  ? track.language
                                                        : track.language + ", " + track.codec;
        g_strlcpy(buffer, name.c_str(), cb);
        return S_OK;
    }
    HRESULT GetActiveAudioTrack(LONG* pnTrack) override {
        if (!pnTrack) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        *pnTrack = m_audioActive;
        return m_audioTracks.empty() ? S_FALSE : S_OK;
    }
    HRESULT SetActiveAudioTrack(LONG nTrack) override {
        GstRef<GstPad> pad;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (nTrack < 0 || static_cast<std::size_t>(nTrack) >= m_audioTracks.size()) return E_INVALIDARG;
            // the one decoder behind the selector takes the first track's kind of sound only
            if (m_audioTracks[static_cast<std::size_t>(nTrack)].codec != m_audioTracks[0].codec)
                return VFW_E_TYPE_NOT_ACCEPTED;
            pad = m_audioTracks[static_cast<std::size_t>(nTrack)].selectorPad;
            m_audioActive = nTrack;
        }
        if (m_audioSelector && pad) g_object_set(m_audioSelector, "active-pad", pad.get(), nullptr);
        return S_OK;
    }

    // IKorvoExternalSubtitles
    HRESULT AddSubtitleFile(LPCOLESTR pszFileName) override {
        if (!pszFileName) return E_POINTER;
        if (!m_loaded || !m_videoSink) return E_UNEXPECTED;
        const std::string path = Utf8OfOle(pszFileName);
        if (path.empty()) return E_INVALIDARG;
        if (!LooksLikeSubtitleFile(path)) return VFW_E_UNKNOWN_FILE_TYPE;
        auto srcRef = GstRef<GstElement>::Sink(gst_element_factory_make("filesrc", nullptr));
        auto parseRef = GstRef<GstElement>::Sink(gst_element_factory_make("subparse", nullptr));
        if (!srcRef || !parseRef) return VFW_E_UNKNOWN_FILE_TYPE;
        GstElement* src = srcRef.get();  // the bin keeps them alive from here on
        GstElement* parse = parseRef.get();
        g_object_set(src, "location", path.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(m_bin.get()), src, parse, nullptr);
        gst_element_link(src, parse);
        GstPad* selectorPad = AddSubtitleStream("text/x-raw", TakeString(g_path_get_basename(path.c_str())));
        auto parseSrc = GstRef<GstPad>::Adopt(gst_element_get_static_pad(parse, "src"));
        gst_pad_link(parseSrc.get(), selectorPad);
        GstState state = GST_STATE_NULL;
        gst_element_get_state(m_bin.get(), &state, nullptr, 0);
        for (GstElement* e : {parse, src}) gst_element_set_state(e, state);
        return S_OK;
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_ILAVFSettings)
            *ppv = static_cast<ILAVFSettings*>(this);
        else if (riid == IID_IKorvoGstSource)
            *ppv = static_cast<IKorvoGstSource*>(this);
        else if (riid == IID_IKorvoGstProbe)
            *ppv = static_cast<IKorvoGstProbe*>(this);
        else if (riid == IID_IKorvoRecorder)
            *ppv = static_cast<IKorvoRecorder*>(this);
        else if (riid == IID_IAMStreamSelect)
            *ppv = static_cast<IAMStreamSelect*>(this);
        else if (riid == IID_IKorvoExternalSubtitles)
            *ppv = static_cast<IKorvoExternalSubtitles*>(this);
        else if (riid == IID_IKorvoAudioTracks)
            *ppv = static_cast<IKorvoAudioTracks*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ~CLavSplitterCore() override { ReleaseHeldStreams(); }

    // Learning the streams: the source and its splitters run in a pipeline of their own, each
    // splitter output held at its first buffer, until every stream has shown its caps. The
    // waiting thread sleeps until the streaming threads or the bus tell it something.
    struct ProbeState {
        std::mutex mutex;
        std::condition_variable changed;
        GstElement* container = nullptr;                      // where the splitters go
        std::vector<std::pair<GstRef<GstPad>, gulong>> pads;  // held splitter outputs
        int parsers = 0;
        int parsersDone = 0;  // splitters that said no more pads will come
        // Streams announced in stream collections: by the splitters, and by adaptive demuxers
        // (HLS) whose streams reach the splitters one by one.
        std::set<std::string> parsedStreams;  // ids
        guint announcedStreams = 0;
        bool announced = false;
        bool failed = false;
        std::string error;  // the first error's text, or why the opening gave up
        bool cancelled = false;
        bool probing = false;
        bool hold = false;  // keep the outputs for playing, else drop what they give
        gint64 lastChange = 0;
    };

    void Touch(ProbeState& st) {
        st.lastChange = g_get_monotonic_time();
        st.changed.notify_all();
    }

    // The first buffer waits here until the probe is removed; its caps went before it.
    static GstPadProbeReturn OnFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }

    static GstPadProbeReturn OnProbeCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
        auto* self = static_cast<CLavSplitterCore*>(data);
        std::lock_guard<std::mutex> lock(self->m_probe.mutex);
        self->Touch(self->m_probe);
        return GST_PAD_PROBE_REMOVE;
    }

    static void OnParsedPad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterCore*>(data);
        GstElement* container = nullptr;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(self->m_probe.mutex);
            if (self->m_probe.probing) container = self->m_probe.container;
            hold = self->m_probe.hold;
        }
        if (container && !hold) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnProbeCaps, self, nullptr);
            DropIntoFakeSink(container, pad);
            std::lock_guard<std::mutex> lock(self->m_probe.mutex);
            self->m_probe.pads.emplace_back(GstRef<GstPad>::Ref(pad), 0);
            self->Touch(self->m_probe);
            return;
        }
        if (container) {
            // A queue takes the stream's first data, so that a demuxer that feeds several
            // streams from one thread goes on to announce the others; its output is held.
            GstElement* queue = gst_element_factory_make("queue", nullptr);
            auto queueSrc = GstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "src"));
            gulong id =
                gst_pad_add_probe(queueSrc.get(),
                                  static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER |
                                                               GST_PAD_PROBE_TYPE_BUFFER_LIST),
                                  &CLavSplitterCore::OnFirstBuffer, self, nullptr);
            gst_pad_add_probe(queueSrc.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnProbeCaps, self,
                              nullptr);
            {
                std::lock_guard<std::mutex> lock(self->m_probe.mutex);
                self->m_probe.pads.emplace_back(queueSrc, id);
                self->Touch(self->m_probe);
            }
            // Running before it is linked: data that met it still flushing would end the stream.
            gst_bin_add(GST_BIN(container), queue);
            gst_element_sync_state_with_parent(queue);
            auto queueSink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(queue, "sink"));
            gst_pad_link(pad, queueSink.get());
            return;
        }
        if (auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad))) {
            self->Route(pad, caps.get());
            return;
        }
        // Caps not known yet: decide when they arrive.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnCapsEvent, self, nullptr);
    }

    static void OnNoMorePads(GstElement*, gpointer data) {
        auto* self = static_cast<CLavSplitterCore*>(data);
        std::lock_guard<std::mutex> lock(self->m_probe.mutex);
        ++self->m_probe.parsersDone;
        self->Touch(self->m_probe);
    }

    /// A splitter in the container for one of the source's pads.
    GstElement* AddParser(GstElement* container) {
        GstElement* parse = gst_element_factory_make("parsebin", nullptr);
        g_signal_connect(parse, "pad-added", G_CALLBACK(&CLavSplitterCore::OnParsedPad), this);
        g_signal_connect(parse, "no-more-pads", G_CALLBACK(&CLavSplitterCore::OnNoMorePads), this);
        {
            std::lock_guard<std::mutex> lock(m_probe.mutex);
            if (m_probe.probing) ++m_probe.parsers;
        }
        gst_bin_add(GST_BIN(container), parse);
        return parse;
    }

    static void OnSourcePad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterCore*>(data);
        GstElement* container = self->m_probe.container;
        if (!container) return;
        self->m_tap.OnSourcePad(pad);
        GstElement* parse = self->AddParser(container);
        gst_element_sync_state_with_parent(parse);
        auto sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(parse, "sink"));
        gst_pad_link(pad, sink.get());
    }

    static GstBusSyncReply OnProbeMessage(GstBus*, GstMessage* m, gpointer data) {
        auto* self = static_cast<CLavSplitterCore*>(data);
        ProbeState& st = self->m_probe;
        switch (GST_MESSAGE_TYPE(m)) {
            case GST_MESSAGE_ERROR: {
                GErrorPtr err;
                GPtr<gchar> debug;
                gst_message_parse_error(m, Out(err), Out(debug));
                DebugLog("opening failed in %s: %s (%s)", GST_MESSAGE_SRC_NAME(m), err ? err->message : "",
                         debug ? debug.get() : "");
                std::lock_guard<std::mutex> lock(st.mutex);
                if (!st.failed && err && err->message) st.error = err->message;
                st.failed = true;
                self->Touch(st);
                break;
            }
            case GST_MESSAGE_STREAM_COLLECTION: {
                GstRef<GstStreamCollection> collection;
                gst_message_parse_stream_collection(m, Out(collection));
                guint n = collection ? gst_stream_collection_get_size(collection.get()) : 0;
                GstElementFactory* f = GST_IS_ELEMENT(GST_MESSAGE_SRC(m))
                                           ? gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(m)))
                                           : nullptr;
                bool fromSplitter = f && g_strcmp0(GST_OBJECT_NAME(f), "parsebin") == 0;
                std::lock_guard<std::mutex> lock(st.mutex);
                if (fromSplitter) {
                    // Splitters behind an adaptive demuxer each tell its whole collection: a
                    // stream counts once, by its id.
                    for (guint i = 0; i < n; ++i) {
                        GstStream* stream = gst_stream_collection_get_stream(collection.get(), i);
                        const gchar* id = stream ? gst_stream_get_stream_id(stream) : nullptr;
                        st.parsedStreams.insert(id ? std::string(id) : "#" + std::to_string(st.parsedStreams.size()));
                    }
                } else {
                    st.announcedStreams = std::max(st.announcedStreams, n);
                }
                st.announced = true;
                self->Touch(st);
                break;
            }
            case GST_MESSAGE_EOS:
            case GST_MESSAGE_ASYNC_DONE:
            case GST_MESSAGE_DURATION_CHANGED: {
                std::lock_guard<std::mutex> lock(st.mutex);
                self->Touch(st);
                break;
            }
            default: break;
        }
        return GST_BUS_PASS;
    }

    static bool AllHaveCaps(const ProbeState& st) {
        for (auto& held : st.pads)
            if (!gst_pad_has_current_caps(held.first.get())) return false;
        return !st.pads.empty();
    }

    /// Why the streams are known, or null while they are not: every held output has its caps
    /// and either every splitter said it is complete or the streams announced are all there;
    /// patient: announcements may be missing (a quarter of a second without news).
    static const char* ProbeComplete(const ProbeState& st, bool patient) {
        if (st.parsers == 0 || !AllHaveCaps(st)) return nullptr;
        if (st.parsersDone >= st.parsers) return "all splitters complete";
        if (st.announced && st.pads.size() >= std::max<std::size_t>(st.parsedStreams.size(), st.announcedStreams))
            return "all announced";
        return patient ? "none new for a while" : nullptr;
    }

    /// Opens uri with the source and its splitters inside container (the filter's own bin, or
    /// one thrown away after), in a pipeline of its own; fills the first video and audio caps.
    /// On success the splitter outputs stay held; the caller routes them or drops them.
    bool Probe(const std::string& uri, GstElement* container, bool hold, std::string& videoCaps,
               std::string& audioCaps) {
        auto pipeline = GstRef<GstElement>::Sink(gst_pipeline_new("lav-probe"));
        GstElement* src = gst_element_factory_make("urisourcebin", "source");
        g_object_set(src, "uri", uri.c_str(), nullptr);
        g_signal_connect(src, "pad-added", G_CALLBACK(&CLavSplitterCore::OnSourcePad), this);
        gst_bin_add(GST_BIN(container), src);
        gst_bin_add(GST_BIN(pipeline.get()), container);
        {
            std::lock_guard<std::mutex> lock(m_probe.mutex);
            m_probe.container = container;
            m_probe.probing = true;
            m_probe.hold = hold;
        }
        auto bus = GstRef<GstBus>::Adopt(gst_element_get_bus(pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), &CLavSplitterCore::OnProbeMessage, this, nullptr);
        // Dropped outputs must flow (a paused sink would stop them at the first buffer).
        GstStateChangeReturn ret = gst_element_set_state(pipeline.get(), hold ? GST_STATE_PAUSED : GST_STATE_PLAYING);

        bool ok = false;
        const gint64 started = g_get_monotonic_time();
        {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(m_probeTimeoutMs));
            constexpr auto kPatience = std::chrono::milliseconds(250);
            std::unique_lock<std::mutex> lock(m_probe.mutex);
            while (ret != GST_STATE_CHANGE_FAILURE && !m_probe.failed && !m_probe.cancelled) {
                const auto now = std::chrono::steady_clock::now();
                const auto quiet = std::chrono::microseconds(g_get_monotonic_time() - m_probe.lastChange);
                if (const char* why = ProbeComplete(m_probe, quiet >= kPatience)) {
                    ok = true;
                    DebugLog("opening %s: %zu streams after %lld ms (%s)", uri.c_str(), m_probe.pads.size(),
                             static_cast<long long>((g_get_monotonic_time() - started) / 1000), why);
                    break;
                }
                if (now >= deadline) break;
                // Wake at news, at the end of the patience, or at the deadline.
                auto wake = deadline;
                if (AllHaveCaps(m_probe))
                    wake = std::min(wake, now + (kPatience - std::min(quiet, std::chrono::microseconds(kPatience))) +
                                              std::chrono::milliseconds(1));
                m_probe.changed.wait_until(lock, wake);
            }
            // Some splitters (MP3) estimate the duration only after a few frames; an endless
            // stream has none to wait for.
            // A local file's splitters read on at full speed; a held stream waits only a little.
            const auto durationDeadline =
                std::min(deadline, std::chrono::steady_clock::now() + (hold ? 2 : 8) * kPatience);
            while (ok && ret != GST_STATE_CHANGE_NO_PREROLL && (!hold || CanSeek(m_probe)) &&
                   !KnowsDuration(m_probe, pipeline.get()) && !m_probe.cancelled &&
                   m_probe.changed.wait_until(lock, durationDeadline) != std::cv_status::timeout) {}
            if (ok)
                DebugLog("opening %s: ready after %lld ms", uri.c_str(),
                         static_cast<long long>((g_get_monotonic_time() - started) / 1000));
            else
                DebugLog("opening %s: %s", uri.c_str(), m_probe.cancelled ? "cancelled" : "no streams in time");
            if (m_probe.cancelled)
                m_probe.error.clear();
            else if (!ok && m_probe.error.empty())
                m_probe.error =
                    ret == GST_STATE_CHANGE_FAILURE ? "the source did not start"
                    : m_probe.pads.empty()
                        ? "no stream arrived within " + std::to_string(m_probeTimeoutMs / 1000) + " s"
                        : "the streams' types were not known within " + std::to_string(m_probeTimeoutMs / 1000) + " s";
            m_probe.probing = false;
            if (ok) {
                for (auto& [pad, id] : m_probe.pads) {
                    auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad.get()));
                    StreamKind kind = KindOfCaps(caps.get());
                    if (kind == StreamKind::Video && videoCaps.empty()) videoCaps = CapsText(caps.get());
                    if (kind == StreamKind::Audio && audioCaps.empty()) audioCaps = CapsText(caps.get());
                    if (kind == StreamKind::Audio) ++m_probedAudio;
                    if (kind == StreamKind::Subtitle) m_probedSubtitles.push_back(CapsText(caps.get()));
                }
                LearnStreamInfo(pipeline.get(), ret == GST_STATE_CHANGE_NO_PREROLL);
            }
        }
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        // The container leaves the probe's pipeline in the state it reached, with its outputs held.
        gst_element_set_locked_state(container, TRUE);
        auto keep = GstRef<GstElement>::Ref(container);
        gst_bin_remove(GST_BIN(pipeline.get()), container);
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return ok;
    }

    static bool CanSeek(const ProbeState& st) {
        for (auto& held : st.pads) {
            auto q = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_BYTES));
            gboolean seekable = FALSE;
            if (gst_pad_peer_query(held.first.get(), q.get()) || gst_pad_query(held.first.get(), q.get()))
                gst_query_parse_seeking(q.get(), nullptr, &seekable, nullptr, nullptr);
            if (seekable) return true;
            auto t = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
            if (gst_pad_query(held.first.get(), t.get()))
                gst_query_parse_seeking(t.get(), nullptr, &seekable, nullptr, nullptr);
            if (seekable) return true;
        }
        return false;
    }

    static bool KnowsDuration(const ProbeState& st, GstElement* pipeline) {
        gint64 total = 0;
        if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &total) && total > 0) return true;
        for (auto& held : st.pads) {
            gint64 d = 0;
            if (gst_pad_query_duration(held.first.get(), GST_FORMAT_TIME, &d) && d > 0) return true;
        }
        return false;
    }

    /// Duration and seekability, asked of the splitter outputs (the probe has no sinks).
    void LearnStreamInfo(GstElement* pipeline, bool live) {
        m_live = live ? TRUE : FALSE;
        m_duration = 0;
        m_seekable = FALSE;
        gint64 total = 0;
        if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &total) && total > 0) m_duration = total / 100;
        for (auto& held : m_probe.pads) {
            GstPad* pad = held.first.get();
            gint64 d = 0;
            if (!m_duration && gst_pad_query_duration(pad, GST_FORMAT_TIME, &d) && d > 0) m_duration = d / 100;
            auto q = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
            gboolean seekable = FALSE;
            if (gst_pad_query(pad, q.get())) gst_query_parse_seeking(q.get(), nullptr, &seekable, nullptr, nullptr);
            if (seekable) m_seekable = TRUE;
        }
    }

    /// Lets held outputs flow (into what they are linked to by then).
    void ReleaseHeldStreams() {
        std::vector<std::pair<GstRef<GstPad>, gulong>> pads;
        {
            std::lock_guard<std::mutex> lock(m_probe.mutex);
            pads.swap(m_probe.pads);
        }
        for (auto& [pad, id] : pads)
            if (id) gst_pad_remove_probe(pad.get(), id);
    }

    /// The queues and the output pins for the streams found.
    void BuildStreams(const std::string& videoCaps, const std::string& audioCaps) {
        // One queue per stream, so badly interleaved files cannot starve a decoder.
        GstElement* mq = gst_element_factory_make("multiqueue", "streams");
        gst_bin_add(GST_BIN(m_bin.get()), mq);
        if (!videoCaps.empty()) m_videoSink = AddStreamPin(mq, u"Video", "video", MEDIATYPE_Video, videoCaps);
        if (!audioCaps.empty() && m_probedAudio >= 2)
            AddAudioTracks(mq, audioCaps);
        else if (!audioCaps.empty())
            m_audioSink = AddStreamPin(mq, u"Audio", "audio", MEDIATYPE_Audio, audioCaps);
        m_tap.SetAudioCaps(audioCaps);
        // Subtitles are offered beside a picture only: each stream has its queue, and the
        // selector passes the chosen one.
        if (videoCaps.empty()) return;
        for (const std::string& caps : m_probedSubtitles) {
            auto sink = GstRef<GstPad>::Adopt(gst_element_request_pad_simple(mq, "sink_%u"));
            std::string srcName = "src_" + TakeString(gst_pad_get_name(sink.get())).substr(5);
            auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(mq, srcName.c_str()));
            gst_pad_link(src.get(), AddSubtitleStream(caps, std::string()));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_subtitles.back().queueSink = sink;
        }
    }

    /// Several sound streams: each has its queue into a selector whose output is the audio pin;
    /// the first is heard until another is chosen.
    void AddAudioTracks(GstElement* mq, const std::string& audioCaps) {
        m_audioSelector = gst_element_factory_make("input-selector", "audio-tracks");
        // streams not heard keep pace with the clock, so a switch goes on where the picture is
        g_object_set(m_audioSelector, "sync-streams", TRUE, "sync-mode", 1, nullptr);
        gst_bin_add(GST_BIN(m_bin.get()), m_audioSelector);
        auto out = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_audioSelector, "src"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Audio, audioCaps);
        AddPin(PINDIR_OUTPUT, u"Audio", "audio", out.get(), mt);
        FreeMediaType(mt);
        for (int i = 0; i < m_probedAudio; ++i) {
            auto sink = GstRef<GstPad>::Adopt(gst_element_request_pad_simple(mq, "sink_%u"));
            std::string srcName = "src_" + TakeString(gst_pad_get_name(sink.get())).substr(5);
            auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(mq, srcName.c_str()));
            auto pad = GstRef<GstPad>::Adopt(gst_element_request_pad_simple(m_audioSelector, "sink_%u"));
            gst_pad_link(src.get(), pad.get());
            std::lock_guard<std::mutex> lock(m_mutex);
            m_audioTracks.push_back({std::string(), std::string(), pad, sink});
        }
        m_audioActive = 0;
    }

    /// The language a stream's tags name, empty when none.
    static std::string LanguageOf(const GstTagList* tags) {
        if (!tags) return {};
        GPtr<gchar> code;
        gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, Out(code));  // adopted at the statement's end
        if (!code || !*code.get()) return {};
        const gchar* known = gst_tag_get_language_name(code.get());
        const std::string name = known ? known : code.get();
        return g_utf8_validate(name.c_str(), -1, nullptr) ? name : std::string();
    }
    // Tags of a sound stream name its language; they come after its caps.
    static GstPadProbeReturn OnAudioTags(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(ev) != GST_EVENT_TAG) return GST_PAD_PROBE_OK;
        GstTagList* tags = nullptr;
        gst_event_parse_tag(ev, &tags);
        std::string language = LanguageOf(tags);
        if (language.empty()) return GST_PAD_PROBE_OK;
        auto* where = static_cast<TagTarget*>(data);
        std::lock_guard<std::mutex> lock(where->self->m_mutex);
        where->self->m_audioTracks[where->index].language = language;
        return GST_PAD_PROBE_OK;
    }

    /// A new subtitle stream at a new pad of the selector (made with the "Subtitle" pin at
    /// the first); the first stream is the one passed until another is enabled.
    GstPad* AddSubtitleStream(const std::string& caps, const std::string& file) {
        if (!m_selector) {
            m_selector = gst_element_factory_make("input-selector", "subtitles");
            // Streams not passed wait for the clock (a subtitle file is read at once, and its
            // lines must still be there when it is chosen); the chosen stream's own time may
            // run ahead of the picture, which would make the others drop what a switch needs.
            g_object_set(m_selector, "sync-streams", TRUE, "sync-mode", 1, nullptr);
            gst_bin_add(GST_BIN(m_bin.get()), m_selector);
            auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_selector, "src"));
            AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Subtitle, caps);
            AddPin(PINDIR_OUTPUT, u"Subtitle", "subtitle", src.get(), mt);
            FreeMediaType(mt);
            GstState state = GST_STATE_NULL;
            gst_element_get_state(m_bin.get(), &state, nullptr, 0);
            gst_element_set_state(m_selector, state);
        }
        auto pad = GstRef<GstPad>::Adopt(gst_element_request_pad_simple(m_selector, "sink_%u"));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subtitles.push_back({caps, std::string(), file, pad, {}});
        return pad.get();
    }

    /// A SubRip file of a sane size: a cue's time line within its first bytes (the parser
    /// would stop the graph on anything else).
    static bool LooksLikeSubtitleFile(const std::string& path) {
        GStatBuf st{};
        if (g_stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
            st.st_size > kMaxSubtitleFileBytes)
            return false;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        std::vector<guint8> head(64 * 1024);
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
        if (std::memchr(head.data(), 0, head.size())) return false;  // no text, or UTF-16 the parser cannot read
        const std::string text(head.begin(), head.end());
        return g_regex_match_simple(
            "^[ \\t]*\\d{1,3}:\\d{1,2}:\\d{1,2}[,.]\\d{1,3}[ \\t]*-->[ \\t]*\\d{1,3}:\\d{1,2}:\\d{1,2}[,.]\\d",
            text.c_str(), static_cast<GRegexCompileFlags>(G_REGEX_MULTILINE | G_REGEX_RAW),
            static_cast<GRegexMatchFlags>(0));
    }

    // Tags of a subtitle stream name it (title, language); they come after its caps.
    struct TagTarget {
        CLavSplitterCore* self;
        std::size_t index;
    };
    static GstPadProbeReturn OnSubtitleTags(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(ev) != GST_EVENT_TAG) return GST_PAD_PROBE_OK;
        GstTagList* tags = nullptr;
        gst_event_parse_tag(ev, &tags);
        std::string name = SubtitleName(tags);
        if (name.empty()) return GST_PAD_PROBE_OK;
        auto* where = static_cast<TagTarget*>(data);
        std::lock_guard<std::mutex> lock(where->self->m_mutex);
        where->self->m_subtitles[where->index].name = name;
        return GST_PAD_PROBE_OK;
    }

    GstRef<GstPad> AddStreamPin(GstElement* mq, const char16_t* pinName, const char* padName, const GUID& major,
                                const std::string& caps) {
        auto sink = GstRef<GstPad>::Adopt(gst_element_request_pad_simple(mq, "sink_%u"));
        std::string srcName = "src_" + TakeString(gst_pad_get_name(sink.get())).substr(5);
        auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(mq, srcName.c_str()));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(major, caps);
        AddPin(PINDIR_OUTPUT, pinName, padName, src.get(), mt);
        FreeMediaType(mt);
        return sink;
    }

    static GstPadProbeReturn OnCapsEvent(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
        GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(ev) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(ev, &caps);
        static_cast<CLavSplitterCore*>(data)->Route(pad, caps);
        return GST_PAD_PROBE_REMOVE;
    }

    void Route(GstPad* pad, GstCaps* caps) {
        StreamKind kind = KindOfCaps(caps);
        GstPad* target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (kind == StreamKind::Video && m_videoSink && !m_videoTaken) {
                m_videoTaken = true;
                target = m_videoSink.get();
            } else if (kind == StreamKind::Audio && m_audioSink && !m_audioTaken) {
                m_audioTaken = true;
                target = m_audioSink.get();
            } else if (kind == StreamKind::Audio && m_audioTracksTaken < m_audioTracks.size()) {
                // The file's sound streams come in the order the probe saw them.
                AudioTrack& track = m_audioTracks[m_audioTracksTaken];
                gst_pb_utils_init();
                GPtr<gchar> codec(gst_pb_utils_get_codec_description(caps));
                if (codec && g_utf8_validate(codec.get(), -1, nullptr)) track.codec = codec.get();
                if (auto stream = GstRef<GstStream>::Adopt(gst_pad_get_stream(pad))) {
                    auto tags = GstRef<GstTagList>::Adopt(gst_stream_get_tags(stream.get()));
                    track.language = LanguageOf(tags.get());
                }
                for (guint i = 0; i < 4 && track.language.empty(); ++i) {
                    auto ev = GstRef<GstEvent>::Adopt(gst_pad_get_sticky_event(pad, GST_EVENT_TAG, i));
                    if (!ev) break;
                    GstTagList* tags = nullptr;
                    gst_event_parse_tag(ev.get(), &tags);
                    track.language = LanguageOf(tags);
                }
                gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnAudioTags,
                                  new TagTarget{this, m_audioTracksTaken++},
                                  [](gpointer p) { delete static_cast<TagTarget*>(p); });
                target = track.queueSink.get();
            } else if (kind == StreamKind::Subtitle && m_subtitlesTaken < m_subtitles.size() &&
                       m_subtitles[m_subtitlesTaken].queueSink) {
                // The file's subtitle streams come in the order the probe saw them.
                SubtitleStream& st = m_subtitles[m_subtitlesTaken];
                target = st.queueSink.get();
                gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnSubtitleTags,
                                  new TagTarget{this, m_subtitlesTaken++},
                                  [](gpointer p) { delete static_cast<TagTarget*>(p); });
                if (auto stream = GstRef<GstStream>::Adopt(gst_pad_get_stream(pad))) {
                    auto tags = GstRef<GstTagList>::Adopt(gst_stream_get_tags(stream.get()));
                    if (std::string name = SubtitleName(tags.get()); !name.empty()) st.name = name;
                }
                for (guint i = 0; i < 4; ++i) {
                    auto ev = GstRef<GstEvent>::Adopt(gst_pad_get_sticky_event(pad, GST_EVENT_TAG, i));
                    if (!ev) break;
                    GstTagList* tags = nullptr;
                    gst_event_parse_tag(ev.get(), &tags);
                    if (std::string name = SubtitleName(tags); !name.empty()) st.name = name;
                }
            }
        }
        if (target) {
            gst_pad_link(pad, target);
            return;
        }
        // Streams nobody plays are read and dropped.
        DropIntoFakeSink(m_bin.get(), pad);
    }

    bool m_loaded = false;
    BOOL m_runtimeConfig = FALSE;
    LONGLONG m_duration = 0;
    BOOL m_seekable = FALSE;
    BOOL m_live = FALSE;
    ULONG m_probeTimeoutMs = 10000;
    ProbeState m_probe;
    std::mutex m_mutex;  // guards the taken flags and the subtitle streams (streaming threads)
    GstRef<GstPad> m_videoSink;
    GstRef<GstPad> m_audioSink;
    bool m_videoTaken = false;
    bool m_audioTaken = false;
    CSourceTap m_tap;

    struct SubtitleStream {
        std::string caps;
        std::string name;  // from the stream's tags
        std::string file;  // a subtitle file's name; empty for the media's own streams
        GstRef<GstPad> selectorPad;
        GstRef<GstPad> queueSink;  // where the media's own stream enters its queue
    };
    struct AudioTrack {
        std::string language;  // from the stream's tags
        std::string codec;
        GstRef<GstPad> selectorPad;
        GstRef<GstPad> queueSink;
    };
    int m_probedAudio = 0;                  // sound streams found
    std::vector<AudioTrack> m_audioTracks;  // only with two or more
    std::size_t m_audioTracksTaken = 0;
    LONG m_audioActive = -1;
    GstElement* m_audioSelector = nullptr;       // owned by the bin
    std::vector<std::string> m_probedSubtitles;  // caps of the subtitle streams found
    std::vector<SubtitleStream> m_subtitles;
    std::size_t m_subtitlesTaken = 0;
    LONG m_subtitleActive = -1;
    GstElement* m_selector = nullptr;  // owned by the bin
};

/// LAV Splitter Source: opens a file or URL itself. The source and splitters that learnt the
/// streams are the ones that play them: the bin keeps them, held, until the graph first runs,
/// so a stream is opened once.
class CLavSplitterSource : public CGstFilterWithInterface<CLavSplitterCore, IFileSourceFilter, IID_IFileSourceFilter> {
public:
    CLavSplitterSource() : CGstFilterWithInterface(clsidLavSrc, "lav-splitter-source") {}

    // IFileSourceFilter
    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (m_loaded || m_tried) return E_UNEXPECTED;
        m_fileName = pszFileName;
        std::string name = Utf8OfOle(pszFileName);
        if (name.empty()) return E_INVALIDARG;
        std::string uri = UriOf(name);
        if (uri.empty() || !gst_uri_is_valid(uri.c_str())) return E_INVALIDARG;
        if (g_str_has_prefix(uri.c_str(), "file:")) {
            GPtr<gchar> local(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
            bool exists = local && g_file_test(local.get(), G_FILE_TEST_IS_REGULAR);
            if (!exists) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }

        m_tried = true;
        std::string videoCaps, audioCaps;
        // A network stream is opened once: what learnt its streams plays them. A local file
        // opens again at no cost, and its splitters then start from the beginning.
        const bool network = !g_str_has_prefix(uri.c_str(), "file:");
        auto scratch = GstRef<GstElement>::Sink(gst_bin_new("lav-probe-streams"));
        GstElement* const container = network ? m_bin.get() : scratch.get();
        if (!Probe(uri, container, network, videoCaps, audioCaps)) {
            ReleaseHeldStreams();
            gst_element_set_state(container, GST_STATE_NULL);
            return VFW_E_UNKNOWN_FILE_TYPE;
        }
        BuildStreams(videoCaps, audioCaps);
        if (network) {
            // The queues join the held source and splitters where they stand before the held
            // outputs are linked to them: data that met a queue still flushing would stop its
            // stream for good.
            GstState state = GST_STATE_NULL;
            gst_element_get_state(m_bin.get(), &state, nullptr, 0);
            for (GstElement* e : NewChildren()) gst_element_set_state(e, state);
            for (auto& held : m_probe.pads) {
                auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(held.first.get()));
                Route(held.first.get(), caps.get());
            }
        } else {
            ReleaseHeldStreams();
            gst_element_set_state(scratch.get(), GST_STATE_NULL);
            std::lock_guard<std::mutex> lock(m_probe.mutex);
            m_probe.container = m_bin.get();
            GstElement* src = gst_element_factory_make("urisourcebin", "source");
            g_object_set(src, "uri", uri.c_str(), nullptr);
            g_signal_connect(src, "pad-added", G_CALLBACK(&CLavSplitterCore::OnSourcePad), this);
            gst_bin_add(GST_BIN(m_bin.get()), src);
        }
        m_held = network;
        m_loaded = true;
        return S_OK;
    }

    HRESULT GetCurFile(OLECHAR** ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        *ppszFileName = nullptr;
        if (!m_loaded) return E_FAIL;
        auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((m_fileName.size() + 1) * sizeof(OLECHAR)));
        std::memcpy(p, m_fileName.c_str(), (m_fileName.size() + 1) * sizeof(OLECHAR));
        *ppszFileName = p;
        if (pmt) *pmt = AM_MEDIA_TYPE{};
        return S_OK;
    }

    // The graph runs its pipeline; the held streams go on once it does.
    HRESULT Pause() override {
        Resume();
        return CGstFilter::Pause();
    }
    HRESULT Run(REFERENCE_TIME tStart) override {
        Resume();
        return CGstFilter::Run(tStart);
    }

private:
    /// The bin's elements that are not yet in the state the probe reached.
    std::vector<GstElement*> NewChildren() {
        std::vector<GstElement*> out;
        GstState binState = GST_STATE_NULL;
        gst_element_get_state(m_bin.get(), &binState, nullptr, 0);
        GstIterator* it = gst_bin_iterate_elements(GST_BIN(m_bin.get()));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            auto* e = GST_ELEMENT(g_value_get_object(&item));
            if (GST_STATE(e) < binState) out.push_back(e);
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
        return out;
    }

    /// Hands the bin to the graph's pipeline: its clock and times, then its state.
    void Resume() {
        if (!m_loaded || !m_held || m_resumed) return;
        m_resumed = true;
        ReleaseHeldStreams();
        auto parent = GstRef<GstElement>::Adopt(GST_ELEMENT(gst_element_get_parent(m_bin.get())));
        gst_element_set_locked_state(m_bin.get(), FALSE);
        if (!parent) return;
        if (auto clock = GstRef<GstClock>::Adopt(gst_element_get_clock(parent.get())))
            gst_element_set_clock(m_bin.get(), clock.get());
        gst_element_set_base_time(m_bin.get(), gst_element_get_base_time(parent.get()));
        gst_element_set_start_time(m_bin.get(), gst_element_get_start_time(parent.get()));
        parent.reset();
        gst_element_sync_state_with_parent(m_bin.get());
    }

    std::u16string m_fileName;
    bool m_tried = false;
    bool m_held = false;  // the bin holds the opened source until the graph runs
    bool m_resumed = false;
};

/// LAV Splitter: splits the byte stream of an upstream source filter (the CD source). The
/// output pins appear when its input is connected; the source tells where its bytes come from.
class CLavSplitter : public CLavSplitterCore {
public:
    CLavSplitter() : CLavSplitterCore(clsidLavSplitter, "lav-splitter") {
        GstElement* parse = AddParser(m_bin.get());
        auto sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(parse, "sink"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Stream, std::string());
        AddPin(PINDIR_INPUT, u"Input", "in", sink.get(), mt);
        FreeMediaType(mt);
    }

    HRESULT CheckConnection(CGstPin* pPin, IPin* pConnector, const AM_MEDIA_TYPE* pmt) override {
        HRESULT hr = CheckInputType(pPin, pmt);
        if (FAILED(hr)) return hr;
        if (m_loaded) return VFW_E_ALREADY_CONNECTED;
        std::string uri = UpstreamUri(pConnector);
        if (uri.empty()) return VFW_E_TYPE_NOT_ACCEPTED;
        // The upstream filter plays the bytes; its URI is opened here only to learn the streams.
        std::string videoCaps, audioCaps;
        auto scratch = GstRef<GstElement>::Sink(gst_bin_new("lav-probe-streams"));
        bool ok = Probe(uri, scratch.get(), false, videoCaps, audioCaps);
        ReleaseHeldStreams();
        gst_element_set_state(scratch.get(), GST_STATE_NULL);
        m_probe.container = nullptr;
        if (!ok) return VFW_E_TYPE_NOT_ACCEPTED;
        BuildStreams(videoCaps, audioCaps);
        m_loaded = true;
        return S_OK;
    }

private:
    static std::string UpstreamUri(IPin* pConnector) {
        PIN_INFO info{};
        if (!pConnector || FAILED(pConnector->QueryPinInfo(&info)) || !info.pFilter) return {};
        std::string uri;
        IKorvoGstUriSource* pSource = nullptr;
        if (SUCCEEDED(info.pFilter->QueryInterface(IID_IKorvoGstUriSource, reinterpret_cast<void**>(&pSource)))) {
            char buffer[4096] = {};
            if (SUCCEEDED(pSource->GetSourceUri(buffer, sizeof buffer))) uri = buffer;
            pSource->Release();
        }
        info.pFilter->Release();
        return uri;
    }
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == clsidLavSrc) return GetGstClassFactory<CLavSplitterSource>(riid, ppv);
    if (clsid == clsidLavSplitter) return GetGstClassFactory<CLavSplitter>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
