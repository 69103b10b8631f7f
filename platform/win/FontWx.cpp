#include "platform/win/FontWx.h"

wxFont FontFromLogFont(const LOGFONTW& lf) {
    // Only values the toolkit accepts: a weight above 1000 is an assertion that ends the program.
    const FontSpec spec = FontSpecFromLogFont(lf);
    wxFontInfo info;
    if (spec.nPixelHeight > 0) info = wxFontInfo(wxSize(0, spec.nPixelHeight));
    if (!spec.strFace.IsEmpty()) info.FaceName(wxString::FromUTF8(spec.strFace.ToUtf8()));
    info.Weight(spec.nWeight).Italic(spec.bItalic).Underlined(spec.bUnderline).Strikethrough(spec.bStrikeOut);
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
