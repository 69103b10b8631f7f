#pragma once
// LOGFONTW records to wx fonts and back.

#include <wx/font.h>

#include "platform/core/Font.h"

/// A negative lfHeight is the character height in pixels, a positive one the cell height.
wxFont FontFromLogFont(const LOGFONTW& lf);
LOGFONTW LogFontFromFont(const wxFont& font);
