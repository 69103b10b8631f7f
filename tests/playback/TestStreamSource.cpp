// A byte-stream source filter for tests, built as its own module: it stands where the CD source
// stands in the CD graph, delivering a file's bytes on its "Output" pin.

#include "filters/FilterIds.h"
#include "platform/dshow/GstFilter.h"

// Wraps a GStreamer filesrc in a filter whose class factory is handed out under two class ids.
// Load must run first: it checks the file, puts a filesrc into the bin, exposes that element's pad
// as the output pin and keeps the file's URI. GetSourceUri can then return the URI, for which the
// filter is asked through the interface that QueryExtra hands out. The second class turns this
// interface off, while loading and the pin stay the same.
constexpr CLSID CLSID_TestStreamSource = {0x6B6F7276, 0x7465, 0x7374, {0x73, 0x74, 0x72, 0x65, 0x61, 0x6D, 0x00, 0x01}};

namespace {

class CTestStreamSource : public CGstFilter, public IFileSourceFilter, public IKorvoGstUriSource {
public:
    CTestStreamSource() : CGstFilter(CLSID_TestStreamSource, "test-stream-source") {}

    // More than one base declares the IUnknown methods. These three overrides send the calls of
    // all of them to CGstFilter, so there is one reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CGstFilter::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CGstFilter::AddRef(); }
    ULONG Release() override { return CGstFilter::Release(); }

    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        std::string path = Utf8OfOle(pszFileName);
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        m_uri = TakeString(gst_filename_to_uri(path.c_str(), nullptr));
        GstElement* src = gst_element_factory_make("filesrc", "file");
        g_object_set(src, "location", path.c_str(), nullptr);
        gst_bin_add(GST_BIN(m_bin.get()), src);
        // gst_element_get_static_pad returns a reference owned by the caller, so it is adopted and
        // not counted again.
        auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(src, "src"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Stream, std::string());
        AddPin(PINDIR_OUTPUT, u"Output", "out", pad.get(), mt);
        FreeMediaType(mt);
        return S_OK;
    }
    HRESULT GetCurFile(OLECHAR** ppszFileName, AM_MEDIA_TYPE*) override {
        if (ppszFileName) *ppszFileName = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetSourceUri(char* buffer, ULONG cb) override {
        if (!buffer) return E_POINTER;
        if (m_uri.empty()) return E_FAIL;
        // The terminating zero needs room too: a URI of 20 characters takes a cb of at least 21.
        if (m_uri.size() + 1 > cb) return E_OUTOFMEMORY;
        std::memcpy(buffer, m_uri.c_str(), m_uri.size() + 1);
        return S_OK;
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSourceFilter)
            *ppv = static_cast<IFileSourceFilter*>(this);
        else if (riid == IID_IKorvoGstUriSource && m_bTellsUri)
            *ppv = static_cast<IKorvoGstUriSource*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The reference for the caller is taken only once an interface was found; the refusal
        // above returns before it.
        AddRef();
        return S_OK;
    }
    bool m_bTellsUri = true;

private:
    std::string m_uri;
};

/// The same source, but it does not say where its bytes come from.
class CSilentStreamSource : public CTestStreamSource {
public:
    CSilentStreamSource() { m_bTellsUri = false; }
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CLSID silent = CLSID_TestStreamSource;
    // The silent class id differs from the plain one in its last byte only, 0x02 where that has
    // 0x01.
    silent.Data4[7] = 0x02;
    if (clsid == CLSID_TestStreamSource) return GetGstClassFactory<CTestStreamSource>(riid, ppv);
    if (clsid == silent) return GetGstClassFactory<CSilentStreamSource>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
