#pragma once
// LOGFONTW: the Windows font description, kept as the plain record the settings file stores
// raw (92 bytes). The GUI layer converts it to and from a toolkit font.

#include "platform/core/String.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is stored raw as 92 bytes");

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;

/// The face name, read up to its terminator or the end of the field (files may lack one).
inline CString GetFaceName(const LOGFONTW& lf) {
    int n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return CString(lf.lfFaceName, n);
}
/// Sets the face name, cut to 31 units and zero-padded.
inline void SetFaceName(LOGFONTW& lf, const CString& face) {
    for (int i = 0; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = i < LF_FACESIZE - 1 && i < face.GetLength() ? face[i] : 0;
}
