/*
 * Converts between LOGFONTW records and wx fonts, passing records through CheckedFontFromLogFont
 * before the toolkit sees them. The pane variant compares the stored record with the built-in one
 * to choose between the desktop font and the converted one.
 */
#include "platform/win/FontWx.h"

#include <wx/settings.h>

wxFont FontFromLogFont(const LOGFONTW& lf) {
    // Only values the toolkit accepts: a weight above 1000 is an assertion that ends the program.
    const CheckedFont checked = CheckedFontFromLogFont(lf);
    wxFontInfo info;
    // With no positive height, the default wxFontInfo stays and the toolkit chooses the size;
    // width 0 leaves the width to it too.
    if (checked.nPixelHeight > 0) info = wxFontInfo(wxSize(0, checked.nPixelHeight));
    if (!checked.strFace.IsEmpty()) info.FaceName(wxString::FromUTF8(checked.strFace.ToUtf8()));
    info.Weight(checked.nWeight)
        .Italic(checked.bItalic)
        .Underlined(checked.bUnderline)
        .Strikethrough(checked.bStrikeOut);
    wxFont font(info);
    return font.IsOk() ? font : *wxNORMAL_FONT;
}

LOGFONTW LogFontFromFont(const wxFont& font) {
    LOGFONTW lf;
    // Negative marks a character height: a 16 pixel font gives -16.
    lf.lfHeight = -font.GetPixelSize().y;
    lf.lfWeight = font.GetNumericWeight();
    lf.lfItalic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    lf.lfUnderline = font.GetUnderlined() ? 1 : 0;
    lf.lfStrikeOut = font.GetStrikethrough() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, CString::FromUtf8(font.GetFaceName().utf8_string()));
    return lf;
}

wxFont PaneFontFromLogFont(const LOGFONTW& lf, const LOGFONTW& builtIn) {
    // The character set is not compared; a difference in any field tested here selects the stored
    // font.
    const bool bBuiltIn = lf.lfHeight == builtIn.lfHeight && lf.lfWeight == builtIn.lfWeight &&
                          lf.lfItalic == builtIn.lfItalic && lf.lfUnderline == builtIn.lfUnderline &&
                          lf.lfStrikeOut == builtIn.lfStrikeOut && GetFaceName(lf) == GetFaceName(builtIn);
    return bBuiltIn ? wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT) : FontFromLogFont(lf);
}
