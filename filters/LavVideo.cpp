// LAVVideo_1.ax: LAV Video Decoder, compressed video in, raw pictures out.

#include "filters/FilterIds.h"
#include "filters/LavDecoder.h"
#include "platform/dshow/LavSettings.h"

namespace {

class CLavVideoDecoder : public CGstFilterWithInterface<CLavDecoderBase, ILAVVideoSettings, IID_ILAVVideoSettings> {
public:
    CLavVideoDecoder() : CGstFilterWithInterface(CLSID_LAVVideo, "lav-video-decoder", MEDIATYPE_Video, nullptr) {}

    HRESULT SetRuntimeConfig(BOOL b) override {
        m_runtimeConfig = b;
        return S_OK;
    }
    BOOL GetRuntimeConfig() override { return m_runtimeConfig; }
    HRESULT SetDVDVideoSupport(BOOL b) override {
        m_dvd = b;
        return S_OK;
    }
    BOOL GetDVDVideoSupport() override { return m_dvd; }

private:
    BOOL m_runtimeConfig = FALSE;
    BOOL m_dvd = FALSE;
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_LAVVideo) return GetGstClassFactory<CLavVideoDecoder>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
