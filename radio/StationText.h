#pragma once
// Turning the raw bytes of a station-list attribute into the text the program shows.

#include <string_view>

#include "platform/core/String.h"

/// Decodes an attribute value: UTF-8 (Windows-1252 when the bytes are not valid UTF-8), then the
/// five predefined entities and numeric character references; control characters become blanks
/// so that they cannot break a list row, format controls (Cf) are left out so that a name cannot
/// disguise itself (PlainName). Unknown or malformed references stay as written.
CString DecodeAttributeValue(std::string_view bytes);

/// TRUE when DecodeAttributeValue gives the bytes back unchanged: printable ASCII, no '&'.
bool IsPlainAttributeValue(std::string_view bytes);

/// The C library's _wtoi: optional blanks and sign, then digits; clamps on overflow, 0 without digits.
int WtoiClamped(const CString& text);
/// The same over single-byte text.
int WtoiClamped(std::string_view text);
