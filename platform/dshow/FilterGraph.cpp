#include "platform/dshow/FilterGraph.h"

#include <gst/video/videooverlay.h>
#include <malloc.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DebugLog.h"
#include "platform/core/Message.h"
#include "platform/core/Settings.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/PictureScaler.h"

namespace {

// Render gives the volume element this name in the parsed description and finds it again by it.
constexpr const char* kVolumeName = "korvo_volume";
// An element of that name in the video renderer gets the caps of the video rectangle's size,
// for sinks that draw the picture as it comes, centred (ximagesink).
constexpr const char* kFitName = "fit";

/// The default video path draws straight into the owner window (no child window of its own
/// that would take the mouse) and keeps no frames across plays: Xv scales and converts
/// colours where the X server offers it (a port, not just the extension); elsewhere the
/// picture is scaled to the rectangle and made RGB in one pass, into the sink's own images.
/// Asked once, when a picture is first to be shown: sound alone needs no display.
CString DefaultVideoSink() {
    static const CString sink = [] {
        // Reaching READY makes the sink open the display, so its success is the test; a missing
        // plugin falls through as well. The element goes back to NULL before its last reference is
        // dropped, as GStreamer requires.
        if (auto xv = GstRef<GstElement>::Sink(gst_element_factory_make("xvimagesink", nullptr))) {
            bool usable = gst_element_set_state(xv.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
            gst_element_set_state(xv.get(), GST_STATE_NULL);
            if (usable) return CString("xvimagesink handle-events=false");
        }
        // The scaler comes first, then the caps filter through which ApplyFitLocked sets the size
        // it has to deliver.
        return CString(
            (std::string(kPictureScalerName) + " ! capsfilter name=fit ! ximagesink handle-events=false").c_str());
    }();
    return sink;
}

void RegisterGraphDefaults() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterPictureScaler();
        CKorvoSettings::SetDefault(kAudioSinkKey, CString("autoaudiosink"));
        CKorvoSettings::SetDefault(kProbeTimeoutKey, CString("10"));
    });
}

struct GraphEvent {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
};

// NULL and READY both count as stopped; Stop leaves the pipeline in READY.
FILTER_STATE FilterStateOf(GstState s) {
    switch (s) {
        case GST_STATE_PLAYING: return State_Running;
        case GST_STATE_PAUSED: return State_Paused;
        default: return State_Stopped;
    }
}

/// A snapshot of the graph's filters; holds a reference to each.
class CEnumFiltersImpl : public CEnumInterfaces<IEnumFilters, IID_IEnumFilters, IBaseFilter> {
public:
    explicit CEnumFiltersImpl(std::vector<IBaseFilter*> filters, std::size_t pos = 0)
        : CEnumInterfaces(std::move(filters), pos) {
        // The vector passed in holds bare pointers. Each enumerator takes its own references, so a
        // filter removed from the graph stays alive while an enumerator still lists it.
        for (IBaseFilter* f : m_items) f->AddRef();
    }
    // The copy starts at the same position and gets references of its own through the constructor.
    HRESULT Clone(IEnumFilters** pp) override {
        if (!pp) return E_POINTER;
        *pp = new CEnumFiltersImpl(m_items, m_pos);
        return S_OK;
    }

private:
    virtual ~CEnumFiltersImpl() {
        for (IBaseFilter* f : m_items) f->Release();
    }
};

