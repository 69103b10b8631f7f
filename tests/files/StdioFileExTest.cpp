/*
 * Checks the text file class at byte level, in both directions. Input bytes are written raw and
 * read through ReadString, and output from WriteString is read back raw, so line ends, the UTF-16
 * mark and character conversion are all compared exactly. The remaining tests look at how Open
 * changes its flags for a marked file and at the static conversion functions. ReadAllLines and
 * WriteWith carry the open, loop and close steps for most of this.
 */
#include <gtest/gtest.h>

#include <vector>

#include "files/StdioFileEx.h"
#include "tests/support/TestSupport.h"

using namespace korvo_test;

namespace {

std::vector<std::u16string> ReadAllLines(const CString& name, BOOL* unicode = nullptr) {
    CStdioFileEx f;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(f.Open(name, CFile::typeText));
    std::vector<std::u16string> lines;
    CString line;
    while (f.ReadString(line)) lines.push_back(line.str());
    if (unicode) *unicode = f.m_bUnicodeFile;
    f.Close();
    return lines;
}

std::string WriteWith(const TempDir& dir, UINT flags, const std::vector<CString>& texts) {
    CString name = dir.Str("out.txt");
    CStdioFileEx f;
    EXPECT_TRUE(f.Open(name, flags));
    for (const auto& t : texts) f.WriteString(t);
    // Closing first makes sure that buffered text has reached the file before it is read back.
    f.Close();
    return ReadBytes(name);
}

struct ReadCase {
    const char* what;
    std::string bytes;
    bool unicode;
    std::vector<std::u16string> lines;
};

}  // namespace

TEST(StdioFileEx, ReadsNarrowAndUnicodeLines) {
    const std::vector<ReadCase> cases = {
        {"LF and CR LF", "a\nb\r\nc", false, {u"a", u"b", u"c"}},
        {"empty lines", "\n\r\n", false, {u"", u""}},
        {"CR at the end", "a\r", false, {u"a"}},
        {"UTF-8", "caf\xC3\xA9\r\n", false, {u"caf\u00E9"}},
        {"Latin-1 bytes", "caf\xE9 \x80\r\n", false, {u"caf\u00E9 \u20AC"}},
        {"UTF-8 signature stays in the first line", "\xEF\xBB\xBFx\r\ny", false, {u"\uFEFFx", u"y"}},
        {"UTF-16 with mark", "\xFF\xFE" + Utf16Le(u"a\r\nb\n\u20AC"), true, {u"a", u"b", u"\u20AC"}},
        {"UTF-16 CR CR LF loses only CR LF", "\xFF\xFE" + Utf16Le(u"x\r\r\ny"), true, {u"x\r", u"y"}},
        {"UTF-16 mark only", "\xFF\xFE", true, {}},
        {"FE FF is not a mark", "\xFE\xFFz", false, {u"\u00FE\u00FFz"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CString name = dir.Str("in.txt");
        WriteBytes(name, c.bytes);
        BOOL unicode = FALSE;
        EXPECT_EQ(ReadAllLines(name, &unicode), c.lines);
        EXPECT_EQ(unicode, c.unicode ? TRUE : FALSE);
    }
}

// A piece holds at most 4095 bytes, so 5000 characters arrive as 4095 and 905. A caller cannot
// take one ReadString result for one whole line of the file.
TEST(StdioFileEx, LongNarrowLinesArriveInPieces) {
    TempDir dir;
    CString name = dir.Str("long.txt");
    WriteBytes(name, std::string(5000, 'x') + "\r\nend\r\n");
    auto lines = ReadAllLines(name);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 4095u);
    EXPECT_EQ(lines[1].size(), 905u);
    EXPECT_EQ(lines[2], u"end");

    // A piece never ends inside a UTF-8 character: the character moves to the next piece.
    WriteBytes(name, std::string(4094, 'a') + "\xC3\xA9" + "b\n");
    lines = ReadAllLines(name);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::u16string(4094, u'a'));
    EXPECT_EQ(lines[1], u"\u00E9b");
}

TEST(StdioFileEx, ReadAtEndLeavesStringUntouched) {
    TempDir dir;
    CString name = dir.Str("one.txt");
    WriteBytes(name, "only\n");
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(name, CFile::typeText));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    // At the end of the file only the return value tells; the string still holds the last line, so
    // it must not be used after FALSE.
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_EQ(line, u"only");
}

TEST(StdioFileEx, WritesBytesExactly) {
    TempDir dir;
    const UINT narrow = CFile::modeCreate | CFile::modeWrite | CFile::typeText;
    const UINT unicode = narrow | CStdioFileEx::modeUnicodeText;
    // Pins the numeric values, because other tests pass 0x5001 and 0x25001 directly.
    EXPECT_EQ(narrow, 0x5001u);
    EXPECT_EQ(unicode, 0x25001u);
    EXPECT_EQ(WriteWith(dir, narrow, {u"A\r\n"}), std::string("A\r\n"));
    // The length is given because the text contains zero bytes, at which a plain C string would
    // stop: 2 bytes of mark and 3 * 2 of text make 8. The literal is split since "A" is a hex
    // digit and would join the escape \xFE.
    EXPECT_EQ(WriteWith(dir, unicode, {u"A\r\n"}), std::string("\xFF\xFE"
                                                               "A\0\r\0\n\0",
                                                               8));
    // the mark is written once, at position 0 only
    EXPECT_EQ(WriteWith(dir, unicode, {u"a", u"b"}), std::string("\xFF\xFE"
                                                                 "a\0b\0",
                                                                 6));
    // a lone LF stays one byte; narrow text is UTF-8
    EXPECT_EQ(WriteWith(dir, narrow, {u"x\ny", u"\u00E9\u20AC\u4E2D"}),
              std::string("x\ny\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"));
    EXPECT_EQ(WriteWith(dir, narrow, {u""}), std::string());
}

