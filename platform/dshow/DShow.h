/*
 * Declares the contract between the player and the code that builds and runs a playback graph:
 * filters expose pins, pins are joined under a media type, and the graph is then controlled,
 * sought and watched for events through separate interfaces. Callers move between those interfaces
 * with QueryInterface and the IIDs at the end. Ownership follows COM: interface pointers handed
 * out carry a reference, and strings and media types handed out are task memory. The only code
 * with a body is the set of media type helpers, which keep allocation, copying and freeing
 * matched.
 */
#pragma once
// The DirectShow interfaces the player calls, with DirectShow's identifiers. Plain C++: the
// graph manager and the filter modules implement them on GStreamer.

#include "platform/dshow/ComBase.h"

using OAHWND = LONG_PTR;
using OAEVENT = LONG_PTR;
using OAFilterState = LONG;
using LONG_PTR_EVENT = LONG_PTR;
// Automation's true has all bits set, so it differs from TRUE (1); compare flags with OAFALSE
// rather than with TRUE.
constexpr LONG OATRUE = -1;
constexpr LONG OAFALSE = 0;

// Holds edges, not sizes: left 10 and right 330 make a width of 320.
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Media types and formats.
constexpr GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID MEDIATYPE_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// An undivided byte stream, as a file source delivers before a splitter has separated video from
// audio.
constexpr GUID MEDIATYPE_Stream = {0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr GUID MEDIATYPE_DVD_ENCRYPTED_PACK = {
    0xED0B916A, 0x044D, 0x11D1, {0xAA, 0x78, 0x00, 0xC0, 0x4F, 0xC3, 0x1D, 0x60}};
constexpr GUID MEDIATYPE_Subtitle = {0xE487EB08, 0x6B26, 0x4BE9, {0x9D, 0xD3, 0x99, 0x34, 0x34, 0xD3, 0x13, 0xFD}};
constexpr GUID MEDIASUBTYPE_None = {0xE436EB8E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
/// Our format block: the stream's GStreamer caps as a NUL-terminated UTF-8 string.
constexpr GUID FORMAT_GstCaps = {0x6B6F7276, 0x6F63, 0x6170, {0x73, 0x00, 0x47, 0x53, 0x54, 0x43, 0x41, 0x50}};

// Owns its format block (task memory) and one reference on pUnk. Plain assignment copies both
// pointers without taking ownership, so use CopyMediaType for a second independent value.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    // Says how pbFormat is to be read; check it before casting the block, since with
    // FORMAT_GstCaps it is text and not a structure.
    GUID formattype;
    IUnknown* pUnk;
    // Size of the block in bytes. FreeMediaType goes by this count, not by the pointer, so it must
    // be nonzero whenever pbFormat is owned.
    ULONG cbFormat;
    BYTE* pbFormat;
};

/// Frees the format block and the extra interface of a media type, not the structure.
inline void FreeMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.cbFormat != 0) CoTaskMemFree(mt.pbFormat);
    // Clearing the fields turns a second call on the same structure into a no-op.
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}
/// The standard routine: the format block, the extra interface, then the structure.
inline void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return;
    // The members go first, because they can't be reached once the structure itself is freed.
    FreeMediaType(*pmt);
    // Only for structures that came from CoTaskMemAlloc, such as CreateMediaType's; one on the
    // stack or inside another object takes FreeMediaType.
    CoTaskMemFree(pmt);
}
/// Deep copy into task memory.
inline HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
    *dst = *src;
    // The assignment above left dst pointing at src's own block, so it gets one of its own here;
    // otherwise both would free the same memory. Whatever dst held before is overwritten without
    // being released, so pass an empty or already freed structure.
    if (src->cbFormat) {
        dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
        std::memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
    }
    // The extra object is shared, not cloned; this reference is the one FreeMediaType later
    // releases.
    if (dst->pUnk) dst->pUnk->AddRef();
    return S_OK;
}
// The structure and its format block are separate allocations; the caller gives both back with one
// DeleteMediaType.
inline AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src) {
    auto* p = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    CopyMediaType(p, src);
    return p;
}

struct IBaseFilter;
struct IFilterGraph;
struct IReferenceClock;

// Counted in OLECHARs including the terminator: 127 characters of text, 256 bytes of storage.
constexpr int MAX_FILTER_NAME = 128;
constexpr int MAX_PIN_NAME = 128;

struct FILTER_INFO {
    OLECHAR achName[MAX_FILTER_NAME];
    // By COM's rule the graph pointer filled in by QueryFilterInfo carries a reference, which the
    // caller releases; it is null for a filter outside a graph.
    IFilterGraph* pGraph;
};
struct PIN_INFO {
    // Likewise referenced by QueryPinInfo, so a caller who wants only the name or direction must
    // still release it.
    IBaseFilter* pFilter;
    PIN_DIRECTION dir;
    OLECHAR achName[MAX_PIN_NAME];
};

