#pragma once
// How filters and the graph manager meet on GStreamer: each filter is a GstBin whose ghost pads
// are its pins. The graph adds the bins to its pipeline; connecting pins links the pads.
// Shared by the graph manager and the filter modules (built into each module, hidden there).

#include <gst/gst.h>

#include <string>
#include <vector>

#include "platform/dshow/DShow.h"
#include "platform/dshow/GstRef.h"

/// A filter's GStreamer element (borrowed: the filter keeps its reference).
constexpr IID IID_IKorvoGstFilter = {0x6B6F7276, 0x0001, 0x4753, {0x54, 0x46, 0x69, 0x6C, 0x74, 0x65, 0x72, 0x31}};
struct IKorvoGstFilter : IUnknown {
    virtual GstElement* GetGstElement() = 0;

protected:
    ~IKorvoGstFilter() = default;
};

/// A pin's pad (borrowed).
constexpr IID IID_IKorvoGstPin = {0x6B6F7276, 0x0002, 0x4753, {0x54, 0x50, 0x69, 0x6E, 0x00, 0x00, 0x00, 0x31}};
struct IKorvoGstPin : IUnknown {
    virtual GstPad* GetGstPad() = 0;

protected:
    ~IKorvoGstPin() = default;
};

/// What a source learnt when it opened its file or URL.
constexpr IID IID_IKorvoGstSource = {0x6B6F7276, 0x0003, 0x4753, {0x54, 0x53, 0x6F, 0x75, 0x72, 0x63, 0x65, 0x31}};
struct IKorvoGstSource : IUnknown {
    /// Duration in 100-ns units (0 = unknown), whether it can seek, whether it is live.
    virtual HRESULT GetStreamInfo(LONGLONG* pDuration, BOOL* pSeekable, BOOL* pLive) = 0;

protected:
    ~IKorvoGstSource() = default;
};

/// A filter that wants the graph's bus messages (on the graph's thread, before the graph's
/// own handling): every message of the pipeline, whichever element sent it.
constexpr IID IID_IKorvoGstBusClient = {0x6B6F7276, 0x0005, 0x4753, {0x54, 0x42, 0x75, 0x73, 0x43, 0x6C, 0x74, 0x31}};
struct IKorvoGstBusClient : IUnknown {
    virtual void OnBusMessage(GstMessage* message) = 0;

protected:
    ~IKorvoGstBusClient() = default;
};

/// The graph's video window: a point of the owner window in the picture's own pixels.
constexpr IID IID_IKorvoVideoGeometry = {0x6B6F7276, 0x0006, 0x4753, {0x54, 0x47, 0x65, 0x6F, 0x6D, 0x65, 0x74, 0x31}};
struct IKorvoVideoGeometry : IUnknown {
    /// FALSE when no picture is shown or the point lies outside it.
    virtual BOOL MapToPicture(LONG x, LONG y, LONG* pX, LONG* pY) = 0;

protected:
    ~IKorvoVideoGeometry() = default;
};

/// Makes GStreamer ready once per process and keeps unsuitable elements out of automatic choices.
void KorvoGstInit();

/// A media type whose format block carries caps in text form.
AM_MEDIA_TYPE MakeCapsMediaType(const GUID& major, const std::string& caps);
/// The caps text of a media type with our format block, empty otherwise.
std::string CapsOfMediaType(const AM_MEDIA_TYPE& mt);
/// UTF-16 (NUL-terminated) to UTF-8 and back.
std::string Utf8OfOle(LPCOLESTR text);
std::u16string OleOfUtf8(const std::string& text);
/// Links pad to a new fake sink added to bin, which reads the stream and drops it without
/// waiting for the clock or for preroll; returns the sink (owned by bin).
GstElement* DropIntoFakeSink(GstElement* bin, GstPad* pad);

/// Where a byte-stream source's data comes from, as a URI a splitter can open on its own
/// (to learn the streams before the graph runs).
constexpr IID IID_IKorvoGstUriSource = {0x6B6F7276, 0x0004, 0x4753, {0x54, 0x55, 0x72, 0x69, 0x53, 0x72, 0x63, 0x31}};
struct IKorvoGstUriSource : IUnknown {
    /// NUL-terminated UTF-8 into buffer; E_OUTOFMEMORY when it does not fit.
    virtual HRESULT GetSourceUri(char* buffer, ULONG cb) = 0;

protected:
    ~IKorvoGstUriSource() = default;
};

/// How a splitter that opens its own file or URL learns the streams: bounded and cancellable.
constexpr IID IID_IKorvoGstProbe = {0x6B6F7276, 0x0006, 0x4753, {0x54, 0x50, 0x72, 0x6F, 0x62, 0x65, 0x00, 0x31}};
struct IKorvoGstProbe : IUnknown {
    /// The longest an opening may take before it fails (milliseconds, at least 1).
    virtual HRESULT SetProbeTimeout(ULONG ms) = 0;
    /// Ends an opening under way, or the next one (any thread): it fails at once.
    virtual HRESULT CancelProbe() = 0;
    /// Why the last opening failed, in GStreamer's words where it said (NUL-terminated UTF-8);
    /// S_FALSE and an empty text when it did not fail or was cancelled.
    virtual HRESULT GetProbeError(char* buffer, ULONG cb) = 0;

protected:
    ~IKorvoGstProbe() = default;
};

