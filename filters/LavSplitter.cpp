// LAVSplitter_1.ax: LAV Splitter Source opens a file or URL (file, http(s), rtsp, HLS), learns
// its streams at once and offers one output pin per stream kind; the pins carry the demuxed,
// parsed streams of the first video and the first audio stream.

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <mutex>

#include "filters/FilterIds.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/LavSettings.h"

namespace {

constexpr GstClockTime kDiscoverTimeout = 20 * GST_SECOND;

enum class StreamKind { Video, Audio, Other };

StreamKind KindOfCaps(const GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return StreamKind::Other;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (g_str_has_prefix(name, "video/")) return StreamKind::Video;
    if (g_str_has_prefix(name, "audio/")) return StreamKind::Audio;
    return StreamKind::Other;
}

std::string CapsText(GstCaps* caps) {
    if (!caps) return {};
    gchar* s = gst_caps_to_string(caps);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

/// A URL keeps its text (the scheme in lower case); anything else is a local path.
std::string UriOf(const std::string& name) {
    std::size_t colon = name.find("://");
    if (name[0] != '/' && colon != std::string::npos && colon > 1) {
        std::string scheme = name.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
        return scheme + name.substr(colon);
    }
    gchar* uri = gst_filename_to_uri(name.c_str(), nullptr);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

class CLavSplitterSource : public CGstFilter, public IFileSourceFilter, public ILAVFSettings, public IKorvoGstSource {
public:
    CLavSplitterSource() : CGstFilter(CLSID_LAVSplitterSource, "lav-splitter-source") {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CGstFilter::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CGstFilter::AddRef(); }
    ULONG Release() override { return CGstFilter::Release(); }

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
            gchar* local = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
            bool exists = local && g_file_test(local, G_FILE_TEST_IS_REGULAR);
            g_free(local);
            if (!exists) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }

        GstDiscoverer* disc = gst_discoverer_new(kDiscoverTimeout, nullptr);
        if (!disc) return E_FAIL;
        GstDiscovererInfo* info = gst_discoverer_discover_uri(disc, uri.c_str(), nullptr);
        g_object_unref(disc);
        if (!info) return VFW_E_UNKNOWN_FILE_TYPE;
        GstDiscovererResult result = gst_discoverer_info_get_result(info);
        std::string videoCaps, audioCaps;
        if (result == GST_DISCOVERER_OK || result == GST_DISCOVERER_MISSING_PLUGINS) {
            videoCaps = FirstStreamCaps(gst_discoverer_info_get_video_streams(info));
            audioCaps = FirstStreamCaps(gst_discoverer_info_get_audio_streams(info));
            GstClockTime d = gst_discoverer_info_get_duration(info);
            m_duration = GST_CLOCK_TIME_IS_VALID(d) ? static_cast<LONGLONG>(d / 100) : 0;
            m_seekable = gst_discoverer_info_get_seekable(info) ? TRUE : FALSE;
            m_live = gst_discoverer_info_get_live(info) ? TRUE : FALSE;
        }
        gst_discoverer_info_unref(info);
        if (result != GST_DISCOVERER_OK && result != GST_DISCOVERER_MISSING_PLUGINS) return VFW_E_UNKNOWN_FILE_TYPE;

        BuildBin(uri, videoCaps, audioCaps);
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
        if (riid == IID_IFileSourceFilter)
            *ppv = static_cast<IFileSourceFilter*>(this);
        else if (riid == IID_ILAVFSettings)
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

private:
    ~CLavSplitterSource() override {
        for (GstPad* p : {m_videoSink, m_audioSink})
            if (p) gst_object_unref(p);
    }

    static std::string FirstStreamCaps(GList* streams) {
        std::string text;
        if (streams) {
            GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(streams->data));
            text = CapsText(caps);
            if (caps) gst_caps_unref(caps);
        }
        gst_discoverer_stream_info_list_free(streams);
        return text;
    }

    void BuildBin(const std::string& uri, const std::string& videoCaps, const std::string& audioCaps) {
        GstElement* src = gst_element_factory_make("urisourcebin", "source");
        g_object_set(src, "uri", uri.c_str(), nullptr);
        g_signal_connect(src, "pad-added", G_CALLBACK(&CLavSplitterSource::OnSourcePad), this);
        // One queue per stream, so badly interleaved files cannot starve a decoder.
        GstElement* mq = gst_element_factory_make("multiqueue", "streams");
        gst_bin_add_many(GST_BIN(m_bin), src, mq, nullptr);
        if (!videoCaps.empty()) m_videoSink = AddStreamPin(mq, u"Video", "video", MEDIATYPE_Video, videoCaps);
        if (!audioCaps.empty()) m_audioSink = AddStreamPin(mq, u"Audio", "audio", MEDIATYPE_Audio, audioCaps);
    }

    GstPad* AddStreamPin(GstElement* mq, const char16_t* pinName, const char* padName, const GUID& major,
                         const std::string& caps) {
        GstPad* sink = gst_element_request_pad_simple(mq, "sink_%u");
        gchar* sinkName = gst_pad_get_name(sink);
        std::string srcName = std::string("src_") + (sinkName + 5);
        g_free(sinkName);
        GstPad* src = gst_element_get_static_pad(mq, srcName.c_str());
        AM_MEDIA_TYPE mt = MakeCapsMediaType(major, caps);
        AddPin(PINDIR_OUTPUT, pinName, padName, src, mt);
        FreeMediaType(mt);
        gst_object_unref(src);
        return sink;
    }

    static void OnSourcePad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterSource*>(data);
        GstElement* parse = gst_element_factory_make("parsebin", nullptr);
        g_signal_connect(parse, "pad-added", G_CALLBACK(&CLavSplitterSource::OnParsedPad), self);
        gst_bin_add(GST_BIN(self->m_bin), parse);
        gst_element_sync_state_with_parent(parse);
        GstPad* sink = gst_element_get_static_pad(parse, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);
    }

