/*
 * Checks a line-based text format for media lists from both sides: the exact bytes written from a
 * small contents tree, and what the reader makes of regular, odd and broken input. The helpers
 * build items, alias tables and a sample tree, and Export writes that tree to a file and returns
 * its bytes. The round-trip test joins the two sides by reading an exported file back and
 * comparing it with the tree. The later tests place the records read into a tree, and check that
 * bad input leaves the tree alone and that a failed write is reported.
 */
#include <gtest/gtest.h>

#include "files/MediaRecordFormat.h"
#include "files/MediaRecordReader.h"
#include "platform/core/MessageBox.h"
#include "tests/support/TestSupport.h"

using namespace korvo_test;

namespace {

// topics is the path from the outermost topic inwards: {Radio, Rock} puts the item in Rock below
// Radio. An empty list gives an item without a topic.
CMediaItem Item(int type, const char16_t* name, const char16_t* url, std::initializer_list<const char16_t*> topics,
                int favorite = 0) {
    CMediaItem item;
    item.m_nType = type;
    item.m_strName = name;
    item.m_strUrl = url;
    for (const char16_t* t : topics) item.m_TopicNames.Add(t);
    item.m_bFavorite = favorite;
    return item;
}

// Each row is the alias first and the topic it stands for second. Exporting replaces the topic by
// the alias, reading does the reverse.
CTopicStrAliasAr Aliases(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    CTopicStrAliasAr table;
    for (const auto& [alias, topic] : rows) {
        TOPIC_STR_ALIAS rec;
        rec.strAlias = alias;
        rec.strTopic = topic;
        table.Add(rec);
    }
    return table;
}

// Radio (a favourite stream), Radio\Rock (a video file on a drive), Films (a stream).
CContentsTree SampleTree() {
    // The topics come into being as the items are added. The tests count on the result:
    // m_Topics[0] is Radio with Rock as its child, m_Topics[1] is Films, and each of the three
    // holds one item.
    CContentsTree tree;
    tree.AddMediaItemByNames(Item(MT_AUDU, u"Jazz FM", u"http://jazz.example/live.mp3", {u"Radio"}, 1), FALSE);
    tree.AddMediaItemByNames(Item(MT_VIDF, u"Clip", u"C:\\Videos\\clip.mkv", {u"Radio", u"Rock"}), FALSE);
    tree.AddMediaItemByNames(Item(MT_VIDU, u"News", u"https://tv.example/hls", {u"Films"}), FALSE);
    return tree;
}

std::string Export(const TempDir& dir, const CContentsTree& tree, const CTopicStrAliasAr& aliases, BOOL exclude,
                   BOOL writeAliases, int& count, BOOL* result = nullptr, UINT extra = 0) {
    // The name is the same on each call, so a later export in the same folder replaces the earlier
    // one. The round-trip test opens the file by this name.
    CString name = dir.Str("export.txt");
    CStdioFileEx file;
    EXPECT_TRUE(file.Open(name, CFile::modeCreate | CFile::modeWrite | CFile::typeText | extra));
    BOOL ok = WriteMediaRecords(tree, file, aliases, exclude, writeAliases, count);
    if (result) *result = ok;
    // Closed before the bytes are read, so that nothing is still held in a buffer.
    file.Close();
    return ReadBytes(name);
}

// Begins with an empty line. An export of the whole tree starts with it; a single topic or the
// clipboard text has none.
const std::string kHeader =
    "\r\n// Korvo Media List\r\n\r\n// Media Record Format 0.1\r\n// See MediaRecordFormat.txt for definitions.\r\n";

std::string Names(const CMediaItem& item) { return item.GetTopicNamesText().ToUtf8(); }

}  // namespace

