/*
 * Gives COM-style filters and pins a body of GStreamer objects: a filter wraps one bin, and each
 * of its pins wraps a ghost pad on that bin. A connection starts at an output pin's Connect, which
 * asks the input pin's ReceiveConnection, which in turn asks its filter's virtual checks; the pads
 * are linked only after the input has agreed. Media types travel with that call and can carry
 * GStreamer caps as text in their format block. Pins have no count of their own: their references
 * land on the filter, which deletes them when it dies. Text crosses between UTF-16 at the COM side
 * and UTF-8 at the GStreamer side through the helpers here.
 */
#include "platform/dshow/GstFilter.h"

#include <algorithm>
#include <mutex>

namespace {

// Position 0 stands for the pin's own type with its format block, and position i above 0 for
// m_more[i - 1]. With one extra major type Count() is 2 and the valid positions are 0 and 1.
class CEnumMediaTypesImpl : public CSingleInterfaceUnknown<IEnumMediaTypes, IID_IEnumMediaTypes> {
public:
    CEnumMediaTypesImpl(const AM_MEDIA_TYPE& mt, std::vector<GUID> more, ULONG pos = 0)
        : m_more(std::move(more)), m_pos(pos) {
        CopyMediaType(&m_mt, &mt);
    }
    HRESULT Next(ULONG c, AM_MEDIA_TYPE** pp, ULONG* pFetched) override {
        if (!pp) return E_POINTER;
        ULONG fetched = 0;
        // An output pin without a known type (nothing loaded) offers none.
        const bool has = !(m_mt.majortype == GUID_NULL);
        // Stops at the requested number or at the end of the list, whichever comes first. A pin
        // without a type leaves fetched at 0, whatever extra types it has.
        while (fetched < c && has && m_pos < Count()) {
            if (m_pos == 0) {
                pp[fetched++] = CreateMediaType(&m_mt);
            } else {
                // An extra type is known by its major type alone, so it goes out without a format
                // block and CapsOfMediaType gives empty text for it.
                AM_MEDIA_TYPE other{};
                other.majortype = m_more[m_pos - 1];
                other.subtype = MEDIASUBTYPE_None;
                pp[fetched++] = CreateMediaType(&other);
            }
            ++m_pos;
        }
        if (pFetched) *pFetched = fetched;
        // Asking for 3 when 2 are left hands out 2 and returns S_FALSE, so a caller has to read
        // pFetched to know how many entries are valid.
        return fetched == c ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG c) override {
        m_pos += c;
        // Landing exactly on the end still counts as success. A position beyond it is kept, and a
        // following Next then hands out nothing.
        return m_pos <= Count() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMediaTypes** pp) override {
        if (!pp) return E_POINTER;
        *pp = new CEnumMediaTypesImpl(m_mt, m_more, m_pos);
        return S_OK;
    }

private:
    virtual ~CEnumMediaTypesImpl() { FreeMediaType(m_mt); }
    ULONG Count() const { return 1 + static_cast<ULONG>(m_more.size()); }
    AM_MEDIA_TYPE m_mt{};
    std::vector<GUID> m_more;
    ULONG m_pos;
};

/// The filter's pins; the pins live as long as their filter, so it holds the filter.
class CEnumPinsImpl : public CEnumInterfaces<IEnumPins, IID_IEnumPins, IPin, CGstPin> {
public:
    CEnumPinsImpl(IBaseFilter* pFilter, std::vector<CGstPin*> pins, ULONG pos = 0)
        : CEnumInterfaces(std::move(pins), pos), m_pFilter(pFilter) {
        // The items are plain pointers to pins that the filter's destructor deletes; this
        // reference keeps them valid for as long as the enumerator lives.
        m_pFilter->AddRef();
    }
    HRESULT Clone(IEnumPins** pp) override {
        if (!pp) return E_POINTER;
        *pp = new CEnumPinsImpl(m_pFilter, m_items, static_cast<ULONG>(m_pos));
        return S_OK;
    }

private:
    virtual ~CEnumPinsImpl() { m_pFilter->Release(); }
    IBaseFilter* m_pFilter;
};

// The caller owns the result and frees it with CoTaskMemFree, as FindPin does. The size includes
// the terminator: "Korvo" takes 6 units, 12 bytes.
OLECHAR* TaskString(const std::u16string& s) {
    auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
    return p;
}

// Cuts a name that is too long and still terminates it: with cap 4, "Video" becomes "Vid" plus the
// zero. cap must be at least 1, because cap - 1 is unsigned.
void CopyName(OLECHAR* dst, std::size_t cap, const std::u16string& s) {
    std::size_t n = std::min(s.size(), cap - 1);
    std::memcpy(dst, s.data(), n * sizeof(OLECHAR));
    dst[n] = 0;
}

}  // namespace