    static void OnParsedPad(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CLavSplitterSource*>(data);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (caps) {
            self->Route(pad, caps);
            gst_caps_unref(caps);
            return;
        }
        // Caps not known yet: decide when they arrive.
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &CLavSplitterSource::OnCapsEvent, self, nullptr);
    }

    static GstPadProbeReturn OnCapsEvent(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
        GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(ev) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
        GstCaps* caps = nullptr;
        gst_event_parse_caps(ev, &caps);
        static_cast<CLavSplitterSource*>(data)->Route(pad, caps);
        return GST_PAD_PROBE_REMOVE;
    }

    void Route(GstPad* pad, GstCaps* caps) {
        StreamKind kind = KindOfCaps(caps);
        GstPad* target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (kind == StreamKind::Video && m_videoSink && !m_videoTaken) {
                m_videoTaken = true;
                target = m_videoSink;
            } else if (kind == StreamKind::Audio && m_audioSink && !m_audioTaken) {
                m_audioTaken = true;
                target = m_audioSink;
            }
        }
        if (target) {
            gst_pad_link(pad, target);
            return;
        }
        // Streams nobody plays are read and dropped.
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(m_bin), sink);
        gst_element_sync_state_with_parent(sink);
        GstPad* sp = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sp);
        gst_object_unref(sp);
    }

    bool m_loaded = false;
    std::u16string m_fileName;
    BOOL m_runtimeConfig = FALSE;
    LONGLONG m_duration = 0;
    BOOL m_seekable = FALSE;
    BOOL m_live = FALSE;
    std::mutex m_mutex;  // guards the two taken flags (streaming threads)
    GstPad* m_videoSink = nullptr;
    GstPad* m_audioSink = nullptr;
    bool m_videoTaken = false;
    bool m_audioTaken = false;
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_LAVSplitterSource) return GetGstClassFactory<CLavSplitterSource>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
