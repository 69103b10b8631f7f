// CLavSetup's one DirectShow call lives with the player, so the document stays free of it.

#include "app/LavSetup.h"
#include "platform/dshow/LavSettings.h"

std::int32_t CLavSetup::SetKorvoAudio(ILAVAudioSettings* pSettings) const {
    if (!pSettings) return E_POINTER;
    // All five calls are made; the failure reported is the last one in this order.
    HRESULT hrResult = S_OK;
    HRESULT hr = pSettings->SetRuntimeConfig(TRUE);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMA2, m_bWma2);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMAPRO, m_bWmaPro);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetFormatConfiguration(Codec_WMALL, m_bWmaLossless);
    if (FAILED(hr)) hrResult = hr;
    hr = pSettings->SetMixingEnabled(m_bStereo);
    if (FAILED(hr)) hrResult = hr;
    return hrResult;
}