void KorvoGstInit() {
    static std::once_flag once;
    // Class factories call this before every creation, possibly from several threads; call_once
    // makes late callers wait until the ranks are set. A host that has already initialised
    // GStreamer keeps its setup.
    std::call_once(once, [] {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        // Without a display dfbvideosink takes over the console and crashes; cdparanoiasrc
        // cannot open disc images and would outrank the source that can.
        for (const char* name : {"dfbvideosink", "cdparanoiasrc"}) {
            // The lookup gives null when the plugin is not installed, and the name is then
            // skipped. Rank none only takes an element out of automatic selection; it can still be
            // created by name.
            if (auto f = GstRef<GstElementFactory>::Adopt(gst_element_factory_find(name)))
                gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(f.get()), GST_RANK_NONE);
        }
        // MPEG audio (most radio stations) decodes with mpg123, ahead of libav's decoder of the
        // same rank: its plugin loads in a millisecond, libav's in some 80 ms, which would be
        // most of a station's time to sound.
        if (auto f = GstRef<GstElementFactory>::Adopt(gst_element_factory_find("mpg123audiodec")))
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(f.get()), GST_RANK_SECONDARY);
    });
}

// The result owns its format block, so whoever receives it must release it with FreeMediaType.
AM_MEDIA_TYPE MakeCapsMediaType(const GUID& major, const std::string& caps) {
    AM_MEDIA_TYPE mt{};
    mt.majortype = major;
    mt.subtype = MEDIASUBTYPE_None;
    mt.bFixedSizeSamples = FALSE;
    mt.bTemporalCompression = TRUE;
    mt.formattype = FORMAT_GstCaps;
    // The terminator is part of the block: "audio/mpeg" has 10 characters and gives cbFormat 11.
    mt.cbFormat = static_cast<ULONG>(caps.size() + 1);
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(mt.cbFormat));
    std::memcpy(mt.pbFormat, caps.c_str(), mt.cbFormat);
    return mt;
}

std::string CapsOfMediaType(const AM_MEDIA_TYPE& mt) {
    if (!(mt.formattype == FORMAT_GstCaps) || mt.cbFormat == 0 || !mt.pbFormat) return {};
    // The length is bounded by cbFormat, so a block without a terminator is not read past its end.
    return std::string(reinterpret_cast<const char*>(mt.pbFormat),
                       strnlen(reinterpret_cast<const char*>(mt.pbFormat), mt.cbFormat));
}

std::string Utf8OfOle(LPCOLESTR text) {
    if (!text) return {};
    glong n = 0;
    while (text[n]) ++n;
    // n counts UTF-16 units, not characters. Malformed input makes the conversion return null,
    // which TakeString turns into an empty string.
    return TakeString(g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), n, nullptr, nullptr, nullptr));
}

std::u16string OleOfUtf8(const std::string& text) {
    glong n = 0;
    // n receives the number of UTF-16 units written, which sizes the result below. Invalid UTF-8
    // leaves s null and gives empty text.
    GPtr<gunichar2> s(g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &n, nullptr));
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s.get()), static_cast<std::size_t>(n)) : u"";
}

GstElement* DropIntoFakeSink(GstElement* bin, GstPad* pad) {
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(bin), sink);
    // A new element starts in the NULL state, where its pad refuses data. Bringing it to the bin's
    // state before the link means the first buffer meets a sink that is ready.
    gst_element_sync_state_with_parent(sink);
    auto sp = GstRef<GstPad>::Adopt(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sp.get());
    return sink;
}

// ---- CGstPin ----

