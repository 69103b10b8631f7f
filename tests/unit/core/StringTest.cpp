#include <gtest/gtest.h>

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace {
struct FormatRow {
    CString got;
    const char16_t* want;
};
// Arguments go on to Format with their own types, so a row can hand an int to %s or %f on purpose
// and expect a defined result.
template <typename... Args>
CString f(const char16_t* fmt, const Args&... args) {
    CString s;
    s.Format(fmt, args...);
    return s;
}
}  // namespace

TEST(CString, FormatFollowsPrintf) {
    // %s takes UTF-16, narrow and CString arguments alike. -1 under %u prints as 2^32 - 1.
    FormatRow rows[] = {
        {f(u"%d.%d.%d.%d", 1, 2, 3, 4), u"1.2.3.4"},
        {f(u"%s has %d items", CString(u"Jazz"), 3), u"Jazz has 3 items"},
        {f(u"[%5s|%-5s]", u"ab", "cd"), u"[   ab|cd   ]"},
        {f(u"%03d%%", 7), u"007%"},
        {f(u"%x %X %u", 255, 255u, -1), u"ff FF 4294967295"},
        {f(u"%.2f", 3.14159), u"3.14"},
        {f(u"%c%c", u'O', u'K'), u"OK"},
        {f(u"%I64d", 1234567890123LL), u"1234567890123"},
        {f(u"%s", "caf\xc3\xa9"), u"caf\u00e9"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, CString(r.want)) << r.got.ToUtf8();
}

// Each conversion with its flags, width and precision, and formats that are wrong: those
// print what they can and never read past the format or the arguments.
TEST(CString, FormatConversionsAndBadFormats) {
    // Cases that are easy to misjudge: the sign counts toward a width but not a precision, so -5
    // under %04d is "-005" while 5 under %.3d is "005". A negative * width means left alignment,
    // so -3 gives "1  ". 1.9 under %u is cut to 1. 2.5 under %.0f gives 2, as ties go to the even
    // digit, and -0.05 under %.1f gives -0.1 because its binary value lies slightly beyond the
    // tie.
    FormatRow rows[] = {
        // integers: flags, width, precision, size marks
        {f(u"[%+d|% d|%-4d|%04d|%.3d]", 5, 5, 5, -5, 5), u"[+5| 5|5   |-005|005]"},
        {f(u"%i %ld %lld %hd %I32d %zd", -1, 2L, 3LL, 4, 5, 6), u"-1 2 3 4 5 6"},
        {f(u"%u %lu %x %#x %#o %o", 7u, 8UL, -1, 255, 8, 8), u"7 8 ffffffff 0xff 010 10"},
        {f(u"%X %llx %u", 0xABCu, 0x123456789ALL, 1.9), u"ABC 123456789a 1"},
        {f(u"[%*d|%-*d|%.*d]", 4, 1, 3, 2, 3, 3), u"[   1|2  |003]"},
        {f(u"[%*d]", -3, 1), u"[1  ]"},
        // floating point
        {f(u"%f %.0f %.1f %8.3f|%-8.2f|", 1.5, 2.5, -0.05, 3.14159, 2.0), u"1.500000 2 -0.1    3.142|2.00    |"},
        {f(u"%e %E %.2e", 12345.678, 0.00012, 1e10), u"1.234568e+04 1.200000E-04 1.00e+10"},
        {f(u"%g %g %g %G %.3g", 0.0001, 1e-5, 123456789.0, 1e-10, 3.14159), u"0.0001 1e-05 1.23457e+08 1E-10 3.14"},
        {f(u"%+.2f %f %.1f", 3.0, 2, 7u), u"+3.00 2.000000 7.0"},
        // text and characters: precision cuts, width pads (in UTF-16 units)
        {f(u"[%S|%s|%s]", CString(u"wide"), u"utf16", std::string("narrow")), u"[wide|utf16|narrow]"},
        {f(u"[%.2s|%6.3s|%-6.3s|%.0s]", u"abcdef", u"abcdef", u"abcdef", u"x"), u"[ab|   abc|abc   |]"},
        {f(u"[%*s|%-*s|%.*s]", 4, u"a", 4, u"b", 2, u"cde"), u"[   a|b   |cd]"},
        {f(u"[%s|%s]", static_cast<const char16_t*>(nullptr), 42), u"[(null)|42]"},
        {f(u"[%c|%3c|%-3c|%C]", u'a', u'b', 'c', u'\u00e9'), u"[a|  b|c  |\u00e9]"},
        {f(u"%s", u"\U0001F600"), u"\U0001F600"},
        {f(u"100%% %d%%", 5), u"100% 5%"},
        // wrong formats and missing or mistyped arguments
        {f(u"%d|%s|%f|%5.2s|", 1), u"1||0.000000|     |"},
        {f(u"%s|%d", 3.5, u"text"), u"|0"},
        {f(u"tail %"), u"tail "},
        {f(u"tail %-08."), u"tail "},
        {f(u"%y|%k", 1, 2), u"%y|%k"},
        {f(u"%lll"), u""},
        {f(u"no conversions"), u"no conversions"},
    };
    // For the wrong formats, a missing argument prints as 0 or empty text but keeps its padding
    // (%5.2s gives five spaces), an unknown conversion is copied as written, and one cut off by
    // the end of the format is dropped.
    for (const auto& r : rows) EXPECT_EQ(r.got, CString(r.want)) << r.got.ToUtf8();

    // %p names the pointer; a width no buffer holds still formats without a crash or a cut.
    EXPECT_FALSE(f(u"%p", static_cast<const void*>(&rows)).IsEmpty());
    EXPECT_EQ(f(u"%600d", 1).GetLength(), 600);
    EXPECT_EQ(f(u"%600s", u"x").GetLength(), 600);
    // The width does not fit 32 bits, so parsing must not overflow. Only an upper bound of 2^20
    // characters is required, not an exact length.
    EXPECT_LE(f(u"%99999999999d", 1).GetLength(), 1 << 20);
    EXPECT_LE(f(u"%.99999999999s|%*s", u"abc", 1 << 30, u"x").GetLength(), 1 << 20);
}

TEST(CString, SubstringsAndSearch) {
    CString s(u"archive.tar.webm");
    EXPECT_EQ(s.ReverseFind(u'.'), 11);
    EXPECT_EQ(s.Mid(12), CString(u"webm"));
    EXPECT_EQ(s.Left(7), CString(u"archive"));
    EXPECT_EQ(s.Right(4), CString(u"webm"));
    // A count beyond the length gives the whole string; a start beyond the end gives an empty one.
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Mid(99), CString());
    EXPECT_EQ(s.Find(u"tar"), 8);
    EXPECT_EQ(s.Find(u"zip"), -1);
    // The search starts at index 8, so the dot at 7 is passed over.
    EXPECT_EQ(s.Find(u'.', 8), 11);
}

