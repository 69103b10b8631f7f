#include "playback/LavSetupAudio.h"

#include "platform/dshow/LavSettings.h"

std::int32_t SetKorvoAudio(const CLavSetup& setup, ILAVAudioSettings* pSettings) {
    if (!pSettings) return E_POINTER;
    // All five calls are made; the failure reported is the last one in this order.
    HRESULT hrResult = S_OK;
    HRESULT hr = pSettings->SetRuntimeConfig(TRUE);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMA2, setup.m_bWma2);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMAPRO, setup.m_bWmaPro);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMALL, setup.m_bWmaLossless);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetMixingEnabled(setup.m_bStereo);
    if (FAILED(hr)) hrResult = hr;
    return hrResult;
}
