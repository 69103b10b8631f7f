// LAVSplitter_1.ax: LAV Splitter Source opens a file or URL (file, http(s), rtsp, HLS), learns
// its streams at once and offers one output pin per stream kind; the pins carry the demuxed,
// parsed streams of the first video and the first audio stream. LAV Splitter does the same for
// the byte stream of a source filter connected to its input.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "filters/FilterIds.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/LavSettings.h"

namespace {

constexpr gint64 kProbeTimeoutUs = 20 * G_TIME_SPAN_SECOND;

enum class StreamKind { Video, Audio, Other };

StreamKind KindOfCaps(const GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return StreamKind::Other;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (g_str_has_prefix(name, "video/")) return StreamKind::Video;
    if (g_str_has_prefix(name, "audio/")) return StreamKind::Audio;
    return StreamKind::Other;
}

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
class CLavSplitterCore : public CWithInterfaces<CGstFilter, ILAVFSettings, IKorvoGstSource> {
public:
    CLavSplitterCore(const CLSID& clsid, const char* name) : CWithInterfaces(clsid, name) {}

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

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_ILAVFSettings)
            *ppv = static_cast<ILAVFSettings*>(this);
        else if (riid == IID_IKorvoGstSource)
            *ppv = static_cast<IKorvoGstSource*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // Learns the streams without decoding: the source and the splitter run in a pipeline of
    // their own into fake sinks until every stream has shown its caps.
    struct ProbeState {
        GstElement* pipeline = nullptr;
        std::mutex mutex;  // streaming threads add sinks
        std::vector<GstElement*> sinks;
        int parsers = 0;
        // Streams announced in stream collections: by the splitters, and by adaptive demuxers
        // (HLS) whose streams reach the splitters one by one.
        guint parsedStreams = 0;
        guint announcedStreams = 0;
        bool announced = false;
    };

    static void OnProbeParsedPad(GstElement*, GstPad* pad, gpointer data) {
        auto* st = static_cast<ProbeState*>(data);
        GstElement* sink = DropIntoFakeSink(st->pipeline, pad);
        std::lock_guard<std::mutex> lock(st->mutex);
        st->sinks.push_back(sink);
    }

    static void OnProbeSourcePad(GstElement*, GstPad* pad, gpointer data) {
        auto* st = static_cast<ProbeState*>(data);
        GstElement* parse = gst_element_factory_make("parsebin", nullptr);
        g_signal_connect(parse, "pad-added", G_CALLBACK(&CLavSplitterCore::OnProbeParsedPad), st);
        {
            std::lock_guard<std::mutex> lock(st->mutex);
            ++st->parsers;
        }
        gst_bin_add(GST_BIN(st->pipeline), parse);
        gst_element_sync_state_with_parent(parse);
        auto sp = GstRef<GstPad>::Adopt(gst_element_get_static_pad(parse, "sink"));
        gst_pad_link(pad, sp.get());
    }

