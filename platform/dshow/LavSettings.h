#pragma once
// The LAV filters' settings interfaces, with the identifiers the filter files answer to.

#include "platform/dshow/ComBase.h"

/// LAV audio codec numbers the program switches.
enum LAVAudioCodec : int { Codec_WMA2 = 13, Codec_WMAPRO = 14, Codec_WMALL = 17 };

constexpr IID IID_ILAVFSettings = {0x774A919D, 0xEA95, 0x4A87, {0x8A, 0x1E, 0xF4, 0x8A, 0xBE, 0x84, 0x99, 0xC7}};
constexpr IID IID_ILAVVideoSettings = {0xFA40D6E9, 0x4D38, 0x4761, {0xAD, 0xD2, 0x71, 0xA9, 0xEC, 0x5F, 0xD3, 0x2F}};
constexpr IID IID_ILAVAudioSettings = {0x4158A22B, 0x6553, 0x45D0, {0x80, 0x69, 0x24, 0x71, 0x6F, 0x8F, 0xF1, 0x71}};

struct ILAVFSettings : IUnknown {
    /// TRUE: settings live in this object only, nothing is read from or written to storage.
    virtual HRESULT SetRuntimeConfig(BOOL bRuntimeConfig) = 0;
    virtual BOOL GetRuntimeConfig() = 0;

protected:
    ~ILAVFSettings() = default;
};

struct ILAVVideoSettings : IUnknown {
    virtual HRESULT SetRuntimeConfig(BOOL bRuntimeConfig) = 0;
    virtual BOOL GetRuntimeConfig() = 0;
    virtual HRESULT SetDVDVideoSupport(BOOL bEnabled) = 0;
    virtual BOOL GetDVDVideoSupport() = 0;

protected:
    ~ILAVVideoSettings() = default;
};

struct ILAVAudioSettings : IUnknown {
    virtual HRESULT SetRuntimeConfig(BOOL bRuntimeConfig) = 0;
    virtual BOOL GetRuntimeConfig() = 0;
    virtual HRESULT SetFormatConfiguration(int codec, BOOL bEnabled) = 0;
    virtual BOOL GetFormatConfiguration(int codec) = 0;
    /// TRUE: every channel layout is mixed down to stereo.
    virtual HRESULT SetMixingEnabled(BOOL bEnabled) = 0;
    virtual BOOL GetMixingEnabled() = 0;

protected:
    ~ILAVAudioSettings() = default;
};
