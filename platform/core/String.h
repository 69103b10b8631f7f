#pragma once
// CString: a UTF-16 string with the class library's operations. Conversion to
// UTF-8 happens only at the edges (file names, toolkits, network).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONGLONG = std::uint64_t;
using LONGLONG = std::int64_t;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

class CString {
public:
    CString() = default;
    CString(const char16_t* s) : m_s(s ? s : u"") {}
    CString(const char16_t* s, int nLength) : m_s(s, static_cast<size_t>(nLength < 0 ? 0 : nLength)) {}
    CString(std::u16string s) : m_s(std::move(s)) {}
    CString(std::u16string_view s) : m_s(s) {}
    CString(char16_t ch, int nRepeat = 1) : m_s(static_cast<size_t>(nRepeat < 0 ? 0 : nRepeat), ch) {}
    /// From UTF-8 (ASCII literals and text that came from the toolkits).
    CString(const char* utf8);
    static CString FromUtf8(std::string_view utf8);

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char16_t GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char16_t ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    char16_t operator[](int i) const { return GetAt(i); }
    const char16_t* GetString() const { return m_s.c_str(); }
    operator const char16_t*() const { return m_s.c_str(); }
    const std::u16string& str() const { return m_s; }
    std::u16string& str() { return m_s; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int Find(const CString& sub, int start = 0) const { return Find(sub.GetString(), start); }
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* set) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char16_t ch);
    CString& TrimLeft(const char16_t* set);
    CString& TrimRight(const char16_t* set);
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Replace(char16_t oldCh, char16_t newCh);
    int Remove(char16_t ch);
    int Insert(int index, const char16_t* text);
    int Delete(int index, int count = 1);

    int Compare(const char16_t* other) const;
    int CompareNoCase(const char16_t* other) const;

    /// printf rules: %d %i %u %x %X %o %c %s %S %f %e %g %p %%, flags, width, precision,
    /// the l/ll/h/I64 size marks. %s takes CString, UTF-16 or UTF-8 text.
    template <typename... Args>
    void Format(const char16_t* fmt, const Args&... args) {
        std::vector<FormatArg> v{ToArg(args)...};
        m_s = FormatV(fmt, v);
    }
    template <typename... Args>
    void AppendFormat(const char16_t* fmt, const Args&... args) {
        std::vector<FormatArg> v{ToArg(args)...};
        m_s += FormatV(fmt, v);
    }

    std::string ToUtf8() const;

    CString& operator=(const char16_t* s) {
        m_s = s ? s : u"";
        return *this;
    }
    CString& operator=(char16_t ch) {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char16_t* s) {
        if (s) m_s += s;
        return *this;
    }
    CString& operator+=(char16_t ch) {
        m_s += ch;
        return *this;
    }
    void Append(const char16_t* s, int n) { m_s.append(s, static_cast<size_t>(n)); }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char16_t* b) { return CString(a.m_s + (b ? b : u"")); }
    friend CString operator+(const char16_t* a, const CString& b) { return CString((a ? a : u"") + b.m_s); }
    friend CString operator+(const CString& a, char16_t b) { return CString(a.m_s + b); }
    friend CString operator+(char16_t a, const CString& b) { return CString(a + b.m_s); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.m_s == (b ? b : u""); }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    /// One argument of Format.
    using FormatArg = std::variant<long long, unsigned long long, double, std::u16string, const void*>;
    template <typename T>
    static FormatArg ToArg(const T& v);

private:
    static std::u16string FormatV(const char16_t* fmt, const std::vector<FormatArg>& args);
    std::u16string m_s;
};

// Format argument conversion: integers, floating point, strings (UTF-16/UTF-8), pointers.
namespace korvo_detail {
inline CString::FormatArg MakeArg(const CString& s) { return s.str(); }
inline CString::FormatArg MakeArg(const std::u16string& s) { return s; }
inline CString::FormatArg MakeArg(const char16_t* s) { return std::u16string(s ? s : u"(null)"); }
CString::FormatArg MakeArg(const char* s);
inline CString::FormatArg MakeArg(const std::string& s) { return MakeArg(s.c_str()); }
inline CString::FormatArg MakeArg(char16_t c) { return static_cast<long long>(c); }
inline CString::FormatArg MakeArg(char c) { return static_cast<long long>(static_cast<unsigned char>(c)); }
inline CString::FormatArg MakeArg(bool b) { return static_cast<long long>(b); }
inline CString::FormatArg MakeArg(int v) { return static_cast<long long>(v); }
inline CString::FormatArg MakeArg(long v) { return static_cast<long long>(v); }
inline CString::FormatArg MakeArg(long long v) { return v; }
inline CString::FormatArg MakeArg(short v) { return static_cast<long long>(v); }
inline CString::FormatArg MakeArg(unsigned int v) { return static_cast<unsigned long long>(v); }
inline CString::FormatArg MakeArg(unsigned long v) { return static_cast<unsigned long long>(v); }
inline CString::FormatArg MakeArg(unsigned long long v) { return v; }
inline CString::FormatArg MakeArg(unsigned short v) { return static_cast<unsigned long long>(v); }
inline CString::FormatArg MakeArg(unsigned char v) { return static_cast<unsigned long long>(v); }
inline CString::FormatArg MakeArg(double v) { return v; }
inline CString::FormatArg MakeArg(float v) { return static_cast<double>(v); }
inline CString::FormatArg MakeArg(const void* p) { return p; }
template <size_t N>
CString::FormatArg MakeArg(const char16_t (&s)[N]) {
    return std::u16string(s);
}
template <size_t N>
CString::FormatArg MakeArg(const char (&s)[N]) {
    return MakeArg(static_cast<const char*>(s));
}
}  // namespace korvo_detail

template <typename T>
CString::FormatArg CString::ToArg(const T& v) {
    return korvo_detail::MakeArg(v);
}

/// UTF-8 <-> UTF-16 at the edges.
std::string Utf8FromUtf16(std::u16string_view s);
std::u16string Utf16FromUtf8(std::string_view s);
/// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

/// One Windows-1252 byte as UTF-16 (0x80-0x9F by the code page's table, the rest Latin-1).
char16_t WideFromCp1252(unsigned char c);
/// The Windows-1252 byte of a UTF-16 unit; 0 when the code page has none (0 maps to itself).
char Cp1252FromWide(char16_t c);
/// A C0 or C1 control character, or DEL.
inline bool IsControlChar(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
/// A format control (Unicode category Cf): bidirectional overrides, embeddings and isolates,
/// zero-width characters, invisible operators, tags. Invisible, and able to make a text show
/// as another (U+202E turns "gpj.exe" into "exe.jpg").
bool IsFormatControl(char32_t c);
/// A name from outside (station, stream title, playlist entry) as it may become a file name, a
/// title or a row: control characters become blanks, format controls are removed.
CString PlainName(const CString& name);

/// The white space CString::Trim removes.
inline bool IsSpace16(char16_t c) {
    if (c > u' ' && c < 0x80) return false;  // the common case first
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

/// The narrow "system code page": written as UTF-8; read as UTF-8 when valid, else Windows-1252.
std::u16string WideFromNarrowText(std::string_view bytes);
std::string NarrowFromWideText(std::u16string_view s);

/// Lower/upper case of one UTF-16 unit (Latin, Greek, Cyrillic ranges and ASCII).
char16_t KToLower(char16_t c);
char16_t KToUpper(char16_t c);
/// Case-insensitive compare of two UTF-16 strings (<0, 0, >0).
int CompareNoCaseU16(std::u16string_view a, std::u16string_view b);