CGstPin::CGstPin(CGstFilter* pFilter, PIN_DIRECTION dir, const char16_t* name, GstPad* ghostPad,
                 const AM_MEDIA_TYPE& mt)
    : m_pFilter(pFilter), m_dir(dir), m_name(name), m_pad(GstRef<GstPad>::Ref(ghostPad)), m_mt{} {
    // Takes a copy of the format block, so the caller keeps and frees its own.
    CopyMediaType(&m_mt, &mt);
}

CGstPin::~CGstPin() {
    if (m_pConnected) m_pConnected->Release();
    FreeMediaType(m_mt);
}

HRESULT CGstPin::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // IUnknown is answered through IPin every time, because both interfaces derive from IUnknown
    // and COM identity needs one fixed pointer per object.
    if (riid == IID_IUnknown || riid == IID_IPin) {
        *ppv = static_cast<IPin*>(this);
    } else if (riid == IID_IKorvoGstPin) {
        *ppv = static_cast<IKorvoGstPin*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Holding a pin therefore keeps the whole filter alive, and releasing the last reference to a pin
// destroys the filter together with all its pins.
ULONG CGstPin::AddRef() { return m_pFilter->AddRef(); }
ULONG CGstPin::Release() { return m_pFilter->Release(); }

// The old format block is freed before the new one is copied, so mt must not refer to this pin's
// own MediaType().
void CGstPin::SetMediaType(const AM_MEDIA_TYPE& mt) {
    FreeMediaType(m_mt);
    CopyMediaType(&m_mt, &mt);
}

HRESULT CGstPin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
    if (!pReceivePin) return E_POINTER;
    if (m_dir != PINDIR_OUTPUT) return E_UNEXPECTED;
    if (m_pConnected) return VFW_E_ALREADY_CONNECTED;
    if (!m_pFilter->Graph()) return VFW_E_NOT_IN_GRAPH;
    if (m_mt.majortype == GUID_NULL) return VFW_E_NO_ACCEPTABLE_TYPES;
    // A null pmt or one with a null major type means no preference. Otherwise only the major type
    // is compared; subtype and caps play no part.
    if (pmt && !(pmt->majortype == GUID_NULL) && !(pmt->majortype == m_mt.majortype)) return VFW_E_TYPE_NOT_ACCEPTED;

    IKorvoGstPin* pPeer = nullptr;
    if (FAILED(pReceivePin->QueryInterface(IID_IKorvoGstPin, reinterpret_cast<void**>(&pPeer))))
        return VFW_E_CANNOT_CONNECT;
    GstPad* peerPad = pPeer->GetGstPad();
    // The pad is borrowed from the peer pin. It outlives this Release because the caller still
    // holds pReceivePin.
    pPeer->Release();

    // The input side goes first: it may refuse, and its filter can react in OnInputConnected
    // before the pads are joined.
    HRESULT hr = pReceivePin->ReceiveConnection(this, &m_mt);
    if (FAILED(hr)) return hr;
    // Skips GStreamer's own hierarchy and caps checks, so the pins' type check above is what
    // decides; caps that do not fit show up only when they are negotiated. If the link fails, the
    // input pin has already recorded the connection and must be told to drop it.
    if (GST_PAD_LINK_FAILED(gst_pad_link_full(m_pad.get(), peerPad, GST_PAD_LINK_CHECK_NOTHING))) {
        pReceivePin->Disconnect();
        return VFW_E_CANNOT_CONNECT;
    }
    m_pConnected = pReceivePin;
    m_pConnected->AddRef();
    return S_OK;
}

HRESULT CGstPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
    if (!pConnector || !pmt) return E_POINTER;
    if (m_dir != PINDIR_INPUT) return E_UNEXPECTED;
    if (m_pConnected) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = m_pFilter->CheckConnection(this, pConnector, pmt);
    if (FAILED(hr)) return hr;
    m_pConnected = pConnector;
    m_pConnected->AddRef();
    // Runs with m_pConnected set but the pads not yet linked, so a subclass can still prepare its
    // pads or set output types here.
    m_pFilter->OnInputConnected(this, pmt);
    return S_OK;
}

