#include "radio/StationText.h"

#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
inline bool IsPlainByte(unsigned char b) { return b >= 0x20 && b < 0x7F && b != '&'; }

// Widens the bytes into out while they are plain; the number of bytes done.
size_t WidenPlain(std::string_view bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
#if defined(__SSE2__)
    // Signed, bytes from 0x80 up compare below the blank as well.
    const __m128i blank = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F), amp = _mm_set1_epi8('&');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i bad =
            _mm_or_si128(_mm_cmplt_epi8(v, blank), _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, amp)));
        if (_mm_movemask_epi8(bad)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n && IsPlainByte(p[i]); ++i) out[i] = p[i];
    return i;
}

template <typename Char>
int Wtoi(std::basic_string_view<Char> s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (neg) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
}  // namespace

bool IsPlainAttributeValue(std::string_view bytes) {
    for (char ch : bytes)
        if (!IsPlainByte(static_cast<unsigned char>(ch))) return false;
    return true;
}

CString DecodeAttributeValue(std::string_view bytes) {
    // Most values are plain ASCII: widened as they are, without a second pass.
    std::u16string plain(bytes.size(), u'\0');
    if (WidenPlain(bytes, plain.data()) == bytes.size()) return CString(std::move(plain));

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

int WtoiClamped(const CString& text) { return Wtoi(std::u16string_view(text.str())); }

int WtoiClamped(std::string_view text) { return Wtoi(text); }
