#pragma once
// An upper bound of a text's width on a device context, without shaping the text: the sum of
// its characters' widths (each measured once), with room for kerning. Measuring a long list
// of texts exactly costs a shaping each; a column fit needs only those that may be wider than
// the column already is.

#include <vector>

#include "platform/core/String.h"

class wxDC;

class CTextWidthBound {
public:
    /// The context keeps its font while this lives.
    explicit CTextWidthBound(wxDC& dc) : m_dc(dc) {}

    /// At least the text's width in pixels; -1 when the text has characters that shaping may
    /// join or widen (combining marks, scripts beyond Latin, Greek and Cyrillic, controls).
    int Of(const CString& text);
    /// The exact width, as the list control measures a text.
    int Exact(const CString& text) const;

private:
    wxDC& m_dc;
    std::vector<int> m_widths;  // by code unit, -1 until measured
};
