#include "radio/StationText.h"

#include <climits>

namespace {
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes the reference that starts at in[i] == '&'; returns its length, 0 when it is none.
size_t DecodeReference(const std::u16string& in, size_t i, std::u16string& out) {
    size_t semi = in.find(u';', i + 1);
    if (semi == std::u16string::npos || semi - i > 12) return 0;
    std::u16string_view body(in.data() + i + 1, semi - i - 1);
    char16_t named = 0;
    if (body == u"amp")
        named = u'&';
    else if (body == u"lt")
        named = u'<';
    else if (body == u"gt")
        named = u'>';
    else if (body == u"quot")
        named = u'"';
    else if (body == u"apos")
        named = u'\'';
    if (named) {
        out += named;
        return semi - i + 1;
    }
    if (body.size() < 2 || body[0] != u'#') return 0;
    bool hex = body[1] == u'x' || body[1] == u'X';
    size_t k = hex ? 2 : 1;
    if (k >= body.size()) return 0;
    char32_t cp = 0;
    for (; k < body.size(); ++k) {
        char16_t d = body[k];
        int v;
        if (d >= u'0' && d <= u'9')
            v = d - u'0';
        else if (hex && d >= u'a' && d <= u'f')
            v = d - u'a' + 10;
        else if (hex && d >= u'A' && d <= u'F')
            v = d - u'A' + 10;
        else
            return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
        if (cp > 0x10FFFF) return 0;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    AppendCodePoint(out, IsControl(cp) ? U' ' : cp);
    return semi - i + 1;
}
}  // namespace

CString DecodeAttributeValue(std::string_view bytes) {
    bool plain = true;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 || b == '&' || b < 0x20 || b == 0x7F) {
            plain = false;
            break;
        }
    }
    if (plain) return CString(std::u16string(bytes.begin(), bytes.end()));

    std::u16string text = WideFromNarrowText(bytes);
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char16_t c = text[i];
        if (c == u'&') {
            size_t n = DecodeReference(text, i, out);
            if (n) {
                i += n;
                continue;
            }
        }
        out += IsControl(c) ? u' ' : c;
        ++i;
    }
    return CString(std::move(out));
}

int WtoiClamped(const CString& text) {
    const std::u16string& s = text.str();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i] - u'0');
        if (v > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (neg) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
