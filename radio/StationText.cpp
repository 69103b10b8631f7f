#include "radio/StationText.h"

#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// A character of a shown text: a control character as a blank, a format control left out.
void AppendShown(std::u16string& out, char32_t c) {
    if (IsControlChar(c))
        out += u' ';
    else if (!IsFormatControl(c))
        AppendCodePoint(out, c);
}

template <typename Char>
bool IsAscii(std::basic_string_view<Char> text, std::string_view ascii) {
    if (text.size() != ascii.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != static_cast<Char>(ascii[i])) return false;
    return true;
}

// Decodes the reference that starts at in[i] == '&'; returns its length, 0 when it is none.
// References are ASCII, so the same code reads them from the bytes or from the decoded text.
template <typename Char>
size_t DecodeReference(std::basic_string_view<Char> in, size_t i, std::u16string& out) {
    size_t semi = in.find(static_cast<Char>(';'), i + 1);
    if (semi == std::basic_string_view<Char>::npos || semi - i > 12) return 0;
    std::basic_string_view<Char> body = in.substr(i + 1, semi - i - 1);
    char16_t named = 0;
    if (IsAscii(body, "amp"))
        named = u'&';
    else if (IsAscii(body, "lt"))
        named = u'<';
    else if (IsAscii(body, "gt"))
        named = u'>';
    else if (IsAscii(body, "quot"))
        named = u'"';
    else if (IsAscii(body, "apos"))
        named = u'\'';
    if (named) {
        out += named;
        return semi - i + 1;
    }
    if (body.size() < 2 || body[0] != '#') return 0;
    bool hex = body[1] == 'x' || body[1] == 'X';
    size_t k = hex ? 2 : 1;
    if (k >= body.size()) return 0;
    char32_t cp = 0;
    for (; k < body.size(); ++k) {
        Char d = body[k];
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
        if (cp > 0x10FFFF) return 0;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    AppendShown(out, cp);
    return semi - i + 1;
}

// Appends the UTF-8 sequence that starts at bytes[i] (the bytes are valid UTF-8) as UTF-16,
// a control character as a blank, a format control left out; returns the sequence's length.
size_t AppendUtf8(std::string_view bytes, size_t i, std::u16string& out) {
    auto c = static_cast<unsigned char>(bytes[i]);
    size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    AppendShown(out, cp);
    return n + 1;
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
    const size_t done = WidenPlain(bytes, plain.data());
    if (done == bytes.size()) return CString(std::move(plain));

    // The rest after the plain start. UTF-8 is decoded in the same pass as the references;
    // other bytes are Windows-1252 (the plain start reads the same either way).
    plain.resize(done);
    std::u16string out = std::move(plain);
    std::string_view rest = bytes.substr(done);
    if (IsValidUtf8(rest)) {
        for (size_t i = 0; i < rest.size();) {
            if (rest[i] == '&') {
                if (size_t n = DecodeReference(rest, i, out)) {
                    i += n;
                    continue;
                }
            }
            i += AppendUtf8(rest, i, out);
        }
        return CString(std::move(out));
    }
    std::u16string text = WideFromNarrowText(rest);
    std::u16string_view view(text);
    for (size_t i = 0; i < text.size();) {
        char16_t c = text[i];
        if (c == u'&') {
            if (size_t n = DecodeReference(view, i, out)) {
                i += n;
                continue;
            }
        }
        AppendShown(out, c);
        ++i;
    }
    return CString(std::move(out));
}

int WtoiClamped(const CString& text) { return Wtoi(std::u16string_view(text.str())); }

int WtoiClamped(std::string_view text) { return Wtoi(text); }
