#include "ui/TextWidthBound.h"

#include <wx/dc.h>

namespace {
// The code units below this are the only ones bounded.
constexpr char16_t kBoundedEnd = 0x530;

bool IsBounded(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;  // controls
    if (c >= 0x300 && c < 0x370) return false;              // combining diacritical marks
    if (c >= 0x483 && c < 0x48A) return false;              // Cyrillic combining marks
    return c < kBoundedEnd;
}
}  // namespace

int CTextWidthBound::Exact(const CString& text) const {
    return m_dc.GetTextExtent(wxString::FromUTF8(text.ToUtf8())).x;
}

int CTextWidthBound::Of(const CString& text) {
    if (m_widths.empty()) m_widths.assign(kBoundedEnd, -1);
    long sum = 0;
    for (char16_t c : text.str()) {
        if (!IsBounded(c)) return -1;
        int& w = m_widths[c];
        if (w < 0) w = m_dc.GetTextExtent(wxString(wxUniChar(static_cast<unsigned>(c)))).x;
        sum += w + 1;  // a measured width is rounded to pixels
    }
    // Kerning and ligatures mostly narrow a text; the room covers the pairs that widen it.
    return static_cast<int>(sum + sum / 8 + 4);
}