    /// True when the streams announced (or, without announcements, all found so far) have
    /// caps; fills the first video and audio caps.
    static bool ProbeComplete(ProbeState& st, bool announcedOnly, std::string& videoCaps, std::string& audioCaps) {
        std::lock_guard<std::mutex> lock(st.mutex);
        if (st.parsers == 0 || st.sinks.empty()) return false;
        if (announcedOnly && (!st.announced || st.sinks.size() < std::max(st.parsedStreams, st.announcedStreams)))
            return false;
        std::string video, audio;
        for (GstElement* sink : st.sinks) {
            auto sp = GstRef<GstPad>::Adopt(gst_element_get_static_pad(sink, "sink"));
            auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(sp.get()));
            if (!caps) return false;
            StreamKind kind = KindOfCaps(caps.get());
            if (kind == StreamKind::Video && video.empty()) video = CapsText(caps.get());
            if (kind == StreamKind::Audio && audio.empty()) audio = CapsText(caps.get());
        }
        videoCaps = video;
        audioCaps = audio;
        return true;
    }

    bool Probe(const std::string& uri, std::string& videoCaps, std::string& audioCaps) {
        ProbeState st;
        auto pipeline = GstRef<GstElement>::Sink(gst_pipeline_new("lav-probe"));
        st.pipeline = pipeline.get();
        GstElement* src = gst_element_factory_make("urisourcebin", nullptr);
        g_object_set(src, "uri", uri.c_str(), nullptr);
        g_signal_connect(src, "pad-added", G_CALLBACK(&CLavSplitterCore::OnProbeSourcePad), &st);
        gst_bin_add(GST_BIN(st.pipeline), src);
        auto bus = GstRef<GstBus>::Adopt(gst_element_get_bus(st.pipeline));
        GstStateChangeReturn ret = gst_element_set_state(st.pipeline, GST_STATE_PLAYING);
        bool ok = false;
        gint64 settledAt = -1;
        gint64 deadline = g_get_monotonic_time() + kProbeTimeoutUs;
        while (ret != GST_STATE_CHANGE_FAILURE && g_get_monotonic_time() < deadline) {
            auto m = GstRef<GstMessage>::Adopt(gst_bus_timed_pop(bus.get(), 2 * GST_MSECOND));
            bool failed = false;
            if (m) {
                switch (GST_MESSAGE_TYPE(m.get())) {
                    case GST_MESSAGE_ERROR: failed = true; break;
                    case GST_MESSAGE_ASYNC_DONE:
                        if (settledAt < 0) settledAt = g_get_monotonic_time();
                        break;
                    case GST_MESSAGE_STATE_CHANGED:
                        if (GST_MESSAGE_SRC(m.get()) == GST_OBJECT(st.pipeline)) {
                            GstState oldState, newState;
                            gst_message_parse_state_changed(m.get(), &oldState, &newState, nullptr);
                            if (newState == GST_STATE_PLAYING && settledAt < 0) settledAt = g_get_monotonic_time();
                        }
                        break;
                    case GST_MESSAGE_STREAM_COLLECTION: {
                        GstRef<GstStreamCollection> collection;
                        gst_message_parse_stream_collection(m.get(), Out(collection));
                        guint n = collection ? gst_stream_collection_get_size(collection.get()) : 0;
                        GstElementFactory* f = GST_IS_ELEMENT(GST_MESSAGE_SRC(m.get()))
                                                   ? gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(m.get())))
                                                   : nullptr;
                        bool fromSplitter = f && g_strcmp0(GST_OBJECT_NAME(f), "parsebin") == 0;
                        std::lock_guard<std::mutex> lock(st.mutex);
                        if (fromSplitter)
                            st.parsedStreams += n;
                        else
                            st.announcedStreams = std::max(st.announcedStreams, n);
                        st.announced = true;
                        break;
                    }
                    default: break;
                }
            }
            if (failed) break;
            if (settledAt < 0) continue;
            // Without announcements, a quarter of a second without new streams will do.
            bool patient = g_get_monotonic_time() - settledAt > 250 * G_TIME_SPAN_MILLISECOND;
            if (ProbeComplete(st, !patient, videoCaps, audioCaps)) {
                ok = true;
                break;
            }
        }
        // Some splitters (MP3) estimate the duration only after a few frames.
        for (int i = 0; ok && i < 150; ++i) {
            gint64 d = 0;
            if (gst_element_query_duration(st.pipeline, GST_FORMAT_TIME, &d) && d > 0) break;
            if (ret == GST_STATE_CHANGE_NO_PREROLL) break;
            g_usleep(2000);
        }
        if (ok) {
            m_live = ret == GST_STATE_CHANGE_NO_PREROLL ? TRUE : FALSE;
            gint64 d = 0;
            m_duration = gst_element_query_duration(st.pipeline, GST_FORMAT_TIME, &d) && d > 0 ? d / 100 : 0;
            auto q = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
            gboolean seekable = FALSE;
            if (gst_element_query(st.pipeline, q.get()))
                gst_query_parse_seeking(q.get(), nullptr, &seekable, nullptr, nullptr);
            m_seekable = seekable ? TRUE : FALSE;
        }
        gst_element_set_state(st.pipeline, GST_STATE_NULL);
        return ok;
    }

    /// The queues and the output pins for the streams found.
    void BuildStreams(const std::string& videoCaps, const std::string& audioCaps) {
        // One queue per stream, so badly interleaved files cannot starve a decoder.
        GstElement* mq = gst_element_factory_make("multiqueue", "streams");
        gst_bin_add(GST_BIN(m_bin.get()), mq);
        if (!videoCaps.empty()) m_videoSink = AddStreamPin(mq, u"Video", "video", MEDIATYPE_Video, videoCaps);
        if (!audioCaps.empty()) m_audioSink = AddStreamPin(mq, u"Audio", "audio", MEDIATYPE_Audio, audioCaps);
    }

    /// A splitter for one of the source's pads.
    GstElement* AddParser() {
        GstElement* parse = gst_element_factory_make("parsebin", nullptr);
        g_signal_connect(parse, "pad-added", G_CALLBACK(&CLavSplitterCore::OnParsedPad), this);
        gst_bin_add(GST_BIN(m_bin.get()), parse);
        return parse;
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

    static void OnParsedPad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterCore*>(data);
        if (auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad))) {
            self->Route(pad, caps.get());
            return;
        }
        // Caps not known yet: decide when they arrive.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterCore::OnCapsEvent, self, nullptr);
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
    std::mutex m_mutex;  // guards the two taken flags (streaming threads)
    GstRef<GstPad> m_videoSink;
    GstRef<GstPad> m_audioSink;
    bool m_videoTaken = false;
    bool m_audioTaken = false;
};

