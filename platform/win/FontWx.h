#pragma once
// LOGFONTW records to wx fonts and back.

#include <wx/font.h>

#include "platform/core/Font.h"

/// A negative lfHeight is the character height in pixels, a positive one the cell height.
wxFont FontFromLogFont(const LOGFONTW& lf);
LOGFONTW LogFontFromFont(const wxFont& font);
/// A pane's font: the desktop's normal font while the stored one is still the built-in
/// default (the user never chose one), else the stored one.
wxFont PaneFontFromLogFont(const LOGFONTW& lf, const LOGFONTW& builtIn);
