#include <gtest/gtest.h>

#include "platform/core/Array.h"
#include "platform/core/String.h"

TEST(CString, FormatFollowsPrintf) {
    struct Row {
        CString got;
        const char16_t* want;
    };
    auto f = [](auto... a) {
        CString s;
        s.Format(a...);
        return s;
    };
    Row rows[] = {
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

TEST(CString, SubstringsAndSearch) {
    CString s(u"archive.tar.webm");
    EXPECT_EQ(s.ReverseFind(u'.'), 11);
    EXPECT_EQ(s.Mid(12), CString(u"webm"));
    EXPECT_EQ(s.Left(7), CString(u"archive"));
    EXPECT_EQ(s.Right(4), CString(u"webm"));
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Mid(99), CString());
    EXPECT_EQ(s.Find(u"tar"), 8);
    EXPECT_EQ(s.Find(u"zip"), -1);
    EXPECT_EQ(s.Find(u'.', 8), 11);
}

TEST(CString, CaseAndTrim) {
    CString s(u"  \tHLS Stream \u00C9t\u00E9 \r\n");
    s.Trim();
    EXPECT_EQ(s, CString(u"HLS Stream \u00C9t\u00E9"));
    CString lower = s;
    lower.MakeLower();
    EXPECT_EQ(lower, CString(u"hls stream \u00E9t\u00E9"));
    EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
    EXPECT_LT(CString(u"A").CompareNoCase(u"b"), 0);
    CString r(u"a,b,,c");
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
}

TEST(CArray, IndexOperations) {
    CStringArray a;
    a.Add(u"b");
    a.InsertAt(0, u"a");
    a.Add(u"c");
    ASSERT_EQ(a.GetSize(), 3);
    a.RemoveAt(1);
    EXPECT_EQ(a[0], CString(u"a"));
    EXPECT_EQ(a[1], CString(u"c"));
    EXPECT_THROW(a.GetAt(2), std::out_of_range);
    CStringArray b;
    b.Copy(a);
    b.Append(a);
    EXPECT_EQ(b.GetSize(), 4);
}