// Undoes this pin's side only. Connected pins hold references to each other, and so keep each
// other's filters alive, until Disconnect has been called on both.
HRESULT CGstPin::Disconnect() {
    if (!m_pConnected) return S_FALSE;
    // The first of the two pins to disconnect unlinks the pads; the second finds no peer and only
    // drops its reference. gst_pad_unlink wants the source pad first, hence the choice by
    // direction.
    if (auto peer = GstRef<GstPad>::Adopt(gst_pad_get_peer(m_pad.get()))) {
        if (m_dir == PINDIR_OUTPUT)
            gst_pad_unlink(m_pad.get(), peer.get());
        else
            gst_pad_unlink(peer.get(), m_pad.get());
    }
    IPin* p = m_pConnected;
    // Cleared before the Release, which may destroy the peer's filter, so no stale pointer is left
    // here meanwhile.
    m_pConnected = nullptr;
    p->Release();
    return S_OK;
}

HRESULT CGstPin::ConnectedTo(IPin** pPin) {
    if (!pPin) return E_POINTER;
    *pPin = m_pConnected;
    if (!m_pConnected) return VFW_E_NOT_CONNECTED;
    m_pConnected->AddRef();
    return S_OK;
}

HRESULT CGstPin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // A renderer the graph added is linked at pad level only.
    if (!m_pConnected && !gst_pad_is_linked(m_pad.get())) {
        *pmt = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    // Once data flows the negotiated caps are the truth.
    if (auto caps = GstRef<GstCaps>::Adopt(gst_pad_get_current_caps(m_pad.get()))) {
        *pmt = MakeCapsMediaType(m_mt.majortype, TakeString(gst_caps_to_string(caps.get())));
        return S_OK;
    }
    // Linked but not negotiated yet: the answer is the type the pin offers or expects. As with the
    // caps above, the caller owns the format block.
    return CopyMediaType(pmt, &m_mt);
}

HRESULT CGstPin::QueryPinInfo(PIN_INFO* pInfo) {
    if (!pInfo) return E_POINTER;
    pInfo->pFilter = m_pFilter;
    // The caller gets a counted filter pointer in pInfo and has to release it.
    m_pFilter->AddRef();
    pInfo->dir = m_dir;
    CopyName(pInfo->achName, MAX_PIN_NAME, m_name);
    return S_OK;
}

HRESULT CGstPin::QueryDirection(PIN_DIRECTION* pPinDir) {
    if (!pPinDir) return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

HRESULT CGstPin::QueryId(OLECHAR** Id) {
    if (!Id) return E_POINTER;
    *Id = TaskString(m_name);
    return S_OK;
}

HRESULT CGstPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // A refusal is an answer, not an error, so each failure code of the filter's check becomes
    // S_FALSE.
    if (m_dir == PINDIR_INPUT) return SUCCEEDED(m_pFilter->CheckInputType(this, pmt)) ? S_OK : S_FALSE;
    return pmt->majortype == m_mt.majortype ? S_OK : S_FALSE;
}

HRESULT CGstPin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = new CEnumMediaTypesImpl(m_mt, m_alsoAccepted);
    return S_OK;
}

// ---- CGstFilter ----

CGstFilter::CGstFilter(const CLSID& clsid, const char* binName)
    : m_clsid(clsid), m_bin(GstRef<GstElement>::Sink(gst_bin_new(binName))) {}

CGstFilter::~CGstFilter() {
    // Deleted directly, since a pin's Release would count down the filter that is already being
    // destroyed.
    for (CGstPin* p : m_pins) delete p;
    // GStreamer requires an element to be in the NULL state before its last reference goes; m_bin
    // drops the filter's reference after this body.
    gst_element_set_state(m_bin.get(), GST_STATE_NULL);
}

HRESULT CGstFilter::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter) {
        *ppv = static_cast<IBaseFilter*>(this);
    } else if (riid == IID_IKorvoGstFilter) {
        *ppv = static_cast<IKorvoGstFilter*>(this);
    } else {
        // Returns without the AddRef below, so an override of QueryExtra has to add the reference
        // itself for each interface it answers.
        return QueryExtra(riid, ppv);
    }
    AddRef();
    return S_OK;
}