/// A source that can save the stream it receives into a file, as received (audio only: ICY
/// metadata taken out), from the first whole frame on.
constexpr IID IID_IKorvoRecorder = {0x6B6F7276, 0x0010, 0x4753, {0x54, 0x52, 0x65, 0x63, 0x6F, 0x72, 0x64, 0x31}};
struct IKorvoRecorder : IUnknown {
    /// The file extension of a recording (NUL-terminated, "mp3", "aac"); S_FALSE and an empty
    /// text when this stream cannot be saved as a playable file.
    virtual HRESULT GetRecordingType(char* buffer, ULONG cb) = 0;
    /// Starts saving into path (UTF-8); bCreateNew refuses an existing file. On failure the
    /// errno is in *pError.
    virtual HRESULT StartRecording(const char* path, BOOL bCreateNew, int* pError) = 0;
    /// Writes what was received and closes the file; *pError is the errno of the first
    /// write failure, 0 when none (also when nothing was recording).
    virtual HRESULT StopRecording(int* pError) = 0;
    /// Bytes saved so far, and whether saving goes on (FALSE after a write failure).
    virtual HRESULT GetRecordingStatus(LONGLONG* pBytes, BOOL* pActive) = 0;

protected:
    ~IKorvoRecorder() = default;
};
/// Element message a recording source posts when writing failed (field "errno"); the graph
/// turns it into EC_KORVO_RECORDING.
constexpr const char* kKorvoRecordingFailedMessage = "korvo-recording-failed";

class CGstFilter;

/// A pin on a ghost pad of its filter's bin. Its reference count is its filter's.
class CGstPin : public IPin, public IKorvoGstPin {
public:
    CGstPin(CGstFilter* pFilter, PIN_DIRECTION dir, const char16_t* name, GstPad* ghostPad, const AM_MEDIA_TYPE& mt);
    virtual ~CGstPin();
    CGstPin(const CGstPin&) = delete;
    CGstPin& operator=(const CGstPin&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pPin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* pInfo) override;
    HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
    HRESULT QueryId(OLECHAR** Id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;

    GstPad* GetGstPad() override { return m_pad.get(); }

    /// The type offered (outputs) or expected (inputs); decoders update it on connection.
    void SetMediaType(const AM_MEDIA_TYPE& mt);
    const AM_MEDIA_TYPE& MediaType() const { return m_mt; }
    /// An input pin that also takes another major type (offered after its own, without caps).
    void AlsoAccept(const GUID& major) { m_alsoAccepted.push_back(major); }
    bool Accepts(const GUID& major) const;
    PIN_DIRECTION Direction() const { return m_dir; }

private:
    CGstFilter* m_pFilter;
    PIN_DIRECTION m_dir;
    std::u16string m_name;
    GstRef<GstPad> m_pad;
    AM_MEDIA_TYPE m_mt;
    std::vector<GUID> m_alsoAccepted;
    IPin* m_pConnected = nullptr;  // one reference while connected
};

/// Base of our filters: a bin, its pins, reference counting and the IBaseFilter plumbing.
/// The graph runs its pipeline as a whole, so a filter's own state calls only record state.
class CGstFilter : public CRefCounted<IBaseFilter, IKorvoGstFilter> {
public:
    CGstFilter(const CLSID& clsid, const char* binName);
    virtual ~CGstFilter();
    CGstFilter(const CGstFilter&) = delete;
    CGstFilter& operator=(const CGstFilter&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
    HRESULT SetSyncSource(IReferenceClock* pClock) override;
    HRESULT GetSyncSource(IReferenceClock** pClock) override;
    HRESULT EnumPins(IEnumPins** ppEnum) override;
    HRESULT FindPin(LPCOLESTR Id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCOLESTR pName) override;
    HRESULT QueryVendorInfo(OLECHAR** pVendorInfo) override;

    GstElement* GetGstElement() override { return m_bin.get(); }

    /// Whether an input pin takes this type; the default compares the major type.
    virtual HRESULT CheckInputType(CGstPin* pPin, const AM_MEDIA_TYPE* pmt);
    /// Whether an input pin takes a connection from pConnector; the default checks the type.
    virtual HRESULT CheckConnection(CGstPin* pPin, IPin* pConnector, const AM_MEDIA_TYPE* pmt);
    /// Called after an input pin accepted a connection.
    virtual void OnInputConnected(CGstPin* pPin, const AM_MEDIA_TYPE* pmt);
    IFilterGraph* Graph() const { return m_pGraph; }

protected:
    /// Subclasses answer their own interfaces here.
    virtual HRESULT QueryExtra(REFIID riid, void** ppv);
    /// Adds a ghost pad named padName to the bin (target may be null) and a pin on it.
    CGstPin* AddPin(PIN_DIRECTION dir, const char16_t* name, const char* padName, GstPad* target,
                    const AM_MEDIA_TYPE& mt);

    CLSID m_clsid;
    GstRef<GstElement> m_bin;
    std::vector<CGstPin*> m_pins;
    IFilterGraph* m_pGraph = nullptr;  // not counted: the graph holds the filter
    std::u16string m_name;
    FILTER_STATE m_state = State_Stopped;
    IReferenceClock* m_pClock = nullptr;
};

/// A filter class Impl that also answers Interface for Iid; other identifiers go on to Impl.
template <class Impl, class Interface, IID Iid>
class CGstFilterWithInterface : public CWithInterfaces<Impl, Interface> {
public:
    using CWithInterfaces<Impl, Interface>::CWithInterfaces;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == Iid) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        return Impl::QueryExtra(riid, ppv);
    }
};

/// Class factory for one filter class of a module.
template <class T>
class CGstClassFactory : public CSingleInterfaceUnknown<IClassFactory, IID_IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        KorvoGstInit();
        T* p = new T();
        HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    virtual ~CGstClassFactory() = default;
};

/// Hands out a new factory for T.
template <class T>
HRESULT GetGstClassFactory(REFIID riid, void** ppv) {
    auto* f = new CGstClassFactory<T>();
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
}