// Unlike the pin and filter enumerators, Next hands out allocated structures here, each to be
// freed with DeleteMediaType.
struct IEnumMediaTypes : IUnknown {
    virtual HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cMediaTypes) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** ppEnum) = 0;

protected:
    // Protected so that deleting through an interface pointer doesn't compile; an object ends only
    // through Release. The same holds for the other interfaces below.
    ~IEnumMediaTypes() = default;
};

struct IPin : IUnknown {
    // Called on the output pin, which settles a type with the other pin and calls its
    // ReceiveConnection. A null pmt leaves the choice of type to the pins.
    virtual HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Disconnect() = 0;
    // Gives a referenced pin, or fails with VFW_E_NOT_CONNECTED.
    virtual HRESULT ConnectedTo(IPin** pPin) = 0;
    // Fills the caller's own structure, so the contents are freed with FreeMediaType and not
    // DeleteMediaType.
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* pInfo) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;
    virtual HRESULT QueryId(OLECHAR** Id) = 0;
    // A refusal is S_FALSE, which SUCCEEDED also accepts; compare the result with S_OK.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) = 0;

protected:
    ~IPin() = default;
};

struct IEnumPins : IUnknown {
    // S_OK means the full count was delivered. With three pins and cPins 2, the first call gives
    // two and S_OK, the second gives one and S_FALSE, and that last pin still needs its Release.
    virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** ppEnum) = 0;

protected:
    ~IEnumPins() = default;
};

struct IMediaFilter : IUnknown {
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // tStart is the clock time at which stream time zero falls: a sample stamped t is due at
    // tStart + t.
    virtual HRESULT Run(REFERENCE_TIME tStart) = 0;
    // VFW_S_STATE_INTERMEDIATE is a success code meaning the change is still under way, so
    // SUCCEEDED alone doesn't show that the state was reached.
    virtual HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;
    // A null clock makes the filter run unsynchronised, as fast as data arrives.
    virtual HRESULT SetSyncSource(IReferenceClock* pClock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** pClock) = 0;

protected:
    ~IMediaFilter() = default;
};

struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins** ppEnum) = 0;
    virtual HRESULT FindPin(LPCOLESTR Id, IPin** ppPin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* pInfo) = 0;
    // A null pGraph tells the filter it has left. The filter keeps the pointer without AddRef,
    // since the graph already holds the filter and a cycle would keep both alive.
    virtual HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCOLESTR pName) = 0;
    virtual HRESULT QueryVendorInfo(OLECHAR** pVendorInfo) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IEnumFilters : IUnknown {
    virtual HRESULT Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cFilters) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** ppEnum) = 0;

protected:
    ~IEnumFilters() = default;
};

struct IFilterGraph : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCOLESTR pName) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** ppEnum) = 0;
    virtual HRESULT FindFilterByName(LPCOLESTR pName, IBaseFilter** ppFilter) = 0;
    // Joins exactly these two pins, with no filters put between them; IGraphBuilder::Connect may
    // insert some.
    virtual HRESULT ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Reconnect(IPin* ppin) = 0;
    // Breaks one end only; the pin at the other end needs its own call.
    virtual HRESULT Disconnect(IPin* ppin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;

protected:
    ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
    virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;
    // Completes the chain downstream of the pin, adding filters as needed until the stream reaches
    // a renderer.
    virtual HRESULT Render(IPin* ppinOut) = 0;
    virtual HRESULT RenderFile(LPCOLESTR lpcwstrFile, LPCOLESTR lpcwstrPlayList) = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IFileSourceFilter : IUnknown {
    virtual HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT GetCurFile(OLECHAR** ppszFileName, AM_MEDIA_TYPE* pmt) = 0;

protected:
    ~IFileSourceFilter() = default;
};

struct IMediaControl : IUnknown {
    // Takes no start time, unlike IMediaFilter::Run: the graph picks one and passes it to its
    // filters.
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // State comes back as a LONG holding a FILTER_STATE value.
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;
    virtual HRESULT StopWhenReady() = 0;

protected:
    ~IMediaControl() = default;
};

// Event codes.
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_BUFFERING_DATA = 0x11;
constexpr LONG EC_PAUSED = 0x0E;

struct IMediaEvent : IUnknown {
    virtual HRESULT GetEventHandle(OAEVENT* hEvent) = 0;
    // Each event fetched is followed by FreeEventParams with the same three values, because some
    // codes carry allocated parameters. A timeout gives E_ABORT.
    virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* pEvCode) = 0;
    virtual HRESULT CancelDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT RestoreDefaultHandling(LONG lEvCode) = 0;
    virtual HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;

protected:
    ~IMediaEvent() = default;
};

struct IMediaEventEx : IMediaEvent {
    // The window gets lMsg as a mere hint that events wait, with lInstanceData as its lParam; the
    // handler calls GetEvent until it fails, as one message may stand for several events.
    virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT SetNotifyFlags(LONG lNoNotifyFlags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* lplNoNotifyFlags) = 0;

protected:
    ~IMediaEventEx() = default;
};

