// LAVVideo_1.ax: LAV Video Decoder, compressed video in, raw pictures out.

#include "filters/FilterIds.h"
#include "filters/LavDecoder.h"
#include "platform/dshow/LavSettings.h"

namespace {

class CLavVideoDecoder : public CGstFilterWithInterface<CLavDecoderBase, ILAVVideoSettings, IID_ILAVVideoSettings> {
public:
    CLavVideoDecoder() : CGstFilterWithInterface(CLSID_LAVVideo, "lav-video-decoder", MEDIATYPE_Video, nullptr) {
        m_pIn->AlsoAccept(MEDIATYPE_DVD_ENCRYPTED_PACK);
    }

    HRESULT SetRuntimeConfig(BOOL b) override {
        m_runtimeConfig = b;
        return S_OK;
    }
    BOOL GetRuntimeConfig() override { return m_runtimeConfig; }
    HRESULT SetDVDVideoSupport(BOOL b) override {
        m_dvd = b;
        if (m_dvd && !m_pSubtitle) {
            // The navigator draws sub-pictures and menu highlights into the picture it hands
            // over; this pin takes the sub-picture stream itself and lets it go.
            GstElement* sink = gst_element_factory_make("fakesink", "subpicture");
            g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
            gst_bin_add(GST_BIN(m_bin.get()), sink);
            auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(sink, "sink"));
            AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_DVD_ENCRYPTED_PACK, std::string());
            m_pSubtitle = AddPin(PINDIR_INPUT, u"Subtitle", "subtitle", pad.get(), mt);
            FreeMediaType(mt);
        }
        return S_OK;
    }
    BOOL GetDVDVideoSupport() override { return m_dvd; }

protected:
    void OnInputConnected(CGstPin* pPin, const AM_MEDIA_TYPE* pmt) override {
        if (pPin != m_pSubtitle) CLavDecoderBase::OnInputConnected(pPin, pmt);
    }

private:
    BOOL m_runtimeConfig = FALSE;
    BOOL m_dvd = FALSE;
    CGstPin* m_pSubtitle = nullptr;
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_LAVVideo) return GetGstClassFactory<CLavVideoDecoder>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