HRESULT CGstFilter::QueryExtra(REFIID, void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CGstFilter::Stop() {
    m_state = State_Stopped;
    return S_OK;
}
HRESULT CGstFilter::Pause() {
    m_state = State_Paused;
    return S_OK;
}
HRESULT CGstFilter::Run(REFERENCE_TIME) {
    m_state = State_Running;
    return S_OK;
}
// The timeout is ignored: state calls only store a value, so there is never a transition to wait
// for.
HRESULT CGstFilter::GetState(DWORD, FILTER_STATE* State) {
    if (!State) return E_POINTER;
    *State = m_state;
    return S_OK;
}
HRESULT CGstFilter::SetSyncSource(IReferenceClock* pClock) {
    m_pClock = pClock;
    return S_OK;
}
HRESULT CGstFilter::GetSyncSource(IReferenceClock** pClock) {
    if (!pClock) return E_POINTER;
    *pClock = m_pClock;
    return S_OK;
}

HRESULT CGstFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = new CEnumPinsImpl(this, m_pins);
    return S_OK;
}

HRESULT CGstFilter::FindPin(LPCOLESTR Id, IPin** ppPin) {
    if (!Id || !ppPin) return E_POINTER;
    for (CGstPin* p : m_pins) {
        OLECHAR* name = nullptr;
        p->QueryId(&name);
        // A pin's identifier is its name, compared exactly and with case. If two pins share a
        // name, the one added first is found.
        bool same = std::u16string(name) == std::u16string(Id);
        CoTaskMemFree(name);
        if (same) {
            p->AddRef();
            *ppPin = p;
            return S_OK;
        }
    }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CGstFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (!pInfo) return E_POINTER;
    CopyName(pInfo->achName, MAX_FILTER_NAME, m_name);
    pInfo->pGraph = m_pGraph;
    // pGraph may be null for a filter outside a graph; otherwise the caller receives a reference
    // to release.
    if (m_pGraph) m_pGraph->AddRef();
    return S_OK;
}

HRESULT CGstFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCOLESTR pName) {
    // A null graph marks the filter as outside any graph, after which Connect on its output pins
    // fails with VFW_E_NOT_IN_GRAPH.
    m_pGraph = pGraph;
    m_name = pName ? std::u16string(pName) : std::u16string();
    return S_OK;
}

HRESULT CGstFilter::QueryVendorInfo(OLECHAR** pVendorInfo) {
    if (!pVendorInfo) return E_POINTER;
    *pVendorInfo = TaskString(u"Korvo");
    return S_OK;
}

bool CGstPin::Accepts(const GUID& major) const {
    return major == m_mt.majortype ||
           std::find(m_alsoAccepted.begin(), m_alsoAccepted.end(), major) != m_alsoAccepted.end();
}

// Serves both QueryAccept and, through CheckConnection, real connections, so one override keeps
// the two answers in step. An override of CheckConnection alone does not affect QueryAccept.
HRESULT CGstFilter::CheckInputType(CGstPin* pPin, const AM_MEDIA_TYPE* pmt) {
    return pPin->Accepts(pmt->majortype) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CGstFilter::CheckConnection(CGstPin* pPin, IPin*, const AM_MEDIA_TYPE* pmt) {
    return CheckInputType(pPin, pmt);
}

void CGstFilter::OnInputConnected(CGstPin*, const AM_MEDIA_TYPE*) {}

CGstPin* CGstFilter::AddPin(PIN_DIRECTION dir, const char16_t* name, const char* padName, GstPad* target,
                            const AM_MEDIA_TYPE& mt) {
    // With a target the ghost pad takes its direction from that pad, so dir has to match it.
    // Without one the direction comes from dir, and a target can be set later, once the inner pad
    // exists.
    GstPad* ghost = target ? gst_ghost_pad_new(padName, target)
                           : gst_ghost_pad_new_no_target(padName, dir == PINDIR_OUTPUT ? GST_PAD_SRC : GST_PAD_SINK);
    gst_element_add_pad(m_bin.get(), ghost);  // the bin owns the floating ghost pad
    auto* pin = new CGstPin(this, dir, name, ghost, mt);
    // The order of AddPin calls is the order in which EnumPins lists the pins and FindPin searches
    // them.
    m_pins.push_back(pin);
    return pin;
}
