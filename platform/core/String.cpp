/*
 * Converts text between UTF-16, UTF-8 and Windows-1252, folds letter case, and implements the
 * string class and its printf-style formatter on a UTF-16 buffer. Positions and lengths therefore
 * count UTF-16 units, so a character above U+FFFF counts as two. Narrow bytes are decoded as UTF-8
 * when all of them are valid and as Windows-1252 otherwise. The formatter walks the format once,
 * parses each field, takes the next typed argument and hands numbers to the C library, while text
 * and characters are padded here. Nothing here keeps state between calls.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the high half maps to Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The table covers 0x80 to 0x9F only; other bytes equal their code point. Byte 0x80 gives U+20AC,
// while 0xE9 stays U+00E9. Bytes without a character, such as 0x81, map to the control code of the
// same value, so the way back restores them.
char16_t WideFromCp1252(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c; }

// Inverse of WideFromCp1252. A result of 0 means the unit has no Windows-1252 byte, except for
// U+0000 itself, which also gives 0; a caller that must tell them apart has to test the input.
char Cp1252FromWide(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // A linear search is enough for 32 entries: U+2019 is found at index 18 and gives 0x92.
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == c) return static_cast<char>(0x80 + k);
    return 0;
}

// Simple folding of one unit to one unit, independent of the locale, so a string keeps its length.
// Covers ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic; other units, surrogates
// included, come back unchanged.
char16_t KToLower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // 0xD7 is the multiplication sign in the middle of the capitals; adding 32 would turn it into
    // the division sign.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    // The excluded units have no neighbour as their case partner, so the even/odd rule below would
    // pair them with an unrelated letter.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A alternates upper/lower, with a shift in 0x139-0x148 and 0x179-0x17E.
        bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In the shifted runs the capital is odd: 0x141 becomes 0x142. Elsewhere in the block it
        // is even: 0x100 becomes 0x101.
        if (oddLower) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
        return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
    }
    if (c == 0x178) return 0xFF;
    // 0x3A2 is an unassigned gap in the Greek capitals, level with the final sigma 0x3C2.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    // This row of Cyrillic capitals lies 80 below its small letters, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

// Counterpart of KToLower, with the same ranges seen from the small letters. The sharp s, 0xDF,
// lies below the Latin-1 range and stays as it is, since its capital form would need two letters.
char16_t KToUpper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    // The capital of this letter lies outside Latin-1, so the offset of 32 does not apply.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    // The final sigma 0x3C2 is left alone; subtracting 32 would give the unassigned 0x3A2.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    return c;
}

// Orders by the lower-case form of each unit, not by any language's collation. Folding to lower
// case matters for the order too: '_' (0x5F) sorts before "Z", because Z is compared as 0x7A. When
// one text is a prefix of the other, the shorter comes first.
int CompareNoCaseU16(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = KToLower(a[i]);
        char16_t y = KToLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Strict check of the whole text; empty and pure ASCII text are valid. WideFromNarrowText relies
// on its strictness to tell UTF-8 from Windows-1252.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        uint32_t cp;
        // The lead byte tells how many continuation bytes follow (n) and supplies the top bits of
        // cp. A stray continuation byte, 0x80 to 0xBF, matches none of the patterns and fails.
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else
            return false;
        // The last continuation byte is at i + n and must lie inside the text, so the loop below
        // can index without further tests.
        if (i + static_cast<size_t>(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Each length has a smallest value it may encode; C0 80 would be a two-byte zero and is
        // refused. Surrogates and values above U+10FFFF are no characters either.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// Lenient counterpart of IsValidUtf8: instead of failing, it puts U+FFFD where the bytes cannot be
// decoded, so it accepts any input.
std::u16string Utf16FromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 3;
        } else {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields one U+FFFD and ends the decoding.
        if (i + static_cast<size_t>(n) >= s.size() && n > 0) {
            out += u'\xFFFD';
            break;
        }
        bool bad = false;
        for (int k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
        // 41 gives U+FFFD and then "A".
        if (bad) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        // Advancing before the range check makes a well-formed but forbidden sequence count as one
        // error: ED A0 80 yields a single U+FFFD.
        i += static_cast<size_t>(n) + 1;
        // an overlong form, an encoded surrogate or a value beyond Unicode is no character:
        // decoded, it would make lone surrogates that no longer write back as they were read
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\xFFFD';
            continue;
        }
        // Values above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper ten bits
        // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Writes valid UTF-8 for any input. Text without lone surrogates survives the round trip through
// Utf16FromUtf8.
std::string Utf8FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // The length test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the lone-surrogate case.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half is already part of cp; without this step it would be written again as a
            // lone surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The choice is made once for the whole text. A lone E9 at the end of "caf" is not valid UTF-8, so
// everything is read as Windows-1252 and the byte becomes U+00E9. One stray byte therefore also
// makes correct UTF-8 sequences elsewhere in the text come out as separate characters.
std::u16string WideFromNarrowText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return Utf16FromUtf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        out += WideFromCp1252(c);
    }
    return out;
}

// Writes UTF-8 whatever encoding the text was read from, so Windows-1252 input does not come back
// byte for byte.
std::string NarrowFromWideText(std::u16string_view s) { return Utf8FromUtf16(s); }

// ---- CString ----

CString::CString(const char* utf8) : m_s(utf8 ? Utf16FromUtf8(utf8) : std::u16string()) {}

CString CString::FromUtf8(std::string_view utf8) { return CString(Utf16FromUtf8(utf8)); }

std::string CString::ToUtf8() const { return Utf8FromUtf16(m_s); }

// A count beyond the end gives the whole string, since substr stops there.
CString CString::Left(int n) const {
    if (n <= 0) return CString();
    return CString(m_s.substr(0, static_cast<size_t>(n)));
}

CString CString::Right(int n) const {
    if (n <= 0) return CString();
    // Needed before the subtraction below, which would wrap around for a count larger than the
    // size.
    if (static_cast<size_t>(n) >= m_s.size()) return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Out-of-range arguments are clamped, not refused. A negative start becomes 0 without shortening
// the count: Mid(-2, 3) of "abcd" is "abc".
CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= GetLength()) return CString();
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// A start equal to the length finds nothing, as no unit is left to compare.
int CString::Find(char16_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

// Here a start equal to the length is allowed, because an empty search text matches at that
// position.
int CString::Find(const char16_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char16_t ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char16_t* set) const {
    if (!set) return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeLower() {
    for (auto& c : m_s) c = KToLower(c);
    return *this;
}

CString& CString::MakeUpper() {
    for (auto& c : m_s) c = KToUpper(c);
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && IsSpace16(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && IsSpace16(m_s[n - 1])) --n;
    m_s.erase(n);
    return *this;
}

// The right end goes first, so that removing the left blanks has fewer units to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

// The unit is wrapped as a terminated one-element set for the overloads below. A zero unit makes
// that set empty, and nothing is trimmed.
CString& CString::Trim(char16_t ch) {
    char16_t set[2] = {ch, 0};
    return TrimRight(set).TrimLeft(set);
}

CString& CString::TrimLeft(const char16_t* set) {
    size_t p = m_s.find_first_not_of(set);
    // When every unit belongs to the set, no position is found and the whole string is erased.
    m_s.erase(0, p == std::u16string::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight(const char16_t* set) {
    size_t p = m_s.find_last_not_of(set);
    m_s.erase(p == std::u16string::npos ? 0 : p + 1);
    return *this;
}

// Returns the number of replacements. The result is built in a separate buffer, so arguments
// pointing into this string stay valid during the search.
int CString::Replace(const char16_t* oldText, const char16_t* newText) {
    std::u16string_view o(oldText ? oldText : u"");
    std::u16string_view n(newText ? newText : u"");
    // An empty search text would match at each position without moving on, and the loop would not
    // end.
    if (o.empty()) return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    while (true) {
        size_t f = m_s.find(o, pos);
        if (f == std::u16string::npos) break;
        out.append(m_s, pos, f - pos);
        out.append(n);
        // The search continues in the old text after the match, so inserted text is not searched
        // again: replacing "a" by "aa" in "aa" gives "aaaa" with a count of 2.
        pos = f + o.size();
        ++count;
    }
    if (count == 0) return 0;
    out.append(m_s, pos, std::u16string::npos);
    m_s = std::move(out);
    return count;
}

int CString::Replace(char16_t oldCh, char16_t newCh) {
    int count = 0;
    for (auto& c : m_s)
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    return count;
}

int CString::Remove(char16_t ch) {
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

// The index is clamped to the string, so one past the end appends. Returns the new length.
int CString::Insert(int index, const char16_t* text) {
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    m_s.insert(static_cast<size_t>(index), text ? text : u"");
    return GetLength();
}

// A count running past the end deletes up to the end; an index at or beyond it deletes nothing.
// Returns the length afterwards.
int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// Compares unit by unit with case significant; null counts as empty text. The result is reduced to
// -1, 0 or 1.
int CString::Compare(const char16_t* other) const {
    int r = m_s.compare(other ? other : u"");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char16_t* other) const { return CompareNoCaseU16(m_s, other ? other : u""); }

// Narrow arguments are converted when packed, so the formatter handles one kind of text. A null
// pointer prints as "(null)".
CString::FormatArg korvo_detail::MakeArg(const char* s) { return Utf16FromUtf8(s ? s : "(null)"); }

// printf-style formatting over typed arguments: each conversion takes the next argument and
// renders it with the C library, so widths, flags and precision follow printf.
namespace {
using FormatArg = CString::FormatArg;

// A width or precision beyond this is a wrong format; it is held here so that it cannot ask for
// gigabytes of padding.
constexpr int kMaxFieldWidth = 1 << 16;

// The arguments in order; one that is missing reads as none.
struct FormatArgs {
    // Refers to the caller's vector, which must outlive this object.
    const std::vector<FormatArg>& args;
    size_t next = 0;
    const FormatArg* Next() { return next < args.size() ? &args[next++] : nullptr; }
};

// Reads whatever was passed as a signed integer: a double loses its fraction, and text, a pointer
// or a missing argument counts as 0.
long long ArgAsInt(const FormatArg* a) {
    if (!a) return 0;
    if (auto v = std::get_if<long long>(a)) return *v;
    if (auto v = std::get_if<unsigned long long>(a)) return static_cast<long long>(*v);
    if (auto v = std::get_if<double>(a)) return static_cast<long long>(*v);
    return 0;
}

// What stands between '%' and the conversion letter.
struct FormatField {
    std::string flags;   // '-', '+', ' ', '#' and '0', as written
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    bool left = false;   // '-' among the flags, or a negative '*' width

    // The C library's pattern for the field with the size mark and conversion given.
    std::string Pattern(const char* conversion) const {
        // Rebuilds the field for snprintf. With flags "0", width 8 and conversion "llX" the result
        // is "%08llX".
        std::string p = "%" + flags;
        // A negative '*' width sets left without a '-' in the flags, so the sign is added here.
        if (left && flags.find('-') == std::string::npos) p += '-';
        if (width >= 0) p += std::to_string(width);
        if (precision >= 0) p += "." + std::to_string(precision);
        return p + conversion;
    }
};

int ClampField(long long v) { return static_cast<int>(std::min<long long>(v, kMaxFieldWidth)); }

// Digits of a width or precision, held to the bound (however many there are).
int ParseDigits(const char16_t*& p) {
    long long v = 0;
    // Holding the value at each step, not after the loop, keeps a very long run of digits from
    // overflowing v.
    for (; *p >= u'0' && *p <= u'9'; ++p) v = std::min<long long>(v * 10 + (*p - u'0'), kMaxFieldWidth);
    return static_cast<int>(v);
}

// Flags, width, precision (either may be '*', taken from the arguments) and the size marks,
// which are accepted and ignored: arguments carry their own width. p is left on the conversion.
FormatField ParseField(const char16_t*& p, FormatArgs& args) {
    // Each test stops at the terminating zero, so p stays inside the format even when it ends
    // early. For "%-8.3s" this leaves flags "-", width 8, precision 3 and p on the 's'.
    FormatField field;
    for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0'; ++p) {
        field.flags += static_cast<char>(*p);
        if (*p == u'-') field.left = true;
    }
    if (*p == u'*') {
        ++p;
        // '*' values are taken in the order they stand, before FormatV takes the value to print;
        // "%*.*f" thus uses three arguments.
        long long w = ArgAsInt(args.Next());
        if (w < 0) field.left = true;  // as printf: a negative width pads on the right
        field.width = ClampField(w < 0 ? -w : w);
    } else if (*p >= u'0' && *p <= u'9') {
        field.width = ParseDigits(p);
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            long long prec = ArgAsInt(args.Next());
            field.precision = prec < 0 ? -1 : ClampField(prec);  // as printf: negative means none
        } else {
            // A dot without digits gives precision 0, as in printf: "%.f" prints no decimals.
            field.precision = ParseDigits(p);
        }
    }
    while (*p == u'l' || *p == u'h' || *p == u'L' || *p == u'z' || *p == u'j' || *p == u't' || *p == u'q') ++p;
    if (p[0] == u'I' && ((p[1] == u'6' && p[2] == u'4') || (p[1] == u'3' && p[2] == u'2'))) p += 3;
    return field;
}

// One value through the C library's printf, however long its text comes out.
template <class T>
void AppendPrintf(std::u16string& out, const std::string& pattern, T value) {
    char buf[512];
    // snprintf returns the full length without the terminator, even if the text was cut. T must
    // match the conversion in the pattern, as the compiler cannot check a pattern built at run
    // time.
    int n = std::snprintf(buf, sizeof buf, pattern.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        out += Utf16FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
        return;
    }
    // One extra byte holds the terminator snprintf writes; the resize below removes it again.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), pattern.c_str(), value);
    big.resize(static_cast<size_t>(n));
    out += Utf16FromUtf8(big);
}

// text padded to the width with blanks, on the left unless the field says '-'.
void AppendPadded(std::u16string& out, const FormatField& field, std::u16string_view text) {
    // The width is compared first because the subtraction is unsigned; text longer than the width
    // gets no padding and is not cut.
    size_t pad = field.width > static_cast<int>(text.size()) ? static_cast<size_t>(field.width) - text.size() : 0;
    if (!field.left) out.append(pad, u' ');
    out += text;
    if (field.left) out.append(pad, u' ');
}

// %d %i
void FormatSigned(std::u16string& out, const FormatField& field, const FormatArg* a) {
    // The size mark is fixed to that of long long, the type passed, whatever the format said:
    // "%5hd" runs as "%5lld".
    AppendPrintf(out, field.Pattern("lld"), ArgAsInt(a));
}

// %u %x %X %o: a negative 32-bit value prints as its unsigned 32-bit pattern.
void FormatUnsigned(std::u16string& out, const FormatField& field, char16_t conv, const FormatArg* a) {
    unsigned long long v = 0;
    if (a) {
        if (auto u = std::get_if<unsigned long long>(a)) {
            v = *u;
        } else {
            long long sv = ArgAsInt(a);
            // Without the narrowing, -1 under %x would print sixteen f digits instead of eight.
            // Values below the 32-bit range keep their full 64-bit pattern.
            v = (sv < 0 && sv >= INT32_MIN) ? static_cast<unsigned long long>(static_cast<uint32_t>(sv))
                                            : static_cast<unsigned long long>(sv);
        }
    }
    const char conversion[] = {'l', 'l', static_cast<char>(conv), '\0'};
    AppendPrintf(out, field.Pattern(conversion), v);
}

// %f %F %e %E %g %G; an integer argument is converted.
void FormatFloat(std::u16string& out, const FormatField& field, char16_t conv, const FormatArg* a) {
    double d = 0;
    if (a) {
        // The double is looked for first, since ArgAsInt would turn 2.5 into 2.
        if (auto v = std::get_if<double>(a))
            d = *v;
        else
            d = static_cast<double>(ArgAsInt(a));
    }
    const char conversion[] = {static_cast<char>(conv), '\0'};
    AppendPrintf(out, field.Pattern(conversion), d);
}

// %c %C: one UTF-16 unit, padded to the width.
void FormatChar(std::u16string& out, const FormatField& field, const FormatArg* a) {
    const char16_t ch = static_cast<char16_t>(ArgAsInt(a));
    AppendPadded(out, field, std::u16string_view(&ch, 1));
}

// %s %S: text (a number is written out); precision cuts, width pads, both in UTF-16 units as
// the class library counts.
void FormatText(std::u16string& out, const FormatField& field, const FormatArg* a) {
    // Holds the digits that s may point to, so it must live until the padding is written.
    std::u16string number;
    std::u16string_view s;
    if (a) {
        if (auto v = std::get_if<std::u16string>(a)) {
            s = *v;
        } else if (auto ll = std::get_if<long long>(a)) {
            number = Utf16FromUtf8(std::to_string(*ll));
            s = number;
        }
    }
    // Cut before padding, so with "%5.2s" the text "abc" becomes three blanks and "ab".
    if (field.precision >= 0 && static_cast<size_t>(field.precision) < s.size())
        s = s.substr(0, static_cast<size_t>(field.precision));
    AppendPadded(out, field, s);
}

// %p
void FormatPointer(std::u16string& out, const FormatArg* a) {
    const void* ptr = nullptr;
    if (a)
        if (auto v = std::get_if<const void*>(a)) ptr = *v;
    AppendPrintf(out, "%p", ptr);
}
}  // namespace

// A null format gives an empty string. Missing arguments print as zero, empty text or a null
// pointer according to the conversion, and surplus ones are ignored.
std::u16string CString::FormatV(const char16_t* fmt, const std::vector<FormatArg>& args) {
    std::u16string out;
    FormatArgs list{args};
    const char16_t* p = fmt;
    while (p && *p) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        ++p;
        // "%%" is handled before the field is parsed and uses no argument.
        if (*p == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        const FormatField field = ParseField(p, list);
        const char16_t conv = *p;
        if (!conv) break;  // a format that ends inside a conversion prints what came before
        ++p;
        const FormatArg* a = list.Next();
        switch (conv) {
            case u'd':
            case u'i': FormatSigned(out, field, a); break;
            case u'u':
            case u'x':
            case u'X':
            case u'o': FormatUnsigned(out, field, conv, a); break;
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G': FormatFloat(out, field, conv, a); break;
            case u'c':
            case u'C': FormatChar(out, field, a); break;
            case u's':
            case u'S': FormatText(out, field, a); break;
            case u'p': FormatPointer(out, a); break;
            default:
                // An unknown conversion is written as it stands (its argument is used up).
                out += u'%';
                out += conv;
                break;
        }
    }
    return out;
}

// Takes a whole code point, so surrogate pairs must be joined first, as PlainName does. The listed
// characters are mostly invisible, such as the soft hyphen, joiners and the marks that change text
// direction.
bool IsFormatControl(char32_t c) {
    if (c < 0xAD) return false;  // the common case first
    if (c < 0x10000) {
        return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
               (c >= 0x890 && c <= 0x891) || c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
               (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
               c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
    }
    return c == 0x110BD || c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

// Makes a name fit for display: control characters become blanks, so the words around them stay
// apart, and format controls are dropped without a trace.
CString PlainName(const CString& name) {
    const std::u16string& in = name.str();
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        size_t units = 1;
        // Format controls above U+FFFF can be recognised only from the joined pair. A lone
        // surrogate is tested as it is, and IsFormatControl does not match it.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            units = 2;
        }
        if (IsControlChar(c))
            out += u' ';
        else if (!IsFormatControl(c))
            out.append(in, i, units);
        // The loop adds one itself, so this skips just the second half of a pair.
        i += units - 1;
    }
    return CString(std::move(out));
}