/// LAV Splitter Source: opens a file or URL itself.
class CLavSplitterSource : public CGstFilterWithInterface<CLavSplitterCore, IFileSourceFilter, IID_IFileSourceFilter> {
public:
    CLavSplitterSource() : CGstFilterWithInterface(CLSID_LAVSplitterSource, "lav-splitter-source") {}

    // IFileSourceFilter
    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (m_loaded) return E_UNEXPECTED;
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

        std::string videoCaps, audioCaps;
        if (!Probe(uri, videoCaps, audioCaps)) return VFW_E_UNKNOWN_FILE_TYPE;

        GstElement* src = gst_element_factory_make("urisourcebin", "source");
        g_object_set(src, "uri", uri.c_str(), nullptr);
        g_signal_connect(src, "pad-added", G_CALLBACK(&CLavSplitterSource::OnSourcePad), this);
        gst_bin_add(GST_BIN(m_bin.get()), src);
        BuildStreams(videoCaps, audioCaps);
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

private:
    static void OnSourcePad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterSource*>(data);
        GstElement* parse = self->AddParser();
        gst_element_sync_state_with_parent(parse);
        auto sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(parse, "sink"));
        gst_pad_link(pad, sink.get());
    }

    std::u16string m_fileName;
};

/// LAV Splitter: splits the byte stream of an upstream source filter (the CD source). The
/// output pins appear when its input is connected; the source tells where its bytes come from.
class CLavSplitter : public CLavSplitterCore {
public:
    CLavSplitter() : CLavSplitterCore(CLSID_LAVSplitter, "lav-splitter") {
        GstElement* parse = AddParser();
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
        std::string videoCaps, audioCaps;
        if (!Probe(uri, videoCaps, audioCaps)) return VFW_E_TYPE_NOT_ACCEPTED;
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
    if (clsid == CLSID_LAVSplitterSource) return GetGstClassFactory<CLavSplitterSource>(riid, ppv);
    if (clsid == CLSID_LAVSplitter) return GetGstClassFactory<CLavSplitter>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