class CFilterGraph
    : public CRefCounted<IGraphBuilder, IMediaControl, IMediaEventEx, IMediaSeeking, IVideoWindow, IBasicVideo,
                         IBasicAudio, IKorvoStreamTitle, IMediaEventSink, IKorvoVideoGeometry, IKorvoGraphStatus> {
public:
    CFilterGraph() {
        KorvoGstInit();
        RegisterGraphDefaults();
        m_pipeline = GstRef<GstElement>::Sink(gst_pipeline_new("korvo-graph"));
        m_bus = GstRef<GstBus>::Adopt(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(m_bus.get(), &CFilterGraph::SyncHandler, this, nullptr);
        m_watch = gst_bus_add_watch(m_bus.get(), &CFilterGraph::BusWatch, this);
    }

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
            *ppv = static_cast<IGraphBuilder*>(this);
        else if (riid == IID_IMediaControl)
            *ppv = static_cast<IMediaControl*>(this);
        else if (riid == IID_IMediaEventEx || riid == IID_IMediaEvent)
            *ppv = static_cast<IMediaEventEx*>(this);
        else if (riid == IID_IMediaSeeking)
            *ppv = static_cast<IMediaSeeking*>(this);
        else if (riid == IID_IVideoWindow)
            *ppv = static_cast<IVideoWindow*>(this);
        else if (riid == IID_IBasicVideo)
            *ppv = static_cast<IBasicVideo*>(this);
        else if (riid == IID_IBasicAudio)
            *ppv = static_cast<IBasicAudio*>(this);
        else if (riid == IID_IKorvoStreamTitle)
            *ppv = static_cast<IKorvoStreamTitle*>(this);
        else if (riid == IID_IMediaEventSink)
            *ppv = static_cast<IMediaEventSink*>(this);
        else if (riid == IID_IKorvoVideoGeometry)
            *ppv = static_cast<IKorvoVideoGeometry*>(this);
        else if (riid == IID_IKorvoGraphStatus)
            *ppv = static_cast<IKorvoGraphStatus*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // ---- IFilterGraph / IGraphBuilder ----
    HRESULT AddFilter(IBaseFilter* pFilter, LPCOLESTR pName) override {
        if (!pFilter) return E_POINTER;
        // A filter may be in the graph once; a second entry would try to put its element into the
        // pipeline twice.
        for (auto& f : m_filters)
            if (f.filter == pFilter) return E_INVALIDARG;
        IKorvoGstFilter* gf = nullptr;
        if (FAILED(pFilter->QueryInterface(IID_IKorvoGstFilter, reinterpret_cast<void**>(&gf)))) return E_NOINTERFACE;
        // The element is borrowed: the filter keeps it alive, through the caller's reference now
        // and the list's later.
        GstElement* el = gf->GetGstElement();
        gf->Release();
        if (!gst_bin_add(Pipeline(), el)) return E_FAIL;
        // The filter joins once its element is in the pipeline. A refusal takes the element out
        // again, and the list's reference is added only after both steps, so a failure leaves no
        // entry and no reference behind.
        HRESULT hr = pFilter->JoinFilterGraph(this, pName ? pName : u"");
        if (FAILED(hr)) {
            gst_bin_remove(Pipeline(), el);
            return hr;
        }
        pFilter->AddRef();
        m_filters.push_back({pFilter, el, pName ? std::u16string(pName) : std::u16string()});
        return S_OK;
    }

    // Undoes AddFilter: the pins are unlinked while the filter still has its graph, then it
    // forgets the graph, and its element stops and leaves the pipeline. The list's reference goes
    // last, as it may be the final one and the element is still needed until then.
    HRESULT RemoveFilter(IBaseFilter* pFilter) override {
        for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
            if (it->filter != pFilter) continue;
            DisconnectPins(pFilter);
            pFilter->JoinFilterGraph(nullptr, nullptr);
            gst_element_set_state(it->element, GST_STATE_NULL);
            gst_bin_remove(Pipeline(), it->element);
            m_filters.erase(it);
            pFilter->Release();
            return S_OK;
        }
        return VFW_E_NOT_FOUND;
    }

    // The enumerator works on a copy of the list, so filters added or removed later do not disturb
    // a running enumeration.
    HRESULT EnumFilters(IEnumFilters** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        std::vector<IBaseFilter*> filters;
        for (auto& f : m_filters) filters.push_back(f.filter);
        *ppEnum = new CEnumFiltersImpl(std::move(filters));
        return S_OK;
    }

    // Compares exactly with the name given to AddFilter. The first match wins and comes back with
    // a reference for the caller to release.
    HRESULT FindFilterByName(LPCOLESTR pName, IBaseFilter** ppFilter) override {
        if (!pName || !ppFilter) return E_POINTER;
        for (auto& f : m_filters) {
            if (f.name == pName) {
                f.filter->AddRef();
                *ppFilter = f.filter;
                return S_OK;
            }
        }
        *ppFilter = nullptr;
        return VFW_E_NOT_FOUND;
    }

    HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override {
        if (!ppinOut || !ppinIn) return E_POINTER;
        return ppinOut->Connect(ppinIn, pmt);
    }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin* ppin) override { return ppin ? ppin->Disconnect() : E_POINTER; }
    HRESULT SetDefaultSyncSource() override { return S_OK; }
    HRESULT Connect(IPin* ppinOut, IPin* ppinIn) override { return ConnectDirect(ppinOut, ppinIn, nullptr); }

    HRESULT Render(IPin* ppinOut) override {
        if (!ppinOut) return E_POINTER;
        PIN_DIRECTION dir;
        if (FAILED(ppinOut->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return E_INVALIDARG;
        IPin* peer = nullptr;
        if (SUCCEEDED(ppinOut->ConnectedTo(&peer))) {
            peer->Release();
            return VFW_E_ALREADY_CONNECTED;
        }
        IKorvoGstPin* gp = nullptr;
        if (FAILED(ppinOut->QueryInterface(IID_IKorvoGstPin, reinterpret_cast<void**>(&gp))))
            return VFW_E_CANNOT_RENDER;
        GstPad* pad = gp->GetGstPad();
        gp->Release();
        if (gst_pad_is_linked(pad)) return VFW_E_ALREADY_CONNECTED;

        GUID major = GUID_NULL;
        std::string caps;
        IEnumMediaTypes* pEnum = nullptr;
        if (SUCCEEDED(ppinOut->EnumMediaTypes(&pEnum))) {
            AM_MEDIA_TYPE* pmt = nullptr;
            if (pEnum->Next(1, &pmt, nullptr) == S_OK) {
                major = pmt->majortype;
                caps = CapsOfMediaType(*pmt);
                DeleteMediaType(pmt);
            }
            pEnum->Release();
        }
        bool video = major == MEDIATYPE_Video;
        if (!video && !(major == MEDIATYPE_Audio)) return VFW_E_CANNOT_RENDER;
        if ((video && m_videoRenderer) || (!video && m_audioRenderer)) return VFW_E_CANNOT_RENDER;

        CString strSink = CKorvoSettings::Instance().Get(video ? kVideoSinkKey : kAudioSinkKey);
        if (video && strSink.IsEmpty()) strSink = DefaultVideoSink();
        std::string sink = strSink.ToUtf8();
        std::string desc = video ? "queue ! videoscale ! videoconvert ! " + sink
                                 : "queue ! audioconvert ! scaletempo ! audioconvert ! audioresample ! volume name=" +
                                       std::string(kVolumeName) + " ! " + sink;
        GErrorPtr err;
        GstElement* bin = gst_parse_bin_from_description(desc.c_str(), TRUE, Out(err));
        if (!bin) return VFW_E_CANNOT_RENDER;
        // A device that cannot open (no display, a missing or busy sound card) would fail the
        // whole graph: that stream plays into nothing instead and the graph says why.
        std::string why;
        if (!OpensOutput(bin, why)) {
            DebugLog("%s output not opened (%s): %s", video ? "video" : "audio", sink.c_str(), why.c_str());
            GstRef<GstElement>::Sink(bin).reset();
            const std::string nothing =
                video ? "queue ! fakesink sync=true"
                      : "queue ! audioconvert ! audioresample ! volume name=" + std::string(kVolumeName) +
                            " ! fakesink sync=true";
            bin = gst_parse_bin_from_description(nothing.c_str(), TRUE, Out(err));
            if (!bin) return VFW_E_CANNOT_RENDER;
            std::lock_guard<std::mutex> lock(m_mutex);
            (video ? m_missingVideo : m_missingAudio) =
                OleOfUtf8(why.empty() ? "the device did not open" : why.c_str());
        }
        gst_element_set_name(bin, video ? "video-renderer" : "audio-renderer");
        gst_bin_add(Pipeline(), bin);
        auto sinkPad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(bin, "sink"));
        if (!sinkPad || GST_PAD_LINK_FAILED(gst_pad_link(pad, sinkPad.get()))) {
            gst_bin_remove(Pipeline(), bin);
            return VFW_E_CANNOT_RENDER;
        }
        gst_element_sync_state_with_parent(bin);
        if (video) {
            m_videoRenderer = bin;
            m_videoCaps = caps;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fit = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(bin), kFitName));
            // The user-interface thread sets the size while the streaming thread negotiates with
            // it: a negotiation that straddles a resize would find no caps in common and stop the
            // stream for good. A delayed caps filter keeps taking the old size until the new one
            // is negotiated.
            if (m_fit && g_object_class_find_property(G_OBJECT_GET_CLASS(m_fit.get()), "caps-change-mode"))
                gst_util_set_object_arg(G_OBJECT(m_fit.get()), "caps-change-mode", "delayed");
        } else {
            m_audioRenderer = bin;
            m_volume = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(bin), kVolumeName));
            ApplyVolume();
        }
        return S_OK;
    }

    HRESULT RenderFile(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }

    // ---- IMediaControl ----
    HRESULT Run() override {
        m_target = GST_STATE_PLAYING;
        // A stream that fills its buffer runs once it is full.
        if (m_buffering) return S_FALSE;
        GstStateChangeReturn r = gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
        if (r == GST_STATE_CHANGE_FAILURE) return E_FAIL;
        // Each filter hears of it too: a source that holds its opened streams lets them go.
        for (auto& f : m_filters) f.filter->Run(0);
        return r == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
    }
    HRESULT Pause() override {
        m_target = GST_STATE_PAUSED;
        GstStateChangeReturn r = gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
        if (r == GST_STATE_CHANGE_FAILURE) return E_FAIL;
        for (auto& f : m_filters) f.filter->Pause();
        return r == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
    }
    HRESULT Stop() override {
        // READY keeps the elements but drops their data; the position starts over.
        m_target = GST_STATE_READY;
        m_buffering = false;
        GstStateChangeReturn r = gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
        // An element that failed (its device went away) may refuse READY; NULL always works.
        if (r == GST_STATE_CHANGE_FAILURE) r = gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        if (r == GST_STATE_CHANGE_FAILURE) return E_FAIL;
        for (auto& f : m_filters) f.filter->Stop();
        gst_element_get_state(m_pipeline.get(), nullptr, nullptr, 5 * GST_SECOND);
        return S_OK;
    }
    HRESULT GetState(LONG msTimeout, OAFilterState* pfs) override {
        if (!pfs) return E_POINTER;
        GstState cur = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
        GstClockTime t = msTimeout < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(msTimeout) * GST_MSECOND;
        GstStateChangeReturn r = gst_element_get_state(m_pipeline.get(), &cur, &pending, t);
        switch (r) {
            case GST_STATE_CHANGE_FAILURE: *pfs = FilterStateOf(cur); return E_FAIL;
            case GST_STATE_CHANGE_ASYNC:
                *pfs = FilterStateOf(pending != GST_STATE_VOID_PENDING ? pending : cur);
                return VFW_S_STATE_INTERMEDIATE;
            default: *pfs = FilterStateOf(cur); return S_OK;
        }
    }
    HRESULT StopWhenReady() override { return Stop(); }

    // ---- IMediaEventEx ----
    HRESULT GetEventHandle(OAEVENT* hEvent) override {
        if (hEvent) *hEvent = 0;
        return E_NOTIMPL;
    }
    HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override {
        if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
        // Milliseconds become the microseconds of the monotonic clock; -1 marks a wait without
        // deadline.
        gint64 deadline = msTimeout < 0 ? -1 : g_get_monotonic_time() + static_cast<gint64>(msTimeout) * 1000;
        // Each round turns the waiting bus messages into events, hands out the oldest event if
        // there is one, and otherwise sleeps on the bus for the time left. Nothing is announced to
        // the window, since the caller is already fetching. A timeout of 0 makes one pass and ends
        // in E_ABORT if no event is there.
        for (;;) {
            while (auto m = GstRef<GstMessage>::Adopt(gst_bus_pop(m_bus.get()))) Translate(m.get(), false);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_events.empty()) {
                    GraphEvent e = m_events.front();
                    m_events.pop_front();
                    *lEventCode = e.code;
                    *lParam1 = e.param1;
                    *lParam2 = e.param2;
                    return S_OK;
                }
            }
            GstClockTime wait = GST_CLOCK_TIME_NONE;
            if (deadline >= 0) {
                gint64 left = deadline - g_get_monotonic_time();
                if (left <= 0) break;
                wait = static_cast<GstClockTime>(left) * GST_USECOND;
            }
            if (auto m = GstRef<GstMessage>::Adopt(gst_bus_timed_pop(m_bus.get(), wait))) Translate(m.get(), false);
        }
        *lEventCode = 0;
        *lParam1 = *lParam2 = 0;
        return E_ABORT;
    }
    HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) override {
        if (!pEvCode) return E_POINTER;
        *pEvCode = 0;
        GstState cur = GST_STATE_NULL;
        gst_element_get_state(m_pipeline.get(), &cur, nullptr, 0);
        // The end can be reached only while playing; in another state an endless wait might not
        // return.
        if (cur != GST_STATE_PLAYING) return VFW_E_WRONG_STATE;
        GstClockTime t = msTimeout < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(msTimeout) * GST_MSECOND;
        auto m = GstRef<GstMessage>::Adopt(gst_bus_timed_pop_filtered(
            m_bus.get(), t, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!m) return E_ABORT;
        *pEvCode = GST_MESSAGE_TYPE(m.get()) == GST_MESSAGE_EOS ? EC_COMPLETE : EC_ERRORABORT;
        // The message was taken off the bus here, so the watch will not see it. Translating it by
        // hand lets the filters hear of it and queues the event, which a later GetEvent returns as
        // well.
        Translate(m.get(), true);
        return S_OK;
    }
    HRESULT CancelDefaultHandling(LONG) override { return S_OK; }
    HRESULT RestoreDefaultHandling(LONG) override { return S_OK; }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override {
        // Window, message and instance data belong together; Queue copies all three under the same
        // lock, from whichever thread it runs on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notify = reinterpret_cast<HWND>(hwnd);
        m_notifyMsg = static_cast<UINT>(lMsg);
        m_notifyData = lInstanceData;
        return S_OK;
    }
    // Anything but 0 keeps Queue from posting window messages; the events are still stored for
    // GetEvent.
    HRESULT SetNotifyFlags(LONG flags) override {
        m_notifyFlags = flags;
        return S_OK;
    }
    HRESULT GetNotifyFlags(LONG* flags) override {
        if (!flags) return E_POINTER;
        *flags = m_notifyFlags;
        return S_OK;
    }

    // ---- IMediaSeeking ----
    HRESULT GetCapabilities(DWORD* pCaps) override {
        if (!pCaps) return E_POINTER;
        DWORD caps = AM_SEEKING_CanGetCurrentPos;
        if (IsSeekable()) caps |= AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards;
        if (QueryDuration() > 0) caps |= AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetStopPos;
        *pCaps = caps;
        return S_OK;
    }
    HRESULT CheckCapabilities(DWORD* pCaps) override {
        if (!pCaps) return E_POINTER;
        DWORD have = 0;
        GetCapabilities(&have);
        DWORD want = *pCaps;
        *pCaps = want & have;
        if (*pCaps == want) return S_OK;
        return *pCaps ? S_FALSE : E_FAIL;
    }
    HRESULT GetDuration(LONGLONG* pDuration) override {
        if (!pDuration) return E_POINTER;
        LONGLONG d = QueryDuration();
        if (d <= 0) return E_FAIL;
        *pDuration = d;
        return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG* pStop) override { return GetDuration(pStop); }
    HRESULT GetCurrentPosition(LONGLONG* pCurrent) override {
        if (!pCurrent) return E_POINTER;
        gint64 pos = 0;
        if (!gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &pos) || pos < 0) return E_FAIL;
        *pCurrent = pos / 100;
        return S_OK;
    }
    HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override {
        DWORD how = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
        if ((dwStopFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning && !pStop) return E_POINTER;
        if (how == AM_SEEKING_NoPositioning) return S_OK;
        if (!pCurrent) return E_POINTER;
        if (!IsSeekable()) return E_FAIL;
        LONGLONG target = *pCurrent;
        if (how == AM_SEEKING_RelativePositioning) {
            LONGLONG now = 0;
            if (FAILED(GetCurrentPosition(&now))) return E_FAIL;
            target += now;
        }
        if (target < 0) target = 0;
        return SeekAt(static_cast<gint64>(target) * 100, m_rate) ? S_OK : E_FAIL;
    }
    HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override {
        HRESULT hr = S_OK;
        if (pCurrent) hr = GetCurrentPosition(pCurrent);
        if (pStop && SUCCEEDED(hr)) hr = GetStopPosition(pStop);
        return hr;
    }
    HRESULT SetRate(double dRate) override {
        // forward only, within what keeps speech understandable (the sound keeps its pitch)
        if (!(dRate >= 0.25 && dRate <= 4.0)) return E_INVALIDARG;
        if (dRate == m_rate) return S_OK;
        if (!IsSeekable()) return E_FAIL;
        // right after a seek the pipeline knows no position until its data arrive: that seek's
        gint64 pos = 0;
        if (!gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &pos) || pos < 0) pos = m_lastSeek;
        if (pos < 0 || !SeekAt(pos, dRate)) return E_FAIL;
        m_rate = dRate;
        return S_OK;
    }
    HRESULT GetRate(double* pdRate) override {
        if (!pdRate) return E_POINTER;
        *pdRate = m_rate;
        return S_OK;
    }

    // ---- IVideoWindow ----
    HRESULT put_Owner(OAHWND Owner) override {
        if (!m_videoRenderer) return E_NOINTERFACE;
        m_owner = Owner;
        std::uintptr_t xid = Owner ? GetNativeWindowId(reinterpret_cast<HWND>(Owner)) : 0;
        // The new handle is stored before the lock is taken. If the sink asks for its window
        // first, m_overlay is set by the time the lock is held and the handle is given to it
        // below; if it asks later, SyncHandler finds the handle in m_xid.
        std::uintptr_t old = m_xid.exchange(xid);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Handing a sink 0 would make some open a window of their own; without an owner the
        // graph is stopped and about to go anyway.
        if (m_overlay && xid != old && xid != 0) {
            gst_video_overlay_set_window_handle(m_overlay.get(), xid);
            ApplyRectLocked();
        }
        return S_OK;
    }
    HRESULT get_Owner(OAHWND* Owner) override { return GetVideoWindowValue(Owner, m_owner); }
    HRESULT put_MessageDrain(OAHWND Drain) override { return PutVideoWindowValue(m_drain, Drain); }
    HRESULT get_MessageDrain(OAHWND* Drain) override { return GetVideoWindowValue(Drain, m_drain); }
    HRESULT put_WindowStyle(LONG style) override { return PutVideoWindowValue(m_style, style); }
    HRESULT get_WindowStyle(LONG* style) override { return GetVideoWindowValue(style, m_style); }
    HRESULT put_Visible(LONG visible) override {
        if (!m_videoRenderer) return E_NOINTERFACE;
        m_visible = visible ? OATRUE : OAFALSE;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Showing again repaints the last picture over whatever the view drew meanwhile.
        if (m_overlay && m_visible) gst_video_overlay_expose(m_overlay.get());
        return S_OK;
    }
    HRESULT get_Visible(LONG* visible) override { return GetVideoWindowValue(visible, m_visible); }
    HRESULT SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) override {
        if (!m_videoRenderer) return E_NOINTERFACE;
        if (Width < 0 || Height < 0) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored as edges: left 10 and width 640 give a right edge of 650, and GetWindowPosition
        // subtracts them again.
        m_rect = {Left, Top, Left + Width, Top + Height};
        m_hasRect = true;
        // Does nothing until the sink has asked for its window; SyncHandler applies the stored
        // rectangle at that point.
        ApplyRectLocked();
        ApplyFitLocked();
        return S_OK;
    }
    HRESULT GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override {
        if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
        if (!m_videoRenderer) return E_NOINTERFACE;
        std::lock_guard<std::mutex> lock(m_mutex);
        *pLeft = m_rect.left;
        *pTop = m_rect.top;
        *pWidth = m_rect.right - m_rect.left;
        *pHeight = m_rect.bottom - m_rect.top;
        return S_OK;
    }

    // ---- IBasicVideo ----
    HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) override {
        if (!pWidth || !pHeight) return E_POINTER;
        if (!m_videoRenderer) return E_NOINTERFACE;
        GstRef<GstCaps> caps;
        // What the renderer has negotiated comes first; before that the caps of the rendered pin's
        // media type stand in.
        if (auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_videoRenderer, "sink")))
            caps.reset(gst_pad_get_current_caps(pad.get()));
        if (!caps && !m_videoCaps.empty()) caps.reset(gst_caps_from_string(m_videoCaps.c_str()));
        if (!caps) return VFW_E_NOT_CONNECTED;
        gint w = 0, h = 0, parN = 1, parD = 1;
        bool ok = false;
        if (gst_caps_get_size(caps.get()) > 0) {
            GstStructure* s = gst_caps_get_structure(caps.get(), 0);
            ok = gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h) && w > 0 && h > 0;
            // A missing or unusable aspect counts as square pixels. With 8/9, a picture 720 pixels
            // wide is told as 640 wide, and the height stays.
            if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) || parN <= 0 || parD <= 0)
                parN = parD = 1;
        }
        if (!ok) return E_FAIL;
        // The size the picture is shown at: non-square pixels are widened.
        *pWidth = static_cast<LONG>(static_cast<gint64>(w) * parN / parD);
        *pHeight = h;
        return S_OK;
    }

    // ---- IBasicAudio ----
    HRESULT put_Volume(LONG lVolume) override {
        if (!m_audioRenderer || !m_volume) return E_NOTIMPL;
        // Hundredths of a decibel: 0 is full volume and -10000 is silence, so the graph does not
        // amplify.
        if (lVolume < -10000 || lVolume > 0) return E_INVALIDARG;
        m_level = lVolume;
        ApplyVolume();
        return S_OK;
    }
    HRESULT get_Volume(LONG* plVolume) override {
        if (!plVolume) return E_POINTER;
        if (!m_audioRenderer || !m_volume) return E_NOTIMPL;
        *plVolume = m_level;
        return S_OK;
    }
    HRESULT put_Balance(LONG lBalance) override {
        if (!m_audioRenderer) return E_NOTIMPL;
        // The centre is the one balance supported, which is also what get_Balance answers.
        return lBalance == 0 ? S_OK : E_NOTIMPL;
    }
    HRESULT get_Balance(LONG* plBalance) override {
        if (!plBalance) return E_POINTER;
        if (!m_audioRenderer) return E_NOTIMPL;
        *plBalance = 0;
        return S_OK;
    }

    // ---- IKorvoStreamTitle ----
    HRESULT GetStreamTitle(OLECHAR** ppTitle) override {
        if (!ppTitle) return E_POINTER;
        std::u16string title;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied under the lock, as it is guarded by it, so that the allocation below runs
            // without holding it.
            title = m_streamTitle;
        }
        // The caller owns the block and frees it with CoTaskMemFree; the extra unit is for the
        // terminator. Without a title the caller still gets an allocated string, with S_FALSE.
        auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((title.size() + 1) * sizeof(OLECHAR)));
        if (!p) return E_OUTOFMEMORY;
        std::copy(title.begin(), title.end(), p);
        p[title.size()] = 0;
        *ppTitle = p;
        return title.empty() ? S_FALSE : S_OK;
    }

    // ---- IMediaEventSink: filters' own events (any thread)
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override {
        // Goes straight to the event queue and past the bus, so it does not wait for the graph's
        // thread to read messages.
        Queue({code, param1, param2}, true);
        return S_OK;
    }

    // ---- IKorvoVideoGeometry
    BOOL MapToPicture(LONG x, LONG y, LONG* pX, LONG* pY) override {
        if (!pX || !pY || !m_videoRenderer) return FALSE;
        gint w = 0, h = 0;
        if (!PictureSize(w, h)) return FALSE;
        std::lock_guard<std::mutex> lock(m_mutex);
        const LONG rw = m_rect.right - m_rect.left, rh = m_rect.bottom - m_rect.top;
        if (!m_hasRect || rw <= 0 || rh <= 0) return FALSE;
        // The right and bottom edges lie outside, so the results stay below w and h. With a
        // rectangle 640 wide starting at 100 and a picture 720 wide, x = 420 gives 320 * 720 / 640
        // = 360.
        if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return FALSE;
        *pX = static_cast<LONG>(static_cast<gint64>(x - m_rect.left) * w / rw);
        *pY = static_cast<LONG>(static_cast<gint64>(y - m_rect.top) * h / rh);
        return TRUE;
    }

    // ---- IKorvoGraphStatus ----
    HRESULT GetErrorText(OLECHAR** ppText) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CopyText(m_errorText, ppText);
    }
    HRESULT GetMissingOutput(BOOL bVideo, OLECHAR** ppText) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CopyText(bVideo ? m_missingVideo : m_missingAudio, ppText);
    }