TEST(StdioFileEx, UnicodeFileReadsBack) {
    TempDir dir;
    CString name = dir.Str("round.txt");
    {
        CStdioFileEx f;
        ASSERT_TRUE(
            f.Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText | CStdioFileEx::modeUnicodeText));
        // WriteString adds no line end of its own, so the caller supplies CR LF; "last" goes
        // without one and must still come back as a line.
        f.WriteString(u"\u041A\u043E\u0440\u0432\u043E\r\n");
        f.WriteString(u"\r\n");
        f.WriteString(u"last");
        f.Close();
    }
    BOOL unicode = FALSE;
    EXPECT_EQ(ReadAllLines(name, &unicode),
              (std::vector<std::u16string>{u"\u041A\u043E\u0440\u0432\u043E", u"", u"last"}));
    EXPECT_TRUE(unicode);
    // the mark is passed over again after a seek to the start, and after a new open
    CStdioFileEx f;
    CString line;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(f.Open(name, CFile::typeText));
        ASSERT_TRUE(f.ReadString(line));
        f.SeekToBegin();
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line.str(), u"\u041A\u043E\u0440\u0432\u043E");
        f.Close();
    }
}

TEST(StdioFileEx, OpenFlagsAndMarkTest) {
    TempDir dir;
    CString marked = dir.Str("marked.txt");
    WriteBytes(marked, std::string("\xFF\xFE"
                                   "a\0",
                                   4));
    // One byte is too short for the two-byte mark.
    WriteBytes(dir.Str("short.txt"), "\xFF");
    EXPECT_TRUE(CStdioFileEx::HasUnicodeBom(marked));
    EXPECT_FALSE(CStdioFileEx::HasUnicodeBom(dir.Str("short.txt")));
    EXPECT_FALSE(CStdioFileEx::HasUnicodeBom(dir.Str("missing.txt")));

    CStdioFileEx f;
    // Finding the mark replaces typeText by typeBinary and sets m_bUnicodeFile; the caller's flags
    // alone do not say how the file is read.
    EXPECT_EQ(f.AdjustOpenFlags(marked, CFile::typeText), static_cast<UINT>(CFile::typeBinary));
    EXPECT_TRUE(f.m_bUnicodeFile);
    // writing or creating never tests for a mark
    for (UINT flags : {0x5001u, 0x25001u, static_cast<UINT>(CFile::modeCreate | CFile::typeText)}) {
        EXPECT_EQ(f.AdjustOpenFlags(marked, flags), flags);
        // The flag was TRUE from the marked file above, so AdjustOpenFlags has to reset it on each
        // call.
        EXPECT_FALSE(f.m_bUnicodeFile);
        EXPECT_EQ(f.m_nOpenFlags, flags);
    }
    EXPECT_EQ(f.m_nCodePage, -1);

    CFileException e;
    EXPECT_FALSE(f.Open(dir.Str("missing.txt"), CFile::typeText, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(StdioFileEx, Conversions) {
    char narrow[16];
    char16_t wide[8];
    // Windows-1252: what the code page lacks becomes "#"; a surrogate pair is one character
    EXPECT_EQ(CStdioFileEx::NarrowFromWide(u"a\u20AC\u017E\u4E2D\U0001F600", narrow, 16, 1252), 5);
    EXPECT_EQ(std::string(narrow), "a\x80\x9E##");
    // NarrowLength counts the closing zero, NarrowFromWide does not: two characters need 3 bytes,
    // and an empty text needs 1. A buffer of NarrowLength bytes is therefore large enough.
    EXPECT_EQ(CStdioFileEx::NarrowLength(u"a\u20AC", 1252), 3);
    // the system code page writes UTF-8, where every character fits
    EXPECT_EQ(CStdioFileEx::NarrowFromWide(u"\u00E9\u4E2D", narrow, 16), 5);
    EXPECT_EQ(std::string(narrow), "\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(CStdioFileEx::NarrowLength(u"\u00E9"), 3);
    EXPECT_EQ(CStdioFileEx::NarrowLength(u""), 1);
    // too small a buffer: nothing, zeroed
    EXPECT_EQ(CStdioFileEx::NarrowFromWide(u"abcdef", narrow, 4), 0);
    EXPECT_EQ(narrow[0], 0);

    // Without a code page, bytes that are not valid UTF-8 are taken as Windows-1252, so this and
    // the UTF-8 form below give the same four characters.
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("caf\xE9", wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("caf\xC3\xA9", wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    // A given code page switches off the UTF-8 test, and the two bytes become two characters.
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("\xC3\xA9", wide, 8, 1252), 2);
    EXPECT_EQ(std::u16string(wide), u"\u00C3\u00A9");
    // Eight characters and the closing zero need nine places, so nothing is converted and the
    // buffer is emptied.
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("12345678", wide, 8), 0);
    EXPECT_EQ(wide[0], 0);
    // An empty text gives 0 as well, so the result alone does not tell it from a failure.
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("", wide, 8), 0);
    EXPECT_EQ(CStdioFileEx::WideFromNarrow("x", wide, 8, 437), 0);  // unknown code page
}
