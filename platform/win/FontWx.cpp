#include "platform/win/FontWx.h"

wxFont FontFromLogFont(const LOGFONTW& lf) {
    wxFontInfo info;
    const LONG height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (height > 0) info = wxFontInfo(wxSize(0, height));
    const CString face = GetFaceName(lf);
    if (!face.IsEmpty()) info.FaceName(wxString::FromUTF8(face.ToUtf8()));
    info.Weight(lf.lfWeight > 0 ? static_cast<int>(lf.lfWeight) : wxFONTWEIGHT_NORMAL)
        .Italic(lf.lfItalic != 0)
        .Underlined(lf.lfUnderline != 0)
        .Strikethrough(lf.lfStrikeOut != 0);
    wxFont font(info);
    return font.IsOk() ? font : *wxNORMAL_FONT;
}

LOGFONTW LogFontFromFont(const wxFont& font) {
    LOGFONTW lf;
    lf.lfHeight = -font.GetPixelSize().y;
    lf.lfWeight = font.GetNumericWeight();
    lf.lfItalic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    lf.lfUnderline = font.GetUnderlined() ? 1 : 0;
    lf.lfStrikeOut = font.GetStrikethrough() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, CString::FromUtf8(font.GetFaceName().utf8_string()));
    return lf;
}