/// How a filter tells the graph of an event (the graph queues it and notifies the window).
struct IMediaEventSink : IUnknown {
    virtual HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;

protected:
    ~IMediaEventSink() = default;
};

// Seeking.
constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
// Capabilities are independent bits: absolute seeking, current position and duration together are
// 0x1 | 0x8 | 0x20 = 0x29.
constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
// The positioning modes are values of a two-bit field, so mask first and then compare.
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

// Times are in 100-nanosecond units by default: 10,000,000 is one second.
struct IMediaSeeking : IUnknown {
    virtual HRESULT GetCapabilities(DWORD* pCapabilities) = 0;
    // Takes the wanted bits in and leaves those available; S_FALSE means only some of them are.
    virtual HRESULT CheckCapabilities(DWORD* pCapabilities) = 0;
    virtual HRESULT GetDuration(LONGLONG* pDuration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* pStop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* pCurrent) = 0;
    // Each position has its own flags; AM_SEEKING_NoPositioning leaves that one unchanged, so a
    // plain seek can keep the stop position.
    virtual HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
    virtual HRESULT SetRate(double dRate) = 0;
    virtual HRESULT GetRate(double* pdRate) = 0;

protected:
    ~IMediaSeeking() = default;
};

// Window styles the video window accepts.
constexpr LONG WS_CHILD = 0x40000000;
// Combined with OR: a child window with both clip styles is 0x46000000.
constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
constexpr LONG WS_CLIPCHILDREN = 0x02000000;

struct IVideoWindow : IUnknown {
    // The owner is a window handle carried as an integer; reset it before that window is
    // destroyed.
    virtual HRESULT put_Owner(OAHWND Owner) = 0;
    virtual HRESULT get_Owner(OAHWND* Owner) = 0;
    virtual HRESULT put_MessageDrain(OAHWND Drain) = 0;
    virtual HRESULT get_MessageDrain(OAHWND* Drain) = 0;
    virtual HRESULT put_WindowStyle(LONG WindowStyle) = 0;
    virtual HRESULT get_WindowStyle(LONG* WindowStyle) = 0;
    // Takes OATRUE or OAFALSE.
    virtual HRESULT put_Visible(LONG Visible) = 0;
    virtual HRESULT get_Visible(LONG* pVisible) = 0;
    // Wants a size, not edges: the rectangle 10, 20, 330, 260 is passed as 10, 20, 320, 240.
    virtual HRESULT SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) = 0;
    virtual HRESULT GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) = 0;

protected:
    ~IVideoWindow() = default;
};

struct IBasicVideo : IUnknown {
    virtual HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) = 0;

protected:
    ~IBasicVideo() = default;
};

struct IBasicAudio : IUnknown {
    // In hundredths of a decibel, from -10000 (silence) to 0 (full): -600 is -6 dB, about half the
    // amplitude. A linear slider therefore needs a logarithmic conversion.
    virtual HRESULT put_Volume(LONG lVolume) = 0;
    virtual HRESULT get_Volume(LONG* plVolume) = 0;
    // From -10000 to 10000 with 0 as centre; a negative value quietens the right channel, a
    // positive one the left.
    virtual HRESULT put_Balance(LONG lBalance) = 0;
    virtual HRESULT get_Balance(LONG* plBalance) = 0;

protected:
    ~IBasicAudio() = default;
};

// IAMStreamSelect: a filter's selectable streams, each in a group (one of a group plays).
constexpr DWORD AMSTREAMSELECTINFO_ENABLED = 0x1;
// Reported together with the enabled bit (0x3) when the stream is the only one playing in its
// group.
constexpr DWORD AMSTREAMSELECTINFO_EXCLUSIVE = 0x2;
constexpr DWORD AMSTREAMSELECTENABLE_ENABLE = 0x1;
constexpr DWORD AMSTREAMSELECTENABLE_ENABLEALL = 0x2;
using LCID = DWORD;

struct IAMStreamSelect : IUnknown {
    // Valid indexes for Info and Enable run from 0 to this count minus 1.
    virtual HRESULT Count(DWORD* pcStreams) = 0;
    /// Any out pointer may be null; *ppmt is freed with DeleteMediaType, *ppszName with CoTaskMemFree.
    virtual HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                         OLECHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) = 0;
    /// dwFlags 0 turns the stream off, AMSTREAMSELECTENABLE_ENABLE turns it on (and the others
    /// of its group off).
    virtual HRESULT Enable(LONG lIndex, DWORD dwFlags) = 0;

protected:
    ~IAMStreamSelect() = default;
};

constexpr CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// Many of these identifiers differ only in Data1, so a slip there names another interface; GUID
// equality compares all sixteen bytes.
constexpr IID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaFilter = {0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IEnumMediaTypes = {0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
constexpr IID IID_IEnumFilters = {0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IFileSourceFilter = {0x56A868A6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaEventSink = {0x56A868A2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
constexpr IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IBasicVideo = {0x56A868B5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IAMStreamSelect = {0xC1960960, 0x17F5, 0x11D1, {0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};
