#pragma once
// The four LAV audio settings the user chooses; saved in the user settings file right after
// the two pane fonts.

#include <cstdint>

#include "platform/core/Archive.h"

struct ILAVAudioSettings;

class CLavSetup {
public:
    CLavSetup() = default;

    /// Four 32-bit values in field order.
    void Write(CArchive& ar) const;
    /// Reads four 32-bit values; throws the archive exception of a short file. On a throw the
    /// fields read before it keep their new values.
    void Read(CArchive& ar);
    /// Applies the four flags to a fresh LAV Audio Decoder's settings (an HRESULT; defined
    /// with the player in playback/, which links the DirectShow layer).
    std::int32_t SetKorvoAudio(ILAVAudioSettings* pSettings) const;

    BOOL m_bWma2 = TRUE;         // the audio decoder decodes WMA2
    BOOL m_bWmaPro = TRUE;       // ... WMA Pro
    BOOL m_bWmaLossless = TRUE;  // ... WMA Lossless
    BOOL m_bStereo = TRUE;       // every channel layout is mixed down to stereo
};