TEST(CString, CaseAndTrim) {
    CString s(u"  \tHLS Stream \u00C9t\u00E9 \r\n");
    s.Trim();
    EXPECT_EQ(s, CString(u"HLS Stream \u00C9t\u00E9"));
    CString lower = s;
    lower.MakeLower();
    // Lowercasing reaches beyond ASCII: É becomes é.
    EXPECT_EQ(lower, CString(u"hls stream \u00E9t\u00E9"));
    EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
    EXPECT_LT(CString(u"A").CompareNoCase(u"b"), 0);
    CString r(u"a,b,,c");
    // Gives the number of replacements. The inserted text contains a comma itself, so it must not
    // be searched again.
    EXPECT_EQ(r.Replace(u",", u", "), 3);
    EXPECT_EQ(r, CString(u"a, b, , c"));
}

TEST(CodePage, NarrowTextReadsUtf8ElseWindows1252) {
    EXPECT_EQ(WideFromNarrowText("caf\xc3\xa9"), u"caf\u00e9");
    EXPECT_EQ(WideFromNarrowText("caf\xe9 \x80"), u"caf\u00e9 \u20ac");
    EXPECT_EQ(NarrowFromWideText(u"\u20ac"), "\xe2\x82\xac");
    // a character outside the basic plane survives the round trip
    std::u16string emoji = Utf16FromUtf8("\xf0\x9f\x8e\xb5");
    EXPECT_EQ(emoji.size(), 2u);
    EXPECT_EQ(Utf8FromUtf16(emoji), "\xf0\x9f\x8e\xb5");
    // bytes that are no character become one U+FFFD each, never a lone surrogate, so what is
    // read from a name writes back and reads again the same
    const std::pair<const char*, std::u16string> invalid[] = {
        {"a\xf6\xae\xae\xae", u"a\uFFFD"},  // beyond U+10FFFF
        {"\xed\xa0\x80z", u"\uFFFDz"},      // an encoded surrogate
        {"\xc0\xaf", u"\uFFFD"},            // an overlong "/"
        {"\xe0\x80\xaf", u"\uFFFD"},       {"\xdf\xf6", u"\uFFFD\uFFFD"},
    };
    for (const auto& [bytes, wide] : invalid) {
        EXPECT_EQ(Utf16FromUtf8(bytes), wide) << bytes;
        EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(Utf16FromUtf8(bytes))), wide) << bytes;
    }
}

TEST(CArray, IndexOperations) {
    CStringArray a;
    a.Add(u"b");
    a.InsertAt(0, u"a");
    a.Add(u"c");
    ASSERT_EQ(a.GetSize(), 3);
    // Removing "b" closes the gap, so "c" moves from index 2 to 1.
    a.RemoveAt(1);
    EXPECT_EQ(a[0], CString(u"a"));
    EXPECT_EQ(a[1], CString(u"c"));
    // Index 2 equals the size, the first one out of range.
    EXPECT_THROW(a.GetAt(2), std::out_of_range);
    CStringArray b;
    b.Copy(a);
    b.Append(a);
    EXPECT_EQ(b.GetSize(), 4);
}

TEST(CString, PlainNameBlanksControlsAndDropsFormatControls) {
    const std::pair<const char*, const char*> rows[] = {
        {"Plain Radio", "Plain Radio"},
        {"\xE2\x80\xAEgpj.exe", "gpj.exe"},  // right-to-left override
        {"a\xE2\x80\xAA"
         "b\xE2\x80\xAC"
         "c\xE2\x81\xA6"
         "d\xE2\x81\xA9",
         "abcd"},                                            // embedding, isolate, pops
        {"zero\xE2\x80\x8Bwidth\xEF\xBB\xBF", "zerowidth"},  // U+200B, U+FEFF
        {"tag\xF3\xA0\x81\x81"
         "end",
         "tagend"},  // U+E0041, a surrogate pair
        {"Tab\tand\x01"
         "C1\xC2\x85"
         ".",
         "Tab and C1 ."},  // controls become blanks
        {"\xF0\x9F\x8E\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "\xF0\x9F\x8E\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"},
        {"\xE2\x80\x8E\xE2\x80\x8F", ""},  // marks alone leave nothing
    };
    for (const auto& [in, want] : rows) EXPECT_EQ(PlainName(CString::FromUtf8(in)).ToUtf8(), want) << in;
    EXPECT_TRUE(IsFormatControl(0x202E));
    EXPECT_FALSE(IsFormatControl(0x202F));  // a narrow no-break space is a space, not a control
    EXPECT_FALSE(IsFormatControl(u'a'));
}