private:
    static HRESULT CopyText(const std::u16string& text, OLECHAR** ppText) {
        if (!ppText) return E_POINTER;
        auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
        if (!p) return E_OUTOFMEMORY;
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        *ppText = p;
        return text.empty() ? S_FALSE : S_OK;
    }

    /// Whether the renderer's devices open (READY), tried on its own before it joins the
    /// pipeline, so its failure stays out of the graph's bus; false with GStreamer's text.
    static bool OpensOutput(GstElement* bin, std::string& why) {
        auto bus = GstRef<GstBus>::Adopt(gst_bus_new());
        gst_element_set_bus(bin, bus.get());
        const bool ok = gst_element_set_state(bin, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        if (!ok) {
            if (auto m = GstRef<GstMessage>::Adopt(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR))) {
                GErrorPtr err;
                gst_message_parse_error(m.get(), Out(err), nullptr);
                if (err && err->message) why = err->message;
            }
        }
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_element_set_bus(bin, nullptr);
        return ok;
    }

    /// The picture's size in its own pixels: what the renderer receives, else what it was told.
    bool PictureSize(gint& w, gint& h) {
        GstRef<GstCaps> caps;
        if (auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_videoRenderer, "sink")))
            caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(pad.get()));
        if (!caps && !m_videoCaps.empty()) caps = GstRef<GstCaps>::Adopt(gst_caps_from_string(m_videoCaps.c_str()));
        if (!caps) return false;
        const GstStructure* s = gst_caps_get_size(caps.get()) > 0 ? gst_caps_get_structure(caps.get(), 0) : nullptr;
        return s && gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h) && w > 0 && h > 0;
    }

    // Video-window properties exist only while the graph renders video.
    template <class T>
    HRESULT PutVideoWindowValue(T& field, T value) {
        if (!m_videoRenderer) return E_NOINTERFACE;
        field = value;
        return S_OK;
    }
    template <class T>
    HRESULT GetVideoWindowValue(T* out, const T& field) const {
        if (!out) return E_POINTER;
        if (!m_videoRenderer) return E_NOINTERFACE;
        *out = field;
        return S_OK;
    }

    // The filter pointer carries the list's reference; the element is borrowed from that filter
    // and valid as long as the entry is.
    struct FilterEntry {
        IBaseFilter* filter;
        GstElement* element;
        std::u16string name;
    };

    // The order matters: watch and sync handler go first so that neither is called for a dying
    // object, NULL then stops the streaming threads, and only after that are filters, sink and
    // pipeline let go. RemoveFilter erases the entry it is given, so the loop takes the last one
    // until none is left.
    virtual ~CFilterGraph() {
        if (m_watch) g_source_remove(m_watch);
        gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        while (!m_filters.empty()) RemoveFilter(m_filters.back().filter);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_overlay.reset();
            m_fit.reset();
        }
        m_volume.reset();
        m_bus.reset();
        m_pipeline.reset();
        // The streaming threads' heaps keep what they freed unless asked to give it back.
        malloc_trim(0);
    }

    GstBin* Pipeline() const { return GST_BIN(m_pipeline.get()); }

    // Frees each pin of the filter at both levels: the pin connection, if there is a peer pin, and
    // whatever pad link remains after it.
    void DisconnectPins(IBaseFilter* pFilter) {
        IEnumPins* pEnum = nullptr;
        if (FAILED(pFilter->EnumPins(&pEnum))) return;
        IPin* pin = nullptr;
        while (pEnum->Next(1, &pin, nullptr) == S_OK) {
            IPin* peer = nullptr;
            if (SUCCEEDED(pin->ConnectedTo(&peer))) {
                // Both ends keep a connection of their own, so each has to be told; the peer is
                // only reachable before this pin lets go.
                peer->Disconnect();
                peer->Release();
            }
            pin->Disconnect();
            // A renderer is linked at pad level only.
            IKorvoGstPin* gp = nullptr;
            if (SUCCEEDED(pin->QueryInterface(IID_IKorvoGstPin, reinterpret_cast<void**>(&gp)))) {
                GstPad* pad = gp->GetGstPad();
                if (auto peerPad = GstRef<GstPad>::Adopt(gst_pad_get_peer(pad))) {
                    // gst_pad_unlink wants the source pad first, so the pin's direction decides
                    // the order.
                    if (GST_PAD_IS_SRC(pad))
                        gst_pad_unlink(pad, peerPad.get());
                    else
                        gst_pad_unlink(peerPad.get(), pad);
                }
                gp->Release();
            }
            pin->Release();
        }
        pEnum->Release();
    }

    // A flushing seek to the position (ns) that plays on at the rate.
    bool SeekAt(gint64 position, double rate) {
        m_lastSeek = position;
        return gst_element_seek(m_pipeline.get(), rate, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE) != FALSE;
    }
    bool IsSeekable() {
        if (IsLive()) return false;
        auto q = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
        gboolean seekable = FALSE;
        bool answered = gst_element_query(m_pipeline.get(), q.get());
        if (answered) gst_query_parse_seeking(q.get(), nullptr, &seekable, nullptr, nullptr);
        if (answered) return seekable;
        return SourceSeekable();
    }

    bool SourceSeekable() {
        // The first filter that offers the source interface decides; later ones are not asked.
        for (auto& f : m_filters) {
            IKorvoGstSource* src = nullptr;
            if (SUCCEEDED(f.filter->QueryInterface(IID_IKorvoGstSource, reinterpret_cast<void**>(&src)))) {
                LONGLONG d = 0;
                BOOL seekable = FALSE, live = FALSE;
                src->GetStreamInfo(&d, &seekable, &live);
                src->Release();
                return seekable && !live;
            }
        }
        return false;
    }

    LONGLONG QueryDuration() {
        LONGLONG discovered = 0;
        for (auto& f : m_filters) {
            IKorvoGstSource* src = nullptr;
            if (SUCCEEDED(f.filter->QueryInterface(IID_IKorvoGstSource, reinterpret_cast<void**>(&src)))) {
                BOOL seekable = FALSE, live = FALSE;
                src->GetStreamInfo(&discovered, &seekable, &live);
                src->Release();
                // For a live source the length is 0 whatever the pipeline would answer, so
                // GetDuration fails and no duration capability is offered.
                if (live) return 0;
                break;
            }
        }
        gint64 d = 0;
        if (gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &d) && d > 0) return d / 100;
        // Some parsers (MP3) know no duration until they have read the file.
        return discovered;
    }

    void ApplyVolume() {
        if (!m_volume) return;
        // The element wants a linear factor: level 0 gives 1.0 and -2000, which is -20 dB, gives
        // 0.1. At the bottom of the range the formula would leave 0.00001, so that value is made
        // true silence.
        double gain = m_level <= -10000 ? 0.0 : std::pow(10.0, m_level / 2000.0);
        g_object_set(m_volume.get(), "volume", gain, nullptr);
    }

    // Call with m_mutex held, as a streaming thread may replace m_overlay.
    void ApplyRectLocked(bool expose = true) {
        // The rectangle is a place inside the owner window; a sink's own window keeps its size.
        if (!m_overlay || !m_hasRect || !m_xid) return;
        gst_video_overlay_set_render_rectangle(m_overlay.get(), m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                                               m_rect.bottom - m_rect.top);
        // Not before the sink has drawn once: some sinks have no window to configure yet.
        if (expose) gst_video_overlay_expose(m_overlay.get());
    }

    // Call with m_mutex held. Does nothing for a renderer without a caps filter of that name.
    void ApplyFitLocked() {
        if (!m_fit || !m_hasRect) return;
        const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
        // An empty rectangle makes no usable caps, and setting the same size again would only
        // cause a needless negotiation.
        if (w <= 0 || h <= 0 || (w == m_fitWidth && h == m_fitHeight)) return;
        m_fitWidth = w;
        m_fitHeight = h;
        // Only width and height are fixed; the pixel format is left for the scaler and the sink to
        // agree on.
        auto caps = GstRef<GstCaps>::Adopt(
            gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, w, "height", G_TYPE_INT, h, nullptr));
        g_object_set(m_fit.get(), "caps", caps.get(), nullptr);
    }

    // Streaming threads: errors are told where they happen (the graph may be gone before its
    // thread reads the bus), and the window handle is handed over here, as the overlay requires.
    static GstBusSyncReply SyncHandler(GstBus*, GstMessage* m, gpointer data) {
        auto* self = static_cast<CFilterGraph*>(data);
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(m) == GST_MESSAGE_WARNING) {
            self->Diagnose(m);
            // PASS leaves the message on the bus, where Translate makes EC_ERRORABORT of an error.
            return GST_BUS_PASS;
        }
        if (!gst_is_video_overlay_prepare_window_handle_message(m)) return GST_BUS_PASS;
        GstVideoOverlay* overlay = GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(m));
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Kept with a reference of its own, so that put_Owner and the rectangle calls can reach
        // the sink later from the graph's thread.
        if (self->m_overlay.get() != overlay) self->m_overlay = GstRef<GstVideoOverlay>::Ref(overlay);
        // The owner window handles the mouse and keys (the wheel steps the volume there).
        gst_video_overlay_handle_events(overlay, FALSE);
        // Without an owner nothing is handed over now; put_Owner does it later through m_overlay.
        if (self->m_xid) gst_video_overlay_set_window_handle(overlay, self->m_xid);
        self->ApplyRectLocked(false);
        // A handler that answers GST_BUS_DROP has to release the message itself.
        gst_message_unref(m);
        return GST_BUS_DROP;
    }

    static gboolean BusWatch(GstBus*, GstMessage* m, gpointer data) {
        static_cast<CFilterGraph*>(data)->Translate(m, true);
        // Keeps the watch installed; the other answer would remove it and end the flow of events.
        return G_SOURCE_CONTINUE;
    }

    // On the graph's own thread: a bus message becomes an event, and the window hears of it.
    void Translate(GstMessage* m, bool notify) {
        for (auto& f : m_filters) {
            IKorvoGstBusClient* client = nullptr;
            if (SUCCEEDED(f.filter->QueryInterface(IID_IKorvoGstBusClient, reinterpret_cast<void**>(&client)))) {
                client->OnBusMessage(m);
                client->Release();
            }
        }
        GraphEvent e{};
        switch (GST_MESSAGE_TYPE(m)) {
            case GST_MESSAGE_EOS: e = {EC_COMPLETE, S_OK, 0}; break;
            case GST_MESSAGE_ERROR: {
                // The first error is the cause; those after it mostly say the streaming stopped.
                GErrorPtr err;
                gst_message_parse_error(m, Out(err), nullptr);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_errorText.empty() && err && err->message && g_utf8_validate(err->message, -1, nullptr))
                    m_errorText = OleOfUtf8(err->message);
                e = {EC_ERRORABORT, E_FAIL, 0};
                break;
            }
            case GST_MESSAGE_BUFFERING: {
                gint percent = 100;
                gst_message_parse_buffering(m, &percent);
                if (!OnBuffering(percent)) return;
                e = {EC_KORVO_BUFFERING, percent, 0};
                break;
            }
            case GST_MESSAGE_CLOCK_LOST:
                // The clock's provider went away: going through PAUSED makes the pipeline
                // choose a new one.
                if (m_target == GST_STATE_PLAYING && !m_buffering) {
                    gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
                    gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
                }
                return;
            case GST_MESSAGE_TAG:
                if (!TakeStreamTitle(m)) return;
                e = {EC_KORVO_STREAM_TITLE, 0, 0};
                break;
            case GST_MESSAGE_ELEMENT: {
                if (!gst_message_has_name(m, kKorvoRecordingFailedMessage)) return;
                gint err = 0;
                gst_structure_get_int(gst_message_get_structure(m), "errno", &err);
                e = {EC_KORVO_RECORDING, err, 0};
                break;
            }
            default: return;
        }
        Queue(e, notify);
    }

    // The event is stored before the window is told, so the window's handler can find it with
    // GetEvent. The target is copied and the lock released first, so PostMessage runs without the
    // lock.
    void Queue(const GraphEvent& e, bool notify) {
        HWND hwnd = nullptr;
        UINT msg = 0;
        LONG_PTR inst = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(e);
            hwnd = m_notify;
            msg = m_notifyMsg;
            inst = m_notifyData;
        }
        if (notify && hwnd && m_notifyFlags == 0) PostMessage(hwnd, msg, 0, static_cast<LPARAM>(inst));
    }

    /// The error's or warning's message and debug text go to the debug log; on an error the
    /// pipeline is drawn as a dot file when GST_DEBUG_DUMP_DOT_DIR names a folder.
    void Diagnose(GstMessage* m) {
        // Reads only the message and the pipeline, none of the members that m_mutex guards, so it
        // can run on the posting thread without the lock.
        GErrorPtr err;
        GPtr<gchar> debug;
        const bool error = GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR;
        if (error)
            gst_message_parse_error(m, Out(err), Out(debug));
        else
            gst_message_parse_warning(m, Out(err), Out(debug));
        DebugLog("graph %s from %s: %s (%s)", error ? "error" : "warning", GST_MESSAGE_SRC_NAME(m),
                 err ? err->message : "", debug ? debug.get() : "");
        if (error)
            GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(m_pipeline.get()), GST_DEBUG_GRAPH_SHOW_ALL, "korvo-error");
    }

    /// Buffering of a network stream: once its buffer was full, a running graph that runs short
    /// waits paused below 100 % and runs again at 100 %. While the buffer first fills the
    /// stream already plays (as soon as it has prerolled); a live source never waits. Only a
    /// wait is told: its percentages, and its end (100); false otherwise. (A stream that comes
    /// in real time keeps its buffer low all along, and plays on.)
    bool OnBuffering(int percent) {
        if (IsLive()) return false;
        const bool wasWaiting = m_buffering;
        if (percent < 100) {
            if (m_filled && !m_buffering && m_target == GST_STATE_PLAYING) {
                gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
                m_buffering = true;
            }
        } else {
            m_filled = true;
            if (m_buffering && m_target == GST_STATE_PLAYING)
                gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
            m_buffering = false;
        }
        if (!m_buffering && !wasWaiting) return false;
        if (m_buffering && wasWaiting && percent == m_bufferPercent) return false;
        m_bufferPercent = percent;
        return true;
    }

    bool IsLive() {
        // One live source makes the whole graph live, so the search goes on past sources that are
        // not.
        for (auto& f : m_filters) {
            IKorvoGstSource* src = nullptr;
            if (SUCCEEDED(f.filter->QueryInterface(IID_IKorvoGstSource, reinterpret_cast<void**>(&src)))) {
                LONGLONG d = 0;
                BOOL seekable = FALSE, live = FALSE;
                src->GetStreamInfo(&d, &seekable, &live);
                src->Release();
                if (live) return true;
            }
        }
        return false;
    }

    // A title tag that differs from the last one is kept; every sink and parser repeats the
    // tags, so only a change is worth an event. Control characters become spaces and format
    // controls go (PlainName): the title goes into one-line texts (window title, status line,
    // the tool's output, a recording's name).
    bool TakeStreamTitle(GstMessage* m) {
        GstRef<GstTagList> tags;
        gst_message_parse_tag(m, Out(tags));
        if (!tags) return false;
        GPtr<gchar> raw;
        gst_tag_list_get_string(tags.get(), GST_TAG_TITLE, Out(raw));
        if (!raw) return false;
        std::u16string title =
            PlainName(CString(OleOfUtf8(g_utf8_validate(raw.get(), -1, nullptr) ? raw.get() : ""))).str();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (title.empty() || title == m_streamTitle) return false;
        m_streamTitle = std::move(title);
        return true;
    }

    GstRef<GstElement> m_pipeline;
    GstRef<GstBus> m_bus;
    // 0 while there is no watch; the destructor needs the id to remove it.
    guint m_watch = 0;
    std::vector<FilterEntry> m_filters;     // each holds one reference
    GstElement* m_videoRenderer = nullptr;  // owned by the pipeline
    GstElement* m_audioRenderer = nullptr;  // owned by the pipeline
    GstRef<GstElement> m_volume;
    std::string m_videoCaps;
    // Hundredths of a decibel, as put_Volume takes them; starts at full volume.
    LONG m_level = 0;
    // The state the graph's user asked for, and whether buffering holds it paused (graph thread).
    GstState m_target = GST_STATE_NULL;
    bool m_buffering = false;
    bool m_filled = false;  // the stream's buffer was full once
    // Starts at -1 so that the first percentage, 0 included, counts as a change.
    int m_bufferPercent = -1;

    double m_rate = 1.0;     // the speed of the last seek (the user-interface thread's)
    gint64 m_lastSeek = -1;  // where it went (ns)
    std::mutex m_mutex;      // guards the event queue, the texts below, the notify target and the overlay
    std::deque<GraphEvent> m_events;
    std::u16string m_streamTitle;
    std::u16string m_errorText;
    std::u16string m_missingVideo;  // why the picture plays into nothing; empty when it shows
    std::u16string m_missingAudio;
    HWND m_notify = nullptr;
    UINT m_notifyMsg = 0;
    LONG_PTR m_notifyData = 0;
    LONG m_notifyFlags = 0;
    GstRef<GstVideoOverlay> m_overlay;
    GstRef<GstElement> m_fit;  // the renderer's "fit" caps filter, if it has one
    int m_fitWidth = 0;
    int m_fitHeight = 0;
    RECT m_rect{};
    bool m_hasRect = false;

    // Atomic because put_Owner writes it before taking the lock, while SyncHandler may read it on
    // a streaming thread.
    std::atomic<std::uintptr_t> m_xid{0};
    OAHWND m_owner = 0;
    OAHWND m_drain = 0;
    LONG m_style = 0;
    LONG m_visible = OATRUE;
};

}  // namespace

// The reference from new is dropped after QueryInterface has added the caller's. For an interface
// the graph does not offer, that drop destroys the graph and the caller gets null.
HRESULT CreateFilterGraph(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    auto* g = new CFilterGraph();
    HRESULT hr = g->QueryInterface(riid, ppv);
    g->Release();
    return hr;
}

// Dispatches what is ready in the calling thread's context without waiting for more, such as a
// graph's bus watch or the DVD navigator's timer. Call it on the thread that created them, since
// they are attached to that thread's context. True when at least one dispatch took place.
bool PumpGraphMessages() {
    GMainContext* ctx = g_main_context_get_thread_default();
    if (!ctx) ctx = g_main_context_default();
    bool any = false;
    while (g_main_context_iteration(ctx, FALSE)) any = true;
    return any;
}
