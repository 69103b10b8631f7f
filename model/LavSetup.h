#pragma once
// The four LAV audio settings the user chooses; saved in the user settings file right after
// the two pane fonts. The player applies them (playback/LavSetupAudio.h).

#include <cstdint>

#include "platform/core/Archive.h"

class CLavSetup {
public:
    CLavSetup() = default;

    /// Four 32-bit values in field order.
    void Write(CArchive& ar) const;
    /// Reads four 32-bit values; throws the archive exception of a short file. On a throw the
    /// fields read before it keep their new values.
    void Read(CArchive& ar);

    BOOL m_bWma2 = TRUE;         // the audio decoder decodes WMA2
    BOOL m_bWmaPro = TRUE;       // ... WMA Pro
    BOOL m_bWmaLossless = TRUE;  // ... WMA Lossless
    BOOL m_bStereo = TRUE;       // every channel layout is mixed down to stereo
};
