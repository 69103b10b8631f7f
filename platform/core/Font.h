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

/// Largest font height, in pixels either sign, that a settings file may ask for.
constexpr LONG kMaxFontHeight = 500;

/// TRUE for the character-set values Windows defines.
inline bool IsKnownCharSet(BYTE c) {
    switch (c) {
        case 0:
        case 1:
        case 2:
        case 77:
        case 128:
        case 129:
        case 130:
        case 134:
        case 136:
        case 161:
        case 162:
        case 163:
        case 177:
        case 178:
        case 186:
        case 204:
        case 222:
        case 238:
        case 255: return true;
        default: return false;
    }
}

/// Replaces each value a font record may not hold (weights outside 1-1000, heights beyond
/// +-kMaxFontHeight pixels, unknown character sets, face names without a terminator within
/// 31 units) by the value of fallback; the others stay. TRUE when something was replaced.
inline bool ValidateLogFont(LOGFONTW& lf, const LOGFONTW& fallback) {
    bool changed = false;
    auto fix = [&changed](auto& value, auto good, bool ok) {
        if (!ok) {
            value = good;
            changed = true;
        }
    };
    fix(lf.lfWeight, fallback.lfWeight, lf.lfWeight >= 1 && lf.lfWeight <= 1000);
    fix(lf.lfHeight, fallback.lfHeight, lf.lfHeight >= -kMaxFontHeight && lf.lfHeight <= kMaxFontHeight);
    fix(lf.lfCharSet, fallback.lfCharSet, IsKnownCharSet(lf.lfCharSet));
    bool terminated = false;
    for (int i = 0; i < LF_FACESIZE && !terminated; ++i) terminated = lf.lfFaceName[i] == 0;
    if (!terminated) {
        for (int i = 0; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = fallback.lfFaceName[i];
        changed = true;
    }
    return changed;
}

/// What a toolkit font is made of, from a record: pixel height (0 = the toolkit's size),
/// weight 1-1000, face (empty = the toolkit's face). Safe for any record.
struct CheckedFont {
    int nPixelHeight = 0;
    int nWeight = FW_NORMAL;
    bool bItalic = false, bUnderline = false, bStrikeOut = false;
    CString strFace;
};
inline CheckedFont CheckedFontFromLogFont(const LOGFONTW& lf) {
    CheckedFont font;
    // widened first: the negation of the smallest LONG does not fit a LONG
    long long height = lf.lfHeight < 0 ? -static_cast<long long>(lf.lfHeight) : lf.lfHeight;
    font.nPixelHeight = height <= kMaxFontHeight ? static_cast<int>(height) : 0;
    font.nWeight = lf.lfWeight >= 1 && lf.lfWeight <= 1000 ? static_cast<int>(lf.lfWeight) : FW_NORMAL;
    font.bItalic = lf.lfItalic != 0;
    font.bUnderline = lf.lfUnderline != 0;
    font.bStrikeOut = lf.lfStrikeOut != 0;
    font.strFace = GetFaceName(lf);
    if (font.strFace.GetLength() >= LF_FACESIZE) font.strFace.Empty();
    return font;
}