TEST(MediaRecordFormat, ExportWritesExactBytes) {
    TempDir dir;
    CContentsTree tree = SampleTree();
    CTopicStrAliasAr aliases = Aliases({{u"RADIO", u"Radio"}});
    // Starts at a value no export can give, so the count of 3 must have been set by the writer.
    int count = -1;
    // The alias replaces a single name within the path, so Radio, Rock becomes "RADIO,Rock". The
    // field 7 is written for the favourite and left out for the other two records, and an empty
    // line closes each record.
    EXPECT_EQ(Export(dir, tree, aliases, FALSE, TRUE, count),
              kHeader +
                  "0\r\nAUDU\r\n6\r\nRADIO\r\n7\r\nyes\r\n10\r\nJazz FM\r\n11\r\nhttp://jazz.example/live.mp3\r\n\r\n"
                  "0\r\nVIDF\r\n6\r\nRADIO,Rock\r\n10\r\nClip\r\n11\r\nC:\\Videos\\clip.mkv\r\n\r\n"
                  "0\r\nVIDU\r\n6\r\nFilms\r\n10\r\nNews\r\n11\r\nhttps://tv.example/hls\r\n\r\n");
    EXPECT_EQ(count, 3);

    // aliases off, disc files left out: the drive-letter video goes, the streams stay
    std::string bytes = Export(dir, tree, aliases, TRUE, FALSE, count);
    EXPECT_EQ(count, 2);
    EXPECT_NE(bytes.find("6\r\nRadio\r\n7\r\nyes\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("clip.mkv"), std::string::npos);
    EXPECT_NE(bytes.find("https://tv.example/hls"), std::string::npos);

    // the Unicode form is the same text as UTF-16LE behind a byte-order mark
    std::string narrow = Export(dir, tree, aliases, FALSE, FALSE, count);
    std::string wide = Export(dir, tree, aliases, FALSE, FALSE, count, nullptr, CStdioFileEx::modeUnicodeText);
    EXPECT_EQ(wide, "\xFF\xFE" + Utf16Le(CString::FromUtf8(narrow).str()));
}

TEST(MediaRecordFormat, EmptyContentsWritesNothing) {
    TempDir dir;
    CContentsTree tree;
    // The count and the result start at values opposite to the expected ones, so both have to be
    // set by the call. The file stays empty, without even the header.
    int count = -1;
    BOOL ok = TRUE;
    EXPECT_EQ(Export(dir, tree, CTopicStrAliasAr(), FALSE, FALSE, count, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(count, 0);
}

TEST(MediaRecordFormat, WriteTopicRecordsCountsAndLineBreaks) {
    TempDir dir;
    CContentsTree tree = SampleTree();
    // Each line break character becomes one blank: CR LF in the name gives two, the single LF in
    // the address gives one.
    CMediaItem odd = Item(MT_AUDU, u"Two\r\nLines", u"http://x.example/a\n.mp3", {u"Radio"});
    tree.m_Topics[0].m_Media.Add(odd);
    CString name = dir.Str("topic.txt");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(name, 0x5001));
    // The count is added to, not reset: 5 plus Jazz FM, the odd item and the clip in the child
    // topic makes 8.
    int count = 5;  // in/out
    EXPECT_TRUE(WriteTopicRecords(tree.m_Topics[0], file, CTopicStrAliasAr(), FALSE, FALSE, count));
    file.Close();
    EXPECT_EQ(count, 8);
    std::string bytes = ReadBytes(name);
    // rfind with position 0 can match at the very start and nowhere else, so this checks how the
    // text begins.
    EXPECT_EQ(bytes.rfind("0\r\nAUDU\r\n6\r\nRadio\r\n7\r\nyes\r\n10\r\nJazz FM", 0), 0u) << "no header for a topic";
    // the line break inside a value is written as a blank, so the record reads back whole
    EXPECT_NE(bytes.find("10\r\nTwo  Lines\r\n11\r\nhttp://x.example/a .mp3\r\n"), std::string::npos);
    // own items first, then the child's
    EXPECT_LT(bytes.find("Two  Lines"), bytes.find("clip.mkv"));
}

TEST(MediaRecordFormat, ClipboardForm) {
    // Unlike the file export, this form writes field 7 as "no" too, keeps the field 6 line when
    // there are no topics, and has no empty line at the end.
    EXPECT_EQ(MediaRecordClipboardText(Item(MT_AUDF, u"Song", u"/music/song.mp3", {u"Music", u"Jazz"})).ToUtf8(),
              "0\r\nAUDF\r\n6\r\nMusic,Jazz\r\n7\r\nno\r\n10\r\nSong\r\n11\r\n/music/song.mp3\r\n");
    EXPECT_EQ(MediaRecordClipboardText(Item(MT_VIDU, u"TV", u"http://tv", {}, 1)).ToUtf8(),
              "0\r\nVIDU\r\n6\r\n\r\n7\r\nyes\r\n10\r\nTV\r\n11\r\nhttp://tv\r\n");
    // the clipboard text is itself a record the reader takes
    CTopicStrAliasAr none;
    CMediaRecordReader reader(none);
    CString text = MediaRecordClipboardText(Item(MT_AUDF, u"Song", u"/m/s.mp3", {u"Music"}, 1));
    // Hands the reader one line at a time without its CR LF; end + 2 steps over the pair. The text
    // ends with CR LF, so no rest is left after the loop.
    for (int start = 0, end; (end = text.Find(u"\r\n", start)) >= 0; start = end + 2)
        reader.AddLine(text.Mid(start, end - start));
    // No further "0" line follows the last record, so Finish is what completes it.
    reader.Finish();
    ASSERT_EQ(reader.GetItems().GetSize(), 1);
    // The expected item is not a favourite while the one read is, and they still compare equal:
    // the comparison leaves the favourite flag out, so it is checked on its own.
    EXPECT_EQ(reader.GetItems()[0], Item(MT_AUDF, u"Song", u"/m/s.mp3", {u"Music"}));
    EXPECT_EQ(reader.GetItems()[0].m_bFavorite, 1);
}

TEST(MediaRecordFormat, DiscFileItems) {
    // Both the type and the path count. A stream type with a drive path is no disc file, and
    // neither is a file type with a web address or a relative path.
    struct Row {
        int type;
        const char16_t* url;
        BOOL disc;
    } rows[] = {
        {MT_VIDF, u"C:\\Videos\\a.mkv", TRUE}, {MT_AUDF, u"/home/me/a.mp3", TRUE},
        {MT_AUDF, u"D:\\Track01.cda", TRUE},   {MT_AUDF, u"http://radio.example/a.mp3", FALSE},
        {MT_AUDU, u"C:\\stream.mp3", FALSE},   {MT_VIDF, u"relative/a.mkv", FALSE},
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsDiscFileItem(Item(r.type, u"n", r.url, {})), r.disc) << CString(r.url).ToUtf8();
}

namespace {
// text holds the raw bytes of the file, so a case can use any encoding or line ending.
struct ReadCase {
    const char* what;
    std::string text;
    // expected items as "type|name|url|topics|fav"
    std::vector<std::string> items;
};

// Flattens an item to one string, favourite flag included, so that a failing case prints readable
// text.
std::string Describe(const CMediaItem& item) {
    return item.GetTypeCode().ToUtf8() + "|" + item.m_strName.ToUtf8() + "|" + item.m_strUrl.ToUtf8() + "|" +
           Names(item) + "|" + std::to_string(item.m_bFavorite);
}
}  // namespace

TEST(MediaRecordFormat, ReaderRules) {
    // In the first case "YES" and "1" set the favourite flag and "true" does not. Where codes
    // compare exactly, " 10" and "10 " are no field codes, so x and y are lost and z is the name.
    // The literal after the UTF-8 signature is split because the "0" that follows would otherwise
    // be read as part of the hex escape.
    const std::vector<ReadCase> cases = {
        {"favourite values",
         "0\nAUDU\n7\nYES\n10\na\n11\nu\n0\nAUDU\n7\n1\n10\nb\n11\nu\n0\nAUDU\n7\ntrue\n10\nc\n11\nu\n",
         {"AUDU|a|u||1", "AUDU|b|u||1", "AUDU|c|u||0"}},
        {"unknown type is skipped, next line tried as type",
         "0\nVIDX\nVIDF\n10\nv\n11\nC:\\v.mkv\n",
         {"VIDF|v|C:\\v.mkv||0"}},
        {"a NONE record and the fields after it are lost until a type",
         "0\nNONE\n10\nlost\n11\nu\n0\nAUDU\n10\nkept\n11\nu2\n",
         {"AUDU|kept|u2||0"}},
        {"comments and empty lines anywhere, // inside a value kept",
         "// head\n\n0\n// note\nAUDU\n\n10\nname\n11\n\n// x\nhttp://a.example//b\n",
         {"AUDU|name|http://a.example//b||0"}},
        {"aliases and trimming, several 6 lines add up",
         "0\nAUDU\n6\n RADIO , Jazz \n6\nLive\n10\nn\n11\nu\n",
         {"AUDU|n|u|Radio,Jazz,Live|0"}},
        {"records missing a field are dropped",
         "0\nAUDU\n10\nno url\n0\nVIDU\n11\nno name\n0\nAUDU\n10\nok\n11\nu\n",
         {"AUDU|ok|u||0"}},
        {"codes compare exactly", "0\nAUDU\n 10\nx\n10 \ny\n10\nz\n11\nu\n", {"AUDU|z|u||0"}},
        {"CR LF line ends and a UTF-8 signature",
         "\xEF\xBB\xBF"
         "0\r\nAUDU\r\n10\r\nCaf\xC3\xA9\r\n11\r\nu\r\n",
         {"AUDU|Caf\xC3\xA9|u||0"}},
        {"Latin-1 bytes", "0\r\nAUDU\r\n10\r\nCaf\xE9\r\n11\r\nu\r\n", {"AUDU|Caf\xC3\xA9|u||0"}},
        {"a UTF-16 file", "\xFF\xFE" + Utf16Le(u"0\r\nVIDU\r\n10\r\n\u041A\r\n11\r\nu\r\n"), {"VIDU|\xD0\x9A|u||0"}},
        {"nothing valid", "// only comments\n\n10\nx\n", {}},
    };
    TempDir dir;
    CTopicStrAliasAr aliases = Aliases({{u"RADIO", u"Radio"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CString name = dir.Str("in.txt");
        WriteBytes(name, c.text);
        // A new array for each case, so the items compared are those of this file alone.
        CMediaArray items;
        // The result is TRUE when at least one item was read; a file without a valid record counts
        // as a failure, as does the missing file below.
        EXPECT_EQ(ReadMediaRecords(name, aliases, items), c.items.empty() ? FALSE : TRUE);
        std::vector<std::string> got;
        for (const auto& item : items) got.push_back(Describe(item));
        EXPECT_EQ(got, c.items);
    }
    CMediaArray items;
    EXPECT_FALSE(ReadMediaRecords(dir.Str("missing.txt"), aliases, items));
}

TEST(MediaRecordFormat, ExportReadsBackIdentically) {
    TempDir dir;
    CContentsTree tree = SampleTree();
    CTopicStrAliasAr aliases = Aliases({{u"RADIO", u"Radio"}, {u"FILMS", u"Films"}});
    // Four runs: aliases on and off, narrow and Unicode text. The alias table is given to the
    // reader in each of them, so plain topic names must come through it unchanged as well.
    for (BOOL writeAliases : {FALSE, TRUE}) {
        for (UINT extra : {0u, static_cast<UINT>(CStdioFileEx::modeUnicodeText)}) {
            int count = 0;
            Export(dir, tree, aliases, FALSE, writeAliases, count, nullptr, extra);
            CMediaArray items;
            ASSERT_TRUE(ReadMediaRecords(dir.Str("export.txt"), aliases, items));
            ASSERT_EQ(items.GetSize(), 3);
            // The order in the file is a topic's own items, then its children, then the next
            // topic: Radio, Rock, Films.
            EXPECT_EQ(items[0], tree.m_Topics[0].m_Media[0]);
            // Checked separately, as comparing items does not cover the flag.
            EXPECT_EQ(items[0].m_bFavorite, 1);
            EXPECT_EQ(items[1], tree.m_Topics[0].m_Children[0].m_Media[0]);
            EXPECT_EQ(items[2], tree.m_Topics[1].m_Media[0]);
        }
    }
}

TEST(MediaRecordFormat, ReadMediaRecordFilePlacesItems) {
    TempDir dir;
    CString name = dir.Str("in.txt");
    // One item without a topic, one with a topic of its own, and one whose path already begins
    // with the import topic.
    WriteBytes(name,
               "0\nAUDU\n10\nloose\n11\nhttp://a\n"
               "0\nAUDU\n6\nJazz\n10\njazz\n11\nhttp://b\n"
               "0\nVIDF\n6\nImported Media,Films\n10\nfilm\n11\n/v/f.mkv\n");
    CTopicStrAliasAr aliases;

    CContentsTree tree = SampleTree();
    int count = 0;
    // With a target topic the records are placed below it and the rest of the tree stays. The
    // count is the number of records read from the file.
    ASSERT_TRUE(ReadMediaRecordFile(tree, name, u"Imported Media", aliases, count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(tree.m_Topics.GetSize(), 3);  // Radio and Films stay, Imported Media is appended
    const CTopic& imported = tree.m_Topics[2];
    EXPECT_EQ(imported.GetName(), u"Imported Media");
    ASSERT_EQ(imported.m_Media.GetSize(), 1);
    EXPECT_EQ(imported.m_Media[0].m_strName, u"loose");
    EXPECT_EQ(Names(imported.m_Media[0]), "Imported Media");
    ASSERT_EQ(imported.m_Children.GetSize(), 2);
    EXPECT_EQ(imported.m_Children[0].GetName(), u"Jazz");
    EXPECT_EQ(Names(imported.m_Children[0].m_Media[0]), "Imported Media,Jazz");
    EXPECT_EQ(imported.m_Children[1].GetName(), u"Films");  // not given a second Imported Media
    EXPECT_EQ(Names(imported.m_Children[1].m_Media[0]), "Imported Media,Films");

    // importing twice gives every item twice
    ASSERT_TRUE(ReadMediaRecordFile(tree, name, u"Imported Media", aliases, count));
    // The existing topic is used again, so the loose item is now there twice.
    EXPECT_EQ(tree.m_Topics[2].m_Media.GetSize(), 2);

    // overwrite: the Contents is rebuilt; items without topics go to their category topic
    ASSERT_TRUE(ReadMediaRecordFile(tree, name, CString(), aliases, count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(tree.m_Topics.GetSize(), 3);
    EXPECT_EQ(tree.m_Topics[0].GetName(), u"Audio Streams");
    EXPECT_EQ(tree.m_Topics[1].GetName(), u"Jazz");
    EXPECT_EQ(tree.m_Topics[2].GetName(), u"Imported Media");
}

TEST(MediaRecordFormat, NoValidRecordChangesNothing) {
    TempDir dir;
    CString name = dir.Str("bad.txt");
    WriteBytes(name, "0\nVIDX\n10\nx\n11\ny\n");
    CContentsTree tree = SampleTree();
    int count = 7;
    // Runs both ways of placing items. The empty target matters most here: the old contents may be
    // dropped only after a valid record has been found.
    for (const CString& target : {CString(), CString(u"Imported Media")}) {
        EXPECT_FALSE(ReadMediaRecordFile(tree, name, target, CTopicStrAliasAr(), count));
        // Set to 0 on failure; the 7 from before does not survive.
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(ReadMediaRecordFile(tree, dir.Str("missing.txt"), target, CTopicStrAliasAr(), count));
    }
    // After four failed reads the sample tree still has its two topics.
    ASSERT_EQ(tree.m_Topics.GetSize(), 2);
    EXPECT_EQ(tree.m_Topics[0].m_Media.GetSize(), 1);
}

TEST(MediaRecordFormat, WriteErrorIsReported) {
    // Opening this Linux device works, but writing to it fails as if the disk were full.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CMessageBoxRecorder boxes;
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(u"/dev/full", 0x5001));
    CContentsTree tree = SampleTree();
    int count = 0;
    EXPECT_FALSE(WriteMediaRecords(tree, file, CTopicStrAliasAr(), FALSE, FALSE, count));
    // Abort in place of Close: as in MFC, it gives up the file without reporting errors, so the
    // box counted below is the one from the failed write.
    file.Abort();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}
