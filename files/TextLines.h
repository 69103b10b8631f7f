#pragma once
// Helpers of the line-oriented writers (Media Record Format, M3U).

#include "platform/core/String.h"

/// The line end every writer appends.
inline constexpr char16_t kCrLf[] = u"\r\n";

/// The value on one line: a line break inside it would split the record when it is read back.
inline CString OneLine(const CString& value) {
    CString s = value;
    s.Replace(u'\r', u' ');
    s.Replace(u'\n', u' ');
    return s;
}
