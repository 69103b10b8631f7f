/*
 * Exercises CKorvoDoc from the bytes of its data files up to a whole program start. The file tests
 * compare what is written with hand-built byte strings and feed damaged variants back, expecting
 * the document to keep what it had. The command tests edit a small tree made by Fill and compare
 * the hints a recording view received. The start tests run OnNewDocument over StartFixture's
 * folders; since that fixture changes the working directory and XDG_DATA_HOME of the process, the
 * CKorvoApp has to be built after it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ContentsPrefetch.h"
#include "app/HintText.h"
#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "app/StationDbPrefetch.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/support/MediaItems.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserFolders.h"

namespace fs = std::filesystem;

namespace {
using korvo_test::I32;
using korvo_test::Item;
using korvo_test::Str16;
using korvo_test::Str8;
using korvo_test::TempDir;

// Each step is a topic's name and its position among its siblings. Both have to fit for the
// document to find the topic: Films is the second root topic of Fill, so {"Films", 1} finds it and
// {"Films", 0} does not.
CNodeArray Path(std::initializer_list<std::pair<const char*, int>> steps) {
    CNodeArray p;
    for (auto& [n, i] : steps) p.Add(CNodeItem(n, i));
    return p;
}

// Topics are created on the way, which gives Radio (0) with Talk and a child Jazz holding Jazz FM,
// and Films (1) with Trip and a child Music holding Song. Jazz FM and Song are the two favourites.
// Many tests below rely on these positions and counts, so a change here reaches them.
void Fill(CKorvoDoc& doc) {
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "Jazz FM", "http://jazz/a.mp3", {"Radio", "Jazz"}, 1), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "Talk", "http://talk", {"Radio"}), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_VIDF, "Trip", "/home/me/trip.mkv", {"Films"}), FALSE);
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDF, "Song", "/music/s\xc3\xa9.mp3", {"Films", "Music"}, 1), FALSE);
}

// Records every hint with the name of the current topic at that moment.
class CRecordingView : public CView {
public:
    void OnUpdate(CView*, LPARAM lHint, CObject*) override {
        // The name is taken while the hint is being delivered, so a test can tell whether the
        // document had already switched to the new topic when it told its views. The cast holds
        // because this view is added to nothing but a CKorvoDoc.
        auto* doc = static_cast<CKorvoDoc*>(GetDocument());
        hints.push_back({static_cast<int>(lHint), doc->m_CurrentTopic.GetName().ToUtf8()});
    }
    std::vector<std::pair<int, std::string>> hints;
};
using Hints = std::vector<std::pair<int, std::string>>;

// Compares two trees recursively. The ASSERTs on the sizes guard the indexing below them, but they
// leave only this call: the caller carries on, with the test marked as failed. The favourite flag
// is compared by itself, so a difference in it shows whether or not the items' own comparison
// covers it.
void ExpectSameTopics(const CTopicArray& a, const CTopicArray& b) {
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (INT_PTR i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(a[i].m_Path.GetSize(), b[i].m_Path.GetSize());
        for (INT_PTR k = 0; k < a[i].m_Path.GetSize(); ++k) EXPECT_EQ(a[i].m_Path[k], b[i].m_Path[k]);
        EXPECT_EQ(a[i].m_nType, b[i].m_nType);
        ASSERT_EQ(a[i].m_Media.GetSize(), b[i].m_Media.GetSize());
        for (INT_PTR k = 0; k < a[i].m_Media.GetSize(); ++k) {
            EXPECT_EQ(a[i].m_Media[k], b[i].m_Media[k]);
            EXPECT_EQ(a[i].m_Media[k].m_bFavorite, b[i].m_Media[k].m_bFavorite);
        }
        ExpectSameTopics(a[i].m_Children, b[i].m_Children);
    }
}
}  // namespace

TEST(ContentsFile, EmptyTreeIsEightBytes) {
    TempDir dir;
    CKorvoDoc doc;
    ASSERT_TRUE(doc.WriteContentsFile(dir.Str("c.dat")));
    // The explicit length is needed because the text holds zero bytes, at the first of which a
    // plain literal would end: version 1, then 0 topics, both as 32-bit little-endian numbers.
    EXPECT_EQ(dir.Read("c.dat"), std::string("\x01\0\0\0\0\0\0\0", 8));
    CMessageBoxRecorder rec;
    CKorvoDoc other;
    Fill(other);
    // FALSE does not mean that the tree was kept. A valid file without topics is taken over, so
    // the filled tree becomes empty, and no message appears. Callers who need to tell this from a
    // failure cannot go by the return value alone.
    EXPECT_FALSE(other.ReadContentsFile(dir.Str("c.dat")));
    EXPECT_TRUE(other.m_Contents.m_Topics.IsEmpty());
    EXPECT_TRUE(rec.Boxes().empty());
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ContentsFile, ExactBytesWithAliases) {
    TempDir dir;
    dir.Write("TopicAlias.txt", "RADIO_TOPIC,Radio\n");
    CKorvoDoc doc;
    doc.LoadTables(dir.Str());
    doc.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "N", "U", {"Radio"}, 1), FALSE);
    ASSERT_TRUE(doc.WriteContentsFile(dir.Str("c.dat")));
    // What is stored is the alias key RADIO_TOPIC, both in the topic's path and in the item's own
    // list of topic names, while the program shows "Radio". A path step carries the position
    // behind its name; the item's topic names have none.
    std::string expect = I32(1) + I32(1) +                          // version, one root topic
                         I32(1) + Str16(u"RADIO_TOPIC") + I32(0) +  // path
                         I32(MT_AUDU) +                             // type
                         I32(1) + I32(MT_AUDU) + Str16(u"N") + Str16(u"U") + I32(1) + Str16(u"RADIO_TOPIC") +
                         I32(1) +  // one item, favourite
                         I32(0);   // no children
    EXPECT_EQ(dir.Read("c.dat"), expect);

    CKorvoDoc back;
    back.LoadTables(dir.Str());
    ASSERT_TRUE(back.ReadContentsFile(dir.Str("c.dat")));
    EXPECT_EQ(back.m_Contents.m_Topics[0].GetName().ToUtf8(), "Radio");
    EXPECT_EQ(back.m_Contents.m_Topics[0].m_Media[0].GetTopicNamesText().ToUtf8(), "Radio");
    // Without the alias table the key has nothing to be translated to and is shown as it stands in
    // the file.
    CKorvoDoc noAliases;
    ASSERT_TRUE(noAliases.ReadContentsFile(dir.Str("c.dat")));
    EXPECT_EQ(noAliases.m_Contents.m_Topics[0].GetName().ToUtf8(), "RADIO_TOPIC");
}

TEST(ContentsFile, StringLengthsAndEightBitStrings) {
    TempDir dir;
    CKorvoDoc doc;
    // These lengths lie on either side of a change of form. 254 is the largest that fits the
    // single length byte; 255 would be the byte FF, which instead announces that a 16-bit length
    // follows.
    std::u16string n254(254, u'a'), n255(255, u'b');
    doc.m_Contents.AddTopicByNames(
        [&] {
            CStringArray s;
            s.Add(CString(n254));
            return s;
        }(),
        MT_AUDU, FALSE);
    doc.m_Contents.AddTopicByNames(
        [&] {
            CStringArray s;
            s.Add(CString(n255));
            return s;
        }(),
        MT_AUDU, FALSE);
    ASSERT_TRUE(doc.WriteContentsFile(dir.Str("c.dat")));
    std::string bytes = dir.Read("c.dat");
    EXPECT_EQ(bytes.substr(12, 4), std::string("\xFF\xFE\xFF\xFE", 4));              // one-byte length 254
    // Skips the version, the topic count and the step count (12 bytes), the string header (4) and
    // its 254 units (508), then the first topic's position, type, item count and child count and
    // the second topic's step count (20), which comes to offset 544.
    size_t second = 12 + 4 + 254 * 2 + 4 + 4 + 4 + 4 + 4;                            // next path's first string
    EXPECT_EQ(bytes.substr(second, 6), std::string("\xFF\xFE\xFF\xFF\xFF\x00", 6));  // FF then 16-bit 255
    CKorvoDoc back;
    ASSERT_TRUE(back.ReadContentsFile(dir.Str("c.dat")));
    EXPECT_EQ(back.m_Contents.m_Topics[1].GetName(), CString(n255));

    // An older writer's 8-bit strings (Windows-1252 here) read as UTF-16.
    std::string old = I32(1) + I32(1) + I32(1) + Str8("Caf\xe9") + I32(0) + I32(4) + I32(1) + I32(4) + Str8("Song") +
                      Str8("C:\\m\\s.mp3") + I32(1) + Str8("Caf\xe9") + I32(0) + I32(0);
    dir.Write("old.dat", old);
    ASSERT_TRUE(back.ReadContentsFile(dir.Str("old.dat")));
    // The single byte E9 is é in Windows-1252; it becomes U+00E9, which is C3 A9 in UTF-8.
    EXPECT_EQ(back.m_Contents.m_Topics[0].GetName().ToUtf8(), "Caf\xc3\xa9");
    EXPECT_EQ(back.m_Contents.m_Topics[0].m_Media[0].m_strUrl.ToUtf8(), "C:\\m\\s.mp3");
}

TEST(ContentsFile, RoundTripKeepsEverything) {
    TempDir dir;
    dir.Write("TopicAlias.txt", "R,Radio\nJ,Jazz\n");
    CKorvoDoc doc;
    doc.LoadTables(dir.Str());
    Fill(doc);
    ASSERT_TRUE(doc.WriteContentsFile(dir.Str("c.dat")));
    CKorvoDoc back;
    back.LoadTables(dir.Str());
    ASSERT_TRUE(back.ReadContentsFile(dir.Str("c.dat")));
    ExpectSameTopics(back.m_Contents.m_Topics, doc.m_Contents.m_Topics);
    // and byte for byte on the way out again
    ASSERT_TRUE(back.WriteContentsFile(dir.Str("c2.dat")));
    // Equal bytes also cover stored values that ExpectSameTopics does not look at.
    EXPECT_EQ(dir.Read("c2.dat"), dir.Read("c.dat"));
}

TEST(ContentsFile, OtherVersionMissingAndEmptyFiles) {
    TempDir dir;
    CKorvoDoc doc;
    Fill(doc);
    const CTopicArray before = doc.m_Contents.m_Topics;
    CMessageBoxRecorder rec;
    dir.Write("v2.dat", I32(2) + I32(0));
    EXPECT_FALSE(doc.ReadContentsFile(dir.Str("v2.dat")));
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText.ToUtf8(), "User data file could not be read.");
    EXPECT_EQ(rec.Boxes()[0].strCaption.ToUtf8(), "Korvo Application");
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    ExpectSameTopics(doc.m_Contents.m_Topics, before);

    rec.Clear();
    dir.Write("empty.dat", "");
    // A file of no bytes is refused without a message and leaves the tree alone, unlike the
    // eight-byte file of an empty tree, which replaces it. It is the program start that tells the
    // user about an empty Contents file, as a later test expects.
    EXPECT_FALSE(doc.ReadContentsFile(dir.Str("empty.dat")));
    EXPECT_TRUE(rec.Boxes().empty());
    ExpectSameTopics(doc.m_Contents.m_Topics, before);

    EXPECT_FALSE(doc.ReadContentsFile(dir.Str("missing.dat")));
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText, dir.Str("missing.dat") + u" was not found.");
    ExpectSameTopics(doc.m_Contents.m_Topics, before);

    rec.Clear();
    EXPECT_FALSE(doc.WriteContentsFile(dir.Str("no/such/folder/c.dat")));
    EXPECT_EQ(rec.Boxes().size(), 1u);
}

TEST(ContentsFile, FailedWriteLeavesNoPartialFile) {
    TempDir dir;
    CKorvoDoc doc;
    Fill(doc);
    // The finished temporary file cannot replace a folder: the write fails at the rename.
    fs::create_directories(dir.path / "c.dat" / "inside");
    CMessageBoxRecorder rec;
    EXPECT_FALSE(doc.WriteContentsFile(dir.Str("c.dat")));
    EXPECT_EQ(rec.Boxes().size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir.path / "c.dat" / "inside"));
    // The one entry is the folder c.dat itself, so the temporary file was removed after the failed
    // rename. The settings file below is written under the same rule.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_FALSE(doc.WriteUserFile(dir.Str("c.dat")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    // A successful write replaces the old file as a whole.
    dir.Write("d.dat", std::string(5000, 'x'));
    ASSERT_TRUE(doc.WriteContentsFile(dir.Str("d.dat")));
    CKorvoDoc back;
    EXPECT_TRUE(back.ReadContentsFile(dir.Str("d.dat")));
    // The old file is longer than the new content; had it been written over in place without being
    // cut, the tail of x would have kept its size at 5000.
    EXPECT_LT(dir.Read("d.dat").size(), 5000u);
}

TEST(ContentsFile, MalformedPartWayLeavesTreeAsItWas) {
    TempDir dir;
    CKorvoDoc source;
    Fill(source);
    ASSERT_TRUE(source.WriteContentsFile(dir.Str("good.dat")));
    const std::string good = dir.Read("good.dat");

    std::vector<std::pair<std::string, std::string>> bad;
    // Cuts the file at each possible length. The loop starts at 1 because a cut at 0 gives the
    // empty file, which is refused without the message that is expected below.
    for (size_t cut = 1; cut < good.size(); ++cut) bad.push_back({"cut " + std::to_string(cut), good.substr(0, cut)});
    // impossible string length (bit 31), a length longer than the file, huge counts
    bad.push_back({"bit31", I32(1) + I32(1) + I32(1) + std::string("\xFF\xFE\xFF\xFF\xFF\xFF", 6) +
                                std::string("\xFF\xFF\xFF\xFF", 4) + std::string("\x00\x00\x00\x80", 4)});
    // The first three bytes of Str16 are the mark of a 16-bit string. The length F0 then promises
    // 240 units, or 480 bytes, where two bytes follow.
    bad.push_back({"long string", I32(1) + I32(1) + I32(1) + Str16(u"x").substr(0, 3) + "\xF0" + "ab"});
    bad.push_back({"topic count", I32(1) + I32(0x7FFFFFFF) + I32(0)});
    bad.push_back({"negative count", I32(1) + I32(1) + I32(-1) + I32(0) + I32(0) + I32(0)});
    bad.push_back({"step count", I32(1) + I32(1) + I32(0x40000000) + Str16(u"A") + I32(0)});
    bad.push_back(
        {"item count", I32(1) + I32(1) + I32(1) + Str16(u"A") + I32(0) + I32(1) + I32(1000000) + I32(1) + Str16(u"n")});
    bad.push_back({"name count", I32(1) + I32(1) + I32(1) + Str16(u"A") + I32(0) + I32(1) + I32(1) + I32(1) +
                                     Str16(u"n") + Str16(u"u") + I32(0x7FFFFFF0) + I32(0) + I32(0)});
    // After the version, each round adds a child count of 1, no path steps, type 0 and no items,
    // so each topic is the only child of the one before, 1100 levels down. A reader that calls
    // itself for children has to refuse this before its stack runs out.
    std::string deep = I32(1);
    for (int i = 0; i < 1100; ++i) deep += I32(1) + I32(0) + I32(0) + I32(0);  // each topic's one child
    bad.push_back({"deep", deep});

    for (const auto& [what, bytes] : bad) {
        dir.Write("bad.dat", bytes);
        CKorvoDoc doc;
        // The tree is filled first because an empty one would look the same whether the failed
        // read had left it alone or cleared it.
        Fill(doc);
        CRecordingView view;
        doc.AddView(&view);
        const CTopicArray before = doc.m_Contents.m_Topics;
        CMessageBoxRecorder rec;
        EXPECT_FALSE(doc.ReadContentsFile(dir.Str("bad.dat"))) << what;
        ExpectSameTopics(doc.m_Contents.m_Topics, before);
        ASSERT_EQ(rec.Boxes().size(), 1u) << what;
        EXPECT_EQ(rec.Boxes()[0].strText.Left(35).ToUtf8(), "The Contents file could not be read") << what;
        EXPECT_NE(rec.Boxes()[0].strText.Find(u"The Contents were left as they were."), -1) << what;
        EXPECT_TRUE(view.hints.empty()) << what;
        // The view is declared after the document and so is destroyed before it; it has to be
        // taken off first, or the document would keep a pointer to a dead view.
        doc.RemoveView(&view);
    }
}

TEST(ContentsFile, ReadRefreshesWithFavouritesShown) {
    TempDir dir;
    CKorvoDoc source;
    Fill(source);
    ASSERT_TRUE(source.WriteContentsFile(dir.Str("c.dat")));
    CKorvoDoc doc;
    CRecordingView view;
    doc.AddView(&view);
    ASSERT_TRUE(doc.ReadContentsFile(dir.Str("c.dat")));
    // Both hints already carry the new topic's name: the document switches to the favourites first
    // and then tells its views, the tree before the list.
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Favorites"}, {HINT_LIST, "Favorites"}}));
    EXPECT_EQ(doc.m_bShowingFavorites, 1);
    ASSERT_EQ(doc.m_CurrentTopic.m_Media.GetSize(), 2);
    // The favourites are gathered from the tree and have no place in it; the position -1 marks
    // that.
    EXPECT_EQ(doc.m_CurrentTopic.m_Path[0].m_nIndex, -1);
    // m_FavoritePaths runs parallel to the favourites: entry 1 is the topic that holds the second
    // one, Song.
    EXPECT_EQ(doc.m_FavoritePaths[1].GetPathText().ToUtf8(), "Films\\Music");
}

namespace {
// The Contents file that ships beside the program, as a real library to damage.
std::string DefaultContents() {
    return korvo_test::ReadFile(fs::path(GetModuleFolder().ToUtf8()) / "KorvoContents.dat");
}

// Writes head, then leaves the file sparse up to size bytes.
void WriteSparse(const fs::path& p, const std::string& head, uintmax_t size) {
    // The bytes that resize_file adds read as zeros, and a file system with sparse files gives
    // them no blocks, so a file of 1 GiB costs neither the time nor the space of writing it.
    korvo_test::WriteFile(p, head);
    fs::resize_file(p, size);
}

// A linear congruential generator: the same seed gives the same bytes on each run, so a failing
// case can be repeated. The unsigned arithmetic wraps by definition, and the byte is taken from
// bit 16 up because the lowest bits of such a generator repeat after few steps.
std::string RandomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

constexpr uintmax_t kGiB = uintmax_t{1} << 30;
}  // namespace

TEST(ContentsFile, DamagedStretchesAreRefusedWhatFollowsTheLastTopicIsNot) {
    const std::string real = DefaultContents();
    ASSERT_GT(real.size(), 1000u);
    const size_t half = real.size() / 2;
    struct Case {
        const char* what;
        std::string head;
        uintmax_t sparseSize;  // 0: the head is the whole file
        bool readable;
    };
    // one topic without a name is not damage: an imported text can make one
    const std::string lone = I32(1) + I32(2) + I32(1) + Str16(u"") + I32(0) + I32(1) + I32(0) + I32(0) + I32(1) +
                             Str16(u"B") + I32(1) + I32(1) + I32(1) + I32(1) + Str16(u"Jazz FM") +
                             Str16(u"http://jazz") + I32(0) + I32(0) + I32(0);
    // Zeros can pass for structure. Fourteen of them read as one item: four for the type, one for
    // each of two empty 8-bit strings, and four each for the name count and the favourite flag.
    // Such runs have to be refused for what they hold, since their form is in order. Zeros behind
    // the last topic do no harm, because reading ends there.
    const Case cases[] = {
        {"second half zeroed", real.substr(0, half) + std::string(real.size() - half, '\0'), 0, false},
        {"1 GiB sparse after a valid first 64 bytes", real.substr(0, 64), kGiB, false},
        {"cut in half", real.substr(0, half), 0, false},
        {"random bytes after the version", I32(1) + RandomBytes(4000, 7), 0, false},
        {"a run of nameless items",
         I32(1) + I32(1) + I32(1) + Str16(u"A") + I32(0) + I32(1) + I32(3) + std::string(3 * 14, '\0') + I32(0), 0,
         false},
        {"items of an unknown type",
         I32(1) + I32(1) + I32(1) + Str16(u"A") + I32(0) + I32(1) + I32(3) +
             [] {
                 std::string items;
                 // Apart from the type 9 these items are well formed, so it is the type that has
                 // to get them refused.
                 for (int i = 0; i < 3; ++i) items += I32(9) + Str16(u"n") + Str16(u"http://u") + I32(0) + I32(0);
                 return items;
             }() +
             I32(0),
         0, false},
        {"1 GiB of zeros after the last topic", real, kGiB, true},
        {"one nameless topic among valid ones", lone, 0, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sparseSize)
            WriteSparse(dir.path / "c.dat", c.head, c.sparseSize);
        else
            dir.Write("c.dat", c.head);
        CKorvoDoc doc;
        Fill(doc);
        const CTopicArray before = doc.m_Contents.m_Topics;
        CMessageBoxRecorder rec;
        // Both outcomes are checked through the tree as well: a readable file gives topics and no
        // message, a refused one leaves the tree equal to the copy taken before and shows exactly
        // one message.
        EXPECT_EQ(doc.ReadContentsFile(dir.Str("c.dat")), c.readable ? TRUE : FALSE);
        if (c.readable) {
            EXPECT_TRUE(rec.Boxes().empty());
            EXPECT_FALSE(doc.m_Contents.m_Topics.IsEmpty());
            continue;
        }
        ExpectSameTopics(doc.m_Contents.m_Topics, before);
        ASSERT_EQ(rec.Boxes().size(), 1u);
        EXPECT_EQ(rec.Boxes()[0].strText.Left(37).ToUtf8(), "The Contents file could not be read: ");
    }
}

TEST(UserFile, FontValuesOutOfRangeFallBackAndTheRestIsKept) {
    struct Case {
        const char* what;
        // Each case pairs the change that spoils one font value with the check that this same
        // value came back as the default.
        std::function<void(LOGFONTW&)> spoil;
        std::function<bool(const LOGFONTW&)> fellBack;
    };
    const LOGFONTW def = DefaultPaneFont();
    const Case cases[] = {
        {"weight 0x7fffffff", [](LOGFONTW& f) { f.lfWeight = 0x7fffffff; },
         [&](const LOGFONTW& f) { return f.lfWeight == def.lfWeight; }},
        {"weight 2000", [](LOGFONTW& f) { f.lfWeight = 2000; },
         [&](const LOGFONTW& f) { return f.lfWeight == def.lfWeight; }},
        {"weight 0", [](LOGFONTW& f) { f.lfWeight = 0; },
         [&](const LOGFONTW& f) { return f.lfWeight == def.lfWeight; }},
        {"height INT_MIN", [](LOGFONTW& f) { f.lfHeight = INT32_MIN; },
         [&](const LOGFONTW& f) { return f.lfHeight == def.lfHeight; }},
        {"height 501", [](LOGFONTW& f) { f.lfHeight = 501; },
         [&](const LOGFONTW& f) { return f.lfHeight == def.lfHeight; }},
        {"charset 3", [](LOGFONTW& f) { f.lfCharSet = 3; },
         [&](const LOGFONTW& f) { return f.lfCharSet == def.lfCharSet; }},
        {"face of 32 units",
         [](LOGFONTW& f) {
             // Fills all 32 units of the face name and so leaves no room for the terminating zero;
             // a reader that trusted the terminator would run past the array.
             for (WCHAR& c : f.lfFaceName) c = u'x';
         },
         [&](const LOGFONTW& f) { return GetFaceName(f) == GetFaceName(def); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKorvoDoc doc;
        // Height -500 and weight 1000 are large values that must still be accepted, while the
        // cases above use 501 and 2000, which must not. The record is set up before the spoiling
        // step, so just one value in it is out of range.
        doc.m_RightPaneFont.lfHeight = -500;
        doc.m_RightPaneFont.lfWeight = 1000;
        doc.m_RightPaneFont.lfItalic = 1;
        doc.m_RightPaneFont.lfCharSet = 204;
        SetFaceName(doc.m_RightPaneFont, u"Right");
        c.spoil(doc.m_RightPaneFont);
        SetFaceName(doc.m_LeftPaneFont, u"Left");
        doc.m_strVideoFolder = u"/v";
        ASSERT_TRUE(doc.WriteUserFile(dir.Str("u.dat")));
        CMessageBoxRecorder rec;
        CKorvoDoc back;
        // A font value out of range does not count as damage to the file: the read succeeds,
        // nothing is shown, and the values beside it are kept.
        ASSERT_TRUE(back.ReadUserFile(dir.Str("u.dat")));
        EXPECT_TRUE(rec.Boxes().empty());
        const LOGFONTW& f = back.m_RightPaneFont;
        // This settles the spoiled value. The checks below accept either the stored value or the
        // default, because they run for each case and do not know which value was spoiled; a third
        // value would fail them.
        EXPECT_TRUE(c.fellBack(f));
        // every other value as stored
        EXPECT_TRUE(f.lfHeight == -500 || f.lfHeight == def.lfHeight);
        EXPECT_TRUE(f.lfWeight == 1000 || f.lfWeight == def.lfWeight);
        EXPECT_EQ(f.lfItalic, 1);
        EXPECT_TRUE(f.lfCharSet == 204 || f.lfCharSet == def.lfCharSet);
        EXPECT_TRUE(GetFaceName(f) == u"Right" || GetFaceName(f) == GetFaceName(def));
        EXPECT_EQ(GetFaceName(back.m_LeftPaneFont).ToUtf8(), "Left");
        EXPECT_EQ(back.m_strVideoFolder.ToUtf8(), "/v");
        // and the toolkit's side gets values it takes, also from a record never checked
        const CheckedFont font = CheckedFontFromLogFont(doc.m_RightPaneFont);
        EXPECT_GE(font.nWeight, 1);
        EXPECT_LE(font.nWeight, 1000);
        EXPECT_GE(font.nPixelHeight, 0);
        EXPECT_LE(font.nPixelHeight, 500);
        EXPECT_LT(font.strFace.GetLength(), LF_FACESIZE);
    }
}

TEST(UserFile, LayoutVersionsAndShortFiles) {
    TempDir dir;
    CKorvoDoc doc;
    doc.m_RightPaneFont.lfHeight = -13;
    doc.m_RightPaneFont.lfItalic = 1;
    SetFaceName(doc.m_RightPaneFont, u"Right");
    SetFaceName(doc.m_LeftPaneFont, u"Left");
    doc.m_lavSetup.m_bWmaPro = FALSE;
    doc.m_strVideoFolder = u"/v";
    doc.m_strContentsFolder = u"/c";
    ASSERT_TRUE(doc.WriteUserFile(dir.Str("u.dat")));
    std::string bytes = dir.Read("u.dat");
    // The version takes 4 bytes, each font record 92 (28 bytes of numbers and 32 UTF-16 units),
    // the four flags 16, and each folder 8: a string header of 4 bytes and two units.
    ASSERT_EQ(bytes.size(), 4u + 92 + 92 + 16 + 8 + 8);
    EXPECT_EQ(bytes.substr(0, 4), I32(2));
    EXPECT_EQ(bytes.substr(4, 4), I32(-13));
    // The italic byte stands behind five 32-bit numbers, hence offset 20 within the record that
    // starts at byte 4.
    EXPECT_EQ(bytes[4 + 20], 1);                                   // italic
    EXPECT_EQ(bytes.substr(4 + 28, 4), std::string("R\0i\0", 4));  // face name, UTF-16
    // The flags begin behind both fonts, at 4 + 184. The second is the one set to FALSE above, so
    // the order of the flags is checked too.
    EXPECT_EQ(bytes.substr(4 + 184, 16), I32(1) + I32(0) + I32(1) + I32(1));
    EXPECT_EQ(bytes.substr(4 + 200), Str16(u"/v") + Str16(u"/c"));

    CKorvoDoc back;
    ASSERT_TRUE(back.ReadUserFile(dir.Str("u.dat")));
    EXPECT_EQ(GetFaceName(back.m_RightPaneFont).ToUtf8(), "Right");
    EXPECT_EQ(GetFaceName(back.m_LeftPaneFont).ToUtf8(), "Left");
    EXPECT_EQ(back.m_RightPaneFont.lfHeight, -13);
    EXPECT_FALSE(back.m_lavSetup.m_bWmaPro);
    EXPECT_EQ(back.m_strContentsFolder.ToUtf8(), "/c");

    // Version 1: fonts and flags, the folders stay.
    CKorvoDoc v1;
    v1.m_strVideoFolder = u"keep";
    // 200 bytes from offset 4 are the two fonts and the flags (92 + 92 + 16). The string behind
    // them would be the video folder in version 2; under version 1 it must not be read, so "keep"
    // stays.
    dir.Write("v1.dat", I32(1) + bytes.substr(4, 200) + Str16(u"ignored"));
    ASSERT_TRUE(v1.ReadUserFile(dir.Str("v1.dat")));
    EXPECT_EQ(GetFaceName(v1.m_LeftPaneFont).ToUtf8(), "Left");
    EXPECT_EQ(v1.m_strVideoFolder.ToUtf8(), "keep");

    CMessageBoxRecorder rec;
    CKorvoDoc v3;
    dir.Write("v3.dat", I32(3) + bytes.substr(4));
    EXPECT_FALSE(v3.ReadUserFile(dir.Str("v3.dat")));
    EXPECT_EQ(GetFaceName(v3.m_RightPaneFont), GetFaceName(DefaultPaneFont()));
    dir.Write("empty.dat", "");
    EXPECT_FALSE(v3.ReadUserFile(dir.Str("empty.dat")));
    EXPECT_FALSE(v3.ReadUserFile(dir.Str("missing.dat")));
    // Truncated inside the left font, or in the last folder: nothing is taken from the file.
    dir.Write("short.dat", bytes.substr(0, 4 + 92 + 50));
    EXPECT_FALSE(v3.ReadUserFile(dir.Str("short.dat")));
    EXPECT_EQ(GetFaceName(v3.m_RightPaneFont), GetFaceName(DefaultPaneFont()));
    EXPECT_EQ(GetFaceName(v3.m_LeftPaneFont), GetFaceName(DefaultPaneFont()));
    // Three bytes short, the file still holds a complete video folder, and only the last string is
    // cut. That folder is not taken over either, so values must reach the document only after the
    // whole file has been read.
    dir.Write("short2.dat", bytes.substr(0, bytes.size() - 3));
    EXPECT_FALSE(v3.ReadUserFile(dir.Str("short2.dat")));
    EXPECT_TRUE(v3.m_strVideoFolder.IsEmpty());
    // Reading a settings file that is newer, empty, missing or cut shows no message here; the
    // callers have to act on the return value. Writing behaves the same way below, in contrast to
    // the Contents file, whose failed write does show one.
    EXPECT_TRUE(rec.Boxes().empty());
    EXPECT_FALSE(v3.WriteUserFile(dir.Str("no/such/u.dat")));
    EXPECT_TRUE(rec.Boxes().empty());
}

TEST(Document, SaveContentsAndExitPrompt) {
    TempDir dir;
    CKorvoDoc doc;
    doc.m_strDataFolder = dir.Str();
    Fill(doc);
    CMessageBoxRecorder rec;
    EXPECT_TRUE(doc.SaveModified());  // unchanged: no question
    EXPECT_TRUE(rec.Boxes().empty());

    doc.m_bModified = 1;
    // One command writes both the Contents and the settings file, and clears the flag once that
    // has worked.
    ASSERT_TRUE(doc.OnSaveContents());
    EXPECT_EQ(doc.m_bModified, 0);
    const std::string saved = dir.Read("KorvoContents.dat");
    EXPECT_FALSE(saved.empty());
    EXPECT_FALSE(dir.Read("KorvoUser.dat").empty());
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(rec.Boxes().empty());

    int stops = 0;
    doc.m_fnStopPlayback = [&] { ++stops; };
    ASSERT_TRUE(doc.DeleteMediaItem(Path({{"Films", 1}}), doc.m_Contents.m_Topics[1].m_Media[0]));
    EXPECT_EQ(doc.m_bModified, 1);
    // The answer is queued before the call because the recorder replies at the moment the box
    // would be shown.
    rec.PushAnswer(IDNO);
    doc.SaveModified();
    // Playback is stopped when the document is about to ask, even though the answer is No.
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText.ToUtf8(), "Save Changes to Contents?");
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(dir.Read("KorvoContents.dat"), saved);  // No writes nothing

    rec.PushAnswer(IDYES);
    doc.SaveModified();
    EXPECT_NE(dir.Read("KorvoContents.dat"), saved);
    EXPECT_EQ(doc.m_bModified, 1);  // the prompt does not clear the flag

    // A failed save keeps the flag so that the exit prompt still offers to save.
    rec.Clear();
    doc.m_strDataFolder = dir.Str("gone");
    // The folder "gone" does not exist, so the write fails. One box and not two: the settings file
    // adds no message of its own.
    EXPECT_FALSE(doc.OnSaveContents());
    EXPECT_EQ(doc.m_bModified, 1);
    EXPECT_EQ(rec.Boxes().size(), 1u);  // the file-error message of the Contents write
}

TEST(Document, HintsAndCurrentTopic) {
    CKorvoDoc doc;
    Fill(doc);
    CRecordingView view;
    doc.AddView(&view);
    CNodeArray radio = Path({{"Radio", 0}}), films = Path({{"Films", 1}});

    // ShowTopic tells only the list pane about the new topic, while OpenTopic further down tells
    // the tree pane as well. Neither counts as a change to be saved.
    EXPECT_TRUE(doc.ShowTopic(radio));
    EXPECT_EQ(view.hints, (Hints{{HINT_LIST, "Radio"}}));
    EXPECT_EQ(doc.m_bModified, 0);
    view.hints.clear();
    EXPECT_TRUE(doc.OpenTopic(films));
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Films"}, {HINT_LIST, "Films"}}));
    view.hints.clear();
    // The name exists but at position 1, not 0. The path is refused, and the view hears nothing.
    EXPECT_FALSE(doc.ShowTopic(Path({{"Films", 0}})));
    EXPECT_TRUE(view.hints.empty());

    // Favourite set while the topic is shown: the topic comes back with the flag changed.
    CMediaItem trip = doc.m_Contents.m_Topics[1].m_Media[0];
    EXPECT_TRUE(doc.SetFavorite(films, trip, 1, 0));
    EXPECT_EQ(view.hints, (Hints{{HINT_LIST, "Films"}}));
    EXPECT_EQ(doc.m_CurrentTopic.m_Media[0].m_bFavorite, 1);
    // The two favourites of Fill and now Trip. The document gathers them again when a flag
    // changes, not just when they are shown.
    EXPECT_EQ(doc.m_Favorites.GetSize(), 3);
    EXPECT_EQ(doc.m_bModified, 1);
    // ... and while the favourites are shown, the regathered favourites.
    doc.ShowFavorites();
    EXPECT_EQ(doc.m_bShowingFavorites, 1);
    view.hints.clear();
    // Favourites are gathered with a topic's own items before those of its children: Jazz FM,
    // Trip, Song. Entry 1 is therefore Trip, which belongs to the Films path given here. Once its
    // flag is cleared, two are left in the list being shown.
    EXPECT_TRUE(doc.SetFavorite(films, doc.m_CurrentTopic.m_Media[1], 0, 0));
    EXPECT_EQ(view.hints, (Hints{{HINT_LIST, "Favorites"}}));
    EXPECT_EQ(doc.m_CurrentTopic.m_Media.GetSize(), 2);

    // A failed operation sends nothing and changes no flag.
    doc.m_bModified = 0;
    view.hints.clear();
    // An item that is not there, a topic moved into itself and a path that leads nowhere.
    EXPECT_FALSE(doc.DeleteMediaItem(films, Item(MT_VIDF, "absent", "x", {"Films"})));
    EXPECT_FALSE(doc.MoveTopic(films, films, 1));
    EXPECT_FALSE(doc.SortTopicMedia(Path({{"Nope", 0}}), 1));
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(doc.m_bModified, 0);

    CMediaItem talk = doc.m_Contents.m_Topics[0].m_Media[0];
    // The target topic becomes the current one. Talk lands behind Trip, and its own list of topic
    // names is rewritten from Radio to Films so that item and tree agree.
    EXPECT_TRUE(doc.MoveMediaItem(talk, radio, films));
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Films"}, {HINT_LIST, "Films"}}));
    EXPECT_EQ(doc.m_CurrentTopic.m_Media[1].GetTopicNamesText().ToUtf8(), "Films");
    view.hints.clear();
    // Films is placed before Radio, so from here on Films is 0 and Radio 1. Paths built earlier,
    // such as films and radio, are out of date, which is why the next call spells its paths out
    // anew.
    EXPECT_TRUE(doc.ReorderTopic(films, radio, 0));
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Films"}, {HINT_LIST, "Films"}}));
    EXPECT_EQ(doc.m_CurrentTopic.m_Path[0].m_nIndex, 0);
    view.hints.clear();
    EXPECT_TRUE(doc.MoveTopic(Path({{"Radio", 1}}), Path({{"Films", 0}}), 1));
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Radio"}, {HINT_LIST, "Radio"}}));
    EXPECT_EQ(doc.m_CurrentTopic.m_Path.GetPathText().ToUtf8(), "Films\\Radio");
    view.hints.clear();
    // Deleting the topic that is shown would leave the list without one, so the document moves up
    // to the parent.
    EXPECT_TRUE(doc.DeleteTopic(doc.m_CurrentTopic.m_Path));
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Films"}, {HINT_LIST, "Films"}}));

    view.hints.clear();
    LOGFONTW f = DefaultPaneFont();
    f.lfWeight = FW_BOLD;
    doc.SetLeftPaneFont(f);
    doc.SetRightPaneFont(f);
    EXPECT_EQ(view.hints, (Hints{{HINT_TREE_FONT, "Films"}, {HINT_LIST_FONT, "Films"}}));
    EXPECT_EQ(doc.m_LeftPaneFont.lfWeight, FW_BOLD);
    doc.RemoveView(&view);
}

TEST(Document, EditingCommandsAfterTheirDialogs) {
    CKorvoDoc doc;
    Fill(doc);
    CMessageBoxRecorder rec;
    CNodeArray radio = Path({{"Radio", 0}});
    // An item without a name is refused, and here the user is told.
    EXPECT_FALSE(doc.AddNewMediaItem(radio, Item(MT_AUDU, "", "http://x")));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"New Media Item failed!"});
    EXPECT_TRUE(doc.AddNewMediaItem(radio, Item(MT_AUDU, "New", "http://new", {"Radio"})));
    EXPECT_EQ(doc.m_CurrentTopic.m_Media.GetSize(), 2);

    // Favourite ticked and name changed together: both are applied.
    CMediaItem old = doc.m_Contents.m_Topics[0].m_Media[0];
    CMediaItem edited = old;
    edited.m_strName = u"Renamed";
    edited.m_bFavorite = 1;
    EXPECT_TRUE(doc.ApplyMediaItemEdit(radio, old, edited, TRUE, TRUE));
    EXPECT_EQ(doc.m_Contents.m_Topics[0].m_Media[0].m_strName.ToUtf8(), "Renamed");
    EXPECT_EQ(doc.m_Contents.m_Topics[0].m_Media[0].m_bFavorite, 1);
    rec.Clear();
    // The first edit has renamed the item, so the old description no longer finds it. The same
    // call that worked above now fails with a message.
    EXPECT_FALSE(doc.ApplyMediaItemEdit(radio, old, edited, FALSE, TRUE));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"EditMediaItem failed!"});
    doc.m_bModified = 0;
    // Neither flag is set and both descriptions are equal, so there is nothing to apply; the call
    // still succeeds and marks the document as changed.
    EXPECT_TRUE(doc.ApplyMediaItemEdit(radio, edited, edited, FALSE, FALSE));
    EXPECT_EQ(doc.m_bModified, 1);  // OK without changes still asks at exit

    // Adding a root topic under a name that is already there creates no second one: the count
    // stays at 2, and the existing topic is shown.
    EXPECT_TRUE(doc.AddNewTopic(CNodeArray(), u"Radio", MT_VIDU));  // existing root topic: selected
    EXPECT_EQ(doc.m_Contents.m_Topics.GetSize(), 2);
    EXPECT_EQ(doc.m_CurrentTopic.GetName().ToUtf8(), "Radio");
    // A new topic needs a type, at the root as well as below another topic.
    EXPECT_FALSE(doc.AddNewTopic(CNodeArray(), u"New", MT_NONE));
    EXPECT_FALSE(doc.AddNewTopic(radio, u"Child", MT_NONE));
    EXPECT_TRUE(doc.AddNewTopic(radio, u"Child", MT_VIDF));
    EXPECT_EQ(doc.m_CurrentTopic.m_Path.GetPathText().ToUtf8(), "Radio\\Child");
    EXPECT_EQ(doc.m_CurrentTopic.m_nType, MT_VIDF);
    // Renaming a topic also rewrites the topic names held by its items, as the check on the first
    // item shows.
    EXPECT_TRUE(doc.ApplyTopicEdit(radio, u"Wireless", MT_AUDU));
    EXPECT_EQ(doc.m_Contents.m_Topics[0].GetName().ToUtf8(), "Wireless");
    EXPECT_EQ(doc.m_Contents.m_Topics[0].m_Media[0].GetTopicNamesText().ToUtf8(), "Wireless");
    // The path still says "Radio" for a topic that is now called "Wireless". The position alone
    // would fit, but a stale name makes the path invalid.
    EXPECT_FALSE(doc.ApplyTopicEdit(radio, u"Stale", MT_AUDU));

    CNodeArray films = Path({{"Films", 1}});
    CStringArray files;
    files.Add(u"/home/me/trip.mkv");  // already there under that name and path? (other name)
    files.Add(u"/home/me/a.mp4");
    files.Add(u"/home/me/b.mp4");
    ASSERT_TRUE(doc.AddFileItems(films, MT_VIDF, files));
    ASSERT_TRUE(doc.AddFileItems(films, MT_VIDF, files));  // the second time all are there
    // The path of trip.mkv is in the topic already, but under the name Trip, and an item of
    // another name counts as a different one. That gives 1 + 3 = 4 after the first call; the
    // second call finds all three and adds none, yet still returns TRUE.
    EXPECT_EQ(doc.m_Contents.m_Topics[1].m_Media.GetSize(), 4);
    EXPECT_EQ(doc.m_Contents.m_Topics[1].m_Media[2].m_strName.ToUtf8(), "a.mp4");
    EXPECT_EQ(doc.m_Contents.m_Topics[1].m_Media[2].GetTopicNamesText().ToUtf8(), "Films");
}

TEST(Document, ListFolder) {
    TempDir dir;
    dir.Write("a.mp3", "x");
    dir.Write("b.txt", "x");
    dir.Write("Track01.cda", "x");
    fs::create_directories(dir.path / "X");
    CKorvoDoc doc;
    doc.LoadTables(dir.Str());
    CRecordingView view;
    doc.AddView(&view);
    doc.ListFolder(dir.Str());
    EXPECT_EQ(doc.m_bShowingFolder, 1);
    EXPECT_EQ(view.hints.size(), 1u);
    EXPECT_EQ(view.hints[0].first, HINT_LIST);
    // The listing leaves out b.txt, puts the folder X among the children and the two playable
    // files among the items. The disc track comes first, ahead of a.mp3, and the two get different
    // types.
    ASSERT_EQ(doc.m_CurrentTopic.m_Media.GetSize(), 2);
    const CMediaItem& cd = doc.m_CurrentTopic.m_Media[0];
    const CMediaItem& mp3 = doc.m_CurrentTopic.m_Media[1];
    EXPECT_EQ(cd.m_nType, MT_AUDF);
    EXPECT_EQ(mp3.m_nType, MT_VIDF);
    EXPECT_EQ(mp3.m_strUrl, dir.Str("a.mp3"));
    EXPECT_EQ(mp3.m_TopicNames.GetSize(), 1);
    ASSERT_EQ(doc.m_CurrentTopic.m_Children.GetSize(), 1);
    EXPECT_EQ(doc.m_CurrentTopic.m_Children[0].GetName().ToUtf8(), "X");
    EXPECT_EQ(doc.m_CurrentTopic.m_Children[0].m_nType, MT_VIDF);

    // A tree-pane path joins the drive and its folders with "\".
    doc.ListFolder(dir.Str() + u"\\X");
    // The part before the "\" stays one step, whatever slashes it holds, and X is the second.
    EXPECT_EQ(doc.m_CurrentTopic.m_Path.GetSize(), 2);
    doc.ListFolder(dir.Str("missing"));
    // A folder that cannot be listed still counts as shown: the path is emptied, the folder flag
    // stays set, and the view is told, which makes one hint for each of the three calls.
    EXPECT_TRUE(doc.m_CurrentTopic.m_Path.IsEmpty());
    EXPECT_EQ(doc.m_bShowingFolder, 1);
    EXPECT_EQ(view.hints.size(), 3u);
    doc.ShowFavorites();
    EXPECT_EQ(doc.m_bShowingFolder, 0);
    doc.RemoveView(&view);
}

TEST(Document, NewDocumentSeedsAndReads) {
    TempDir dir;
    fs::create_directories(dir.path / "prog");
    fs::create_directories(dir.path / "xdg");
    CKorvoDoc source;
    Fill(source);
    source.m_strContentsFolder = u"/somewhere";
    ASSERT_TRUE(source.WriteContentsFile(dir.Str("prog/KorvoContents.dat")));
    ASSERT_TRUE(source.WriteUserFile(dir.Str("prog/KorvoUser.dat")));
    dir.Write("prog/RadioBrowse.dat", "");
    dir.Write("prog/results.txt", "");
    dir.Write("prog/TopicAlias.txt", "F,Films\n");
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir.path / "prog");
    korvo_test::ScopedEnv dataHome("XDG_DATA_HOME", (dir.path / "xdg").string());
    {
        // The inner block ends the life of the app and the document while the working directory
        // and the data home they were started with are still in place.
        CKorvoApp app;
        CMessageBoxRecorder rec;
        CKorvoDoc doc;
        CRecordingView view;
        doc.AddView(&view);
        EXPECT_TRUE(doc.OnNewDocument());
        EXPECT_EQ(app.m_pDoc, &doc);
        EXPECT_EQ(doc.m_strDataFolder, dir.Str("xdg/Korvo"));
        // None of the files put into the program folder lists extensions, so these 33 come from
        // the program's own defaults.
        EXPECT_EQ(doc.m_Extensions.GetSize(), 33);
        EXPECT_EQ(doc.m_Aliases.GetSize(), 1);
        EXPECT_EQ(doc.m_Contents.m_Topics.GetSize(), 2);
        // The value stands only in the settings file of the program folder, so that file was first
        // copied to the data folder and then read.
        EXPECT_EQ(doc.m_strContentsFolder.ToUtf8(), "/somewhere");
        EXPECT_EQ(view.hints, (Hints{{HINT_TREE, "Favorites"}, {HINT_LIST, "Favorites"}}));
        EXPECT_TRUE(rec.Boxes().empty());
        doc.RemoveView(&view);
    }
    fs::current_path(oldCwd);
}

TEST(Document, DriveChangesReachTheViews) {
    CKorvoDoc doc;
    struct DriveView : CView {
        void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override {
            // Gives null for a hint without an object or with one of another class, which is then
            // recorded as "-".
            auto* text = dynamic_cast<CHintText*>(pHint);
            seen.push_back(std::to_string(lHint) + " " + (text ? text->m_strText.ToUtf8() : "-"));
        }
        std::vector<std::string> seen;
    } view;
    doc.AddView(&view);
    int stops = 0;
    // The callback writes into the same list as the view, so the order of hint and stop can be
    // compared and not just their number.
    doc.m_fnStopDiscPlayback = [&] {
        ++stops;
        view.seen.push_back("stop");
    };
    doc.OnDriveChange(u"/media/cdrom", TRUE);
    doc.OnDriveChange(u"/media/usb", FALSE);
    // TRUE sends hint 95 first and then stops the disc playback; FALSE sends hint 96 and stops
    // nothing.
    EXPECT_EQ(view.seen, (std::vector<std::string>{"95 /media/cdrom", "stop", "96 /media/usb"}));
    EXPECT_EQ(stops, 1);
    doc.RemoveView(&view);
}

namespace {
// A program folder with good defaults and a data folder that already holds the user's files,
// one of which a test replaces by a damaged one.
class StartFixture {
public:
    // Both folders get the same complete set of files, so seeding has nothing to copy and no
    // message is due until a test damages one of them. The station file is a valid one without
    // stations: version 1 and zeros.
    StartFixture() {
        fs::create_directories(dir.path / "prog");
        fs::create_directories(dir.path / "xdg/Korvo");
        CKorvoDoc source;
        Fill(source);
        for (const char* folder : {"prog", "xdg/Korvo"}) {
            EXPECT_TRUE(source.WriteContentsFile(dir.Str(std::string(folder) + "/KorvoContents.dat")));
            EXPECT_TRUE(source.WriteUserFile(dir.Str(std::string(folder) + "/KorvoUser.dat")));
            dir.Write(std::string(folder) + "/RadioBrowse.dat", I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0));
            dir.Write(std::string(folder) + "/results.txt", "");
        }
        goodContents = dir.Read("prog/KorvoContents.dat");
        oldCwd = fs::current_path();
        fs::current_path(dir.path / "prog");
        dataHome.emplace("XDG_DATA_HOME", (dir.path / "xdg").string());
    }
    ~StartFixture() {
        // The body of the destructor runs before the members are destroyed, so the working
        // directory is left and the folder's permissions are given back before TempDir goes.
        fs::current_path(oldCwd);
        dataHome.reset();
        fs::permissions(dir.path / "xdg/Korvo", fs::perms::owner_all);
    }
    // Lists the copies that were kept of one file. Comparing rfind at position 0 is a test for the
    // prefix, so a name that merely contains the text further on does not count.
    std::vector<std::string> Kept(const std::string& name) const {
        std::vector<std::string> kept;
        for (const auto& e : fs::directory_iterator(dir.path / "xdg/Korvo"))
            if (e.path().filename().string().rfind(name + ".unreadable-", 0) == 0) kept.push_back(e.path().string());
        return kept;
    }
    TempDir dir;
    std::string goodContents;
    fs::path oldCwd;
    std::optional<korvo_test::ScopedEnv> dataHome;
};
}  // namespace

namespace {
// A file as a case wrote it: its bytes, or for a sparse one its head and length (a 1 GiB file
// is not read back whole).
bool HoldsCase(const fs::path& p, const std::string& bytes, uintmax_t sparseSize) {
    if (!sparseSize) return korvo_test::ReadFile(p) == bytes;
    std::error_code ec;
    if (fs::file_size(p, ec) != sparseSize) return false;
    std::ifstream in(p, std::ios::binary);
    std::string head(bytes.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == bytes;
}
}  // namespace

TEST(Document, UnreadableDataFilesAreKeptBeforeAnythingWritesOverThem) {
    struct Case {
        std::string file, bytes, lead, caption;
        uintmax_t sparseSize = 0;  // the bytes are the head of a sparse file this long
    };
    const std::string settingsLead = "The settings file could not be read: ";
    const std::string real = DefaultContents();
    std::string user;
    {
        // The settings of an untouched document serve as the valid file from which several damaged
        // ones are cut or altered.
        TempDir dir;
        CKorvoDoc doc;
        ASSERT_TRUE(doc.WriteUserFile(dir.Str("u.dat")));
        user = dir.Read("u.dat");
    }
    const std::string damaged = "The Contents file could not be read: Unexpected file format in ";
    // The text "cut" stands for the first 40 bytes of the good Contents file, which exists only
    // once a StartFixture has been built, and the loop puts them in. Intact settings followed by
    // zeros up to 1 GiB are among the files to be refused, whereas the Contents reader accepts
    // such a tail; the two readers differ in this.
    const Case cases[] = {
        {"KorvoContents.dat", "cut", "The Contents file could not be read: ", "Korvo"},
        {"KorvoContents.dat", "", "The Contents file could not be read: it is empty.\n\n", "Korvo"},
        {"KorvoContents.dat", "\x93\x11\xfe\x07random bytes", "User data file could not be read.\n\n",
         "Korvo Application"},
        {"KorvoContents.dat", real.substr(0, real.size() / 2) + std::string(real.size() - real.size() / 2, '\0'),
         damaged, "Korvo"},
        {"KorvoContents.dat", real.substr(0, 64), damaged, "Korvo", kGiB},
        {"KorvoUser.dat", I32(2) + "short", settingsLead, "Korvo"},
        {"KorvoUser.dat", I32(3), "The settings file was written by a newer version; the defaults are used.\n\n",
         "Korvo"},
        {"KorvoUser.dat", I32(-1) + user.substr(4), settingsLead, "Korvo"},
        {"KorvoUser.dat", I32(-7) + RandomBytes(400, 3), settingsLead, "Korvo"},
        {"KorvoUser.dat", std::string(user.size(), '\0'), settingsLead, "Korvo"},
        {"KorvoUser.dat", user.substr(0, 64), settingsLead, "Korvo", kGiB},
        {"KorvoUser.dat", user, settingsLead, "Korvo", kGiB},
        {"RadioBrowse.dat", I32(1) + I32(5), "Unexpected file format in ", "Korvo"},
        {"RadioBrowse.dat", I32(2), "RB data wrong schema.\n\n", "Korvo Application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.lead + " " + std::to_string(c.bytes.size()) + " " + std::to_string(c.sparseSize));
        StartFixture start;
        const std::string bytes = c.bytes == "cut" ? start.goodContents.substr(0, 40) : c.bytes;
        if (c.sparseSize)
            WriteSparse(start.dir.path / "xdg/Korvo" / c.file, bytes, c.sparseSize);
        else
            start.dir.Write("xdg/Korvo/" + c.file, bytes);
        // leftovers of killed writers go at start; files of other names stay
        start.dir.Write("xdg/Korvo/KorvoContents.dat.tmp-Ab12Cd", "stale");
        start.dir.Write("xdg/Korvo/notes.txt", "mine");
        // Two starts over the same damaged file, the second with the files read ahead on the way.
        // Both must give the same message and name the same copy, so the second start has to
        // recognise that a copy with this content exists and not make another.
        for (int run = 0; run < 2; ++run) {
            CKorvoApp app;
            // the second start reads the Contents and the station database ahead, as the
            // windowed program does
            if (run == 1) {
                StartContentsPrefetch();
                StartStationDbPrefetch();
            }
            CMessageBoxRecorder rec;
            CKorvoDoc doc;
            ASSERT_TRUE(doc.OnNewDocument());
            ASSERT_EQ(rec.Boxes().size(), 1u);
            const std::string text = rec.Boxes()[0].strText.ToUtf8();
            EXPECT_EQ(text.substr(0, c.lead.size()), c.lead) << text;
            EXPECT_EQ(rec.Boxes()[0].strCaption.ToUtf8(), c.caption);
            const std::vector<std::string> kept = start.Kept(c.file);
            ASSERT_EQ(kept.size(), 1u) << "the same damaged file is kept once";
            const std::string keptName = fs::path(kept[0]).filename().string();
            EXPECT_NE(text.find(c.file + " in " + start.dir.P("xdg/Korvo") +
                                " could not be read. A copy of it was "
                                "kept as " +
                                keptName),
                      std::string::npos)
                << text;
            // The time in the name is that of the run, so only the length is compared: 27
            // characters behind the file's own name. A copy with a counter added to its name would
            // fail here as well.
            EXPECT_EQ(keptName.size(), c.file.size() + std::string(".unreadable-YYYYMMDD-HHMMSS").size());
            EXPECT_TRUE(HoldsCase(kept[0], bytes, c.sparseSize));
            EXPECT_FALSE(fs::exists(start.dir.path / "xdg/Korvo/KorvoContents.dat.tmp-Ab12Cd"));
            EXPECT_EQ(start.dir.Read("xdg/Korvo/notes.txt"), "mine");
            if (c.file == "RadioBrowse.dat") { EXPECT_EQ(doc.m_rbDb.m_stations.GetSize(), 0); }
            if (c.file == "KorvoUser.dat") {
                EXPECT_EQ(GetFaceName(doc.m_RightPaneFont), GetFaceName(DefaultPaneFont()));
                EXPECT_TRUE(doc.m_lavSetup.m_bWma2);
            }
            // the damaged file itself is left for the next start until the user saves
            EXPECT_TRUE(HoldsCase(start.dir.path / "xdg/Korvo" / c.file, bytes, c.sparseSize));
        }
        // A third start, this time followed by a save. The station file has its own save command;
        // the other two are written together by OnSaveContents.
        CKorvoApp app;
        CMessageBoxRecorder rec;
        CKorvoDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        EXPECT_TRUE(c.file == "RadioBrowse.dat" ? doc.SaveRadioBrowseData() : doc.OnSaveContents());
        // The save has replaced the damaged file, while the copy kept at the first start still
        // holds the damaged content and is still the only one.
        EXPECT_FALSE(HoldsCase(start.dir.path / "xdg/Korvo" / c.file, bytes, c.sparseSize));
        ASSERT_EQ(start.Kept(c.file).size(), 1u);
        EXPECT_TRUE(HoldsCase(start.Kept(c.file)[0], bytes, c.sparseSize));
        struct stat st {};
        if (c.sparseSize && ::stat(start.Kept(c.file)[0].c_str(), &st) == 0) {
            // Blocks are counted in units of 512 bytes, so 2048 of them are 1 MiB, far below the 1
            // GiB that a copy written out in full would take.
            EXPECT_LT(st.st_blocks, 2048) << "a sparse file is kept sparse";
        }
    }
}

TEST(Document, StationDatabaseReadAheadIsTakenOnceAndOnlyForItsOwnFile) {
    StartFixture start;
    CRadioBrowseDb db;
    for (const char16_t* name : {u"One", u"Two"}) {
        CStation s;
        s.m_strName = name;
        s.m_strUrl = u"http://127.0.0.1/";
        db.m_stations.Add(s);
    }
    // Only the data folder's file gets the two stations, and the one in the program folder still
    // has none. The counts below therefore tell which file was read.
    ASSERT_TRUE(db.SaveToFile(start.dir.Str("xdg/Korvo/RadioBrowse.dat"), nullptr));
    CKorvoApp app;
    StartStationDbPrefetch();
    CMessageBoxRecorder rec;
    CKorvoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(rec.Boxes().empty());
    ASSERT_EQ(doc.m_rbDb.m_stations.GetSize(), 2);
    EXPECT_EQ(doc.m_rbDb.m_stations[1].m_strName, CString(u"Two"));
    // taken: the next document reads the file itself, and a read ahead of another file is not used
    CRadioBrowseDb::LoadResult result;
    CString error;
    CRadioBrowseDb other;
    // The first document has taken the result, and a result is handed out once, so there is
    // nothing left under this name.
    EXPECT_FALSE(StationDbPrefetch().Take(start.dir.Str("xdg/Korvo/RadioBrowse.dat"), other, result, error));
    // Reads ahead the wrong file on purpose. The second document asks for the one in the data
    // folder, gets nothing that fits and reads it itself; had it accepted what was ready, it would
    // show 0 stations and not 2.
    StationDbPrefetch().Start(start.dir.Str("prog/RadioBrowse.dat"));
    CKorvoDoc second;
    ASSERT_TRUE(second.OnNewDocument());
    EXPECT_EQ(second.m_rbDb.m_stations.GetSize(), 2);
    // The refusal did not throw the result away: it can still be taken under its own name, and
    // taking it leaves nothing waiting for the tests that follow.
    EXPECT_TRUE(StationDbPrefetch().Take(start.dir.Str("prog/RadioBrowse.dat"), other, result, error));
    EXPECT_EQ(result, CRadioBrowseDb::loadOk);
    EXPECT_TRUE(rec.Boxes().empty());
}

TEST(Document, ContentsReadAheadIsTakenOnceAndOnlyWhileTheFileIsUnchanged) {
    StartFixture start;
    CKorvoApp app;
    CMessageBoxRecorder rec;
    StartContentsPrefetch();
    CKorvoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.m_Contents.m_Topics.GetSize(), 2);
    // The item lies in a child topic, so this checks that the tree read ahead arrived whole. The
    // favourites below are gathered from it as after an ordinary read.
    EXPECT_EQ(doc.m_Contents.m_Topics[1].m_Children[0].m_Media[0].m_strName, CString(u"Song"));
    EXPECT_EQ(doc.m_CurrentTopic.GetName(), CString(u"Favorites"));
    EXPECT_EQ(doc.m_CurrentTopic.m_Media.GetSize(), 2);
    // taken: a second read of the same file is the document's own
    CContentsRead read;
    EXPECT_FALSE(ContentsPrefetch().Take(start.dir.Str("xdg/Korvo/KorvoContents.dat"), doc.m_Aliases, read));
    // a file replaced after it was read ahead is read again
    StartContentsPrefetch();
    // Gives the background read time to finish with the old file. If the file were replaced first,
    // the read ahead would hold the new content, and the test would pass without showing that an
    // outdated result is turned down.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CKorvoDoc changed;
    changed.m_Contents.AddMediaItemByNames(Item(MT_AUDU, "New", "http://new", {"Only"}), FALSE);
    ASSERT_TRUE(changed.WriteContentsFile(start.dir.Str("xdg/Korvo/KorvoContents.dat")));
    CKorvoDoc second;
    ASSERT_TRUE(second.OnNewDocument());
    // The old file has two root topics and the new one has one, so the count tells which of them
    // the document took.
    ASSERT_EQ(second.m_Contents.m_Topics.GetSize(), 1);
    EXPECT_EQ(second.m_Contents.m_Topics[0].GetName(), CString(u"Only"));
    EXPECT_TRUE(rec.Boxes().empty());
}

TEST(Document, ADataFileThatCannotBeCopiedIsNotWrittenOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    StartFixture start;
    const fs::path contents = start.dir.path / "xdg/Korvo/KorvoContents.dat";
    // Without read permission the file can be neither loaded nor copied, yet it is still there
    // with the user's data in it.
    fs::permissions(contents, fs::perms::none);
    CKorvoApp app;
    CMessageBoxRecorder rec;
    CKorvoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_NE(rec.Boxes()[0].strText.Find(u"KorvoContents.dat in " + start.dir.Str("xdg/Korvo") +
                                          u" could not be read, and no copy of it could be kept, so it will not be "
                                          u"written over."),
              -1)
        << rec.Boxes()[0].strText.ToUtf8();
    rec.Clear();
    // The refusal has to be the program's own decision. Replacing a file by renaming another over
    // it needs permission for the folder, not for the file, so the system would have let this save
    // destroy the only copy.
    EXPECT_FALSE(doc.OnSaveContents());
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText, start.dir.Str("xdg/Korvo/KorvoContents.dat") +
                                          u" could not be read at start and no copy of it could be kept, so it was "
                                          u"not written over.");
    fs::permissions(contents, fs::perms::owner_read | fs::perms::owner_write);
    // The file has come through the refused save byte for byte.
    EXPECT_EQ(start.dir.Read("xdg/Korvo/KorvoContents.dat"), start.goodContents);
    // Once it can be read, a copy is kept first and the save goes ahead.
    rec.Clear();
    // The attempt to keep a copy is repeated at each save and is not settled for good at the
    // start, so the user can put the permissions right and save without starting the program
    // again.
    EXPECT_TRUE(doc.OnSaveContents());
    EXPECT_TRUE(rec.Boxes().empty());
    ASSERT_EQ(start.Kept("KorvoContents.dat").size(), 1u);
    EXPECT_EQ(korvo_test::ReadFile(start.Kept("KorvoContents.dat")[0]), start.goodContents);
}
