/*
 * Checks the store of playback positions, which keeps one line per file, position, tab and path,
 * with the most recent first. The store tests write with Remember and Save or lay down raw lines,
 * then look at the result through Load, Find and the file itself. Separate tests cover the rule
 * that decides which positions are worth keeping and the creation of the user's configuration
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "files/ResumeStore.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "tests/support/TestSupport.h"

using namespace korvo_test;

namespace {

class ResumeStoreTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so no test finds a resume file left by another.
    TempDir m_dir;
    CString File() const { return m_dir.Str("resume.txt"); }
};

TEST_F(ResumeStoreTest, RemembersAcrossSavesMostRecentFirst) {
    CResumeStore store(File());
    store.Remember(u"/music/a.mkv", 100);
    store.Remember(u"/music/b \u00e9.mkv", 200);
    store.Remember(u"/music/a.mkv", 300);  // again: moves to the front with its new place
    ASSERT_TRUE(store.Save());

    // A second object is used so that the answers come from the file and not from the first
    // store's memory.
    CResumeStore again(File());
    again.Load();
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.Find(u"/music/a.mkv"), 300);
    EXPECT_EQ(again.Find(u"/music/b \u00e9.mkv"), 200);
    EXPECT_EQ(again.Find(u"/music/c.mkv"), -1);
    // Reads the file directly, because Find cannot show the order of the entries.
    std::ifstream in(NativePath(File()));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "300\t/music/a.mkv");

    EXPECT_TRUE(again.Forget(u"/music/a.mkv"));
    EXPECT_FALSE(again.Forget(u"/music/a.mkv"));
    EXPECT_EQ(again.Find(u"/music/a.mkv"), -1);
}

TEST_F(ResumeStoreTest, KeepsAtMostTheLimitDroppingTheOldest) {
    CResumeStore store(File());
    auto name = [](int i) {
        CString s;
        s.Format(u"/f/%d", i);
        return s;
    };
    // The loop includes kMaxEntries and so adds one entry too many. Only the oldest, /f/0, falls
    // out; /f/1 keeps its position 1 + 20 = 21.
    for (int i = 0; i <= CResumeStore::kMaxEntries; ++i) store.Remember(name(i), i + 20);
    EXPECT_EQ(store.GetCount(), CResumeStore::kMaxEntries);
    EXPECT_EQ(store.Find(u"/f/0"), -1);
    EXPECT_EQ(store.Find(u"/f/1"), 21);
    EXPECT_EQ(store.Find(name(CResumeStore::kMaxEntries)), CResumeStore::kMaxEntries + 20);
}

TEST_F(ResumeStoreTest, MissingOrMalformedFileLoadsWhatIsSound) {
    CResumeStore missing(File());
    missing.Load();
    EXPECT_EQ(missing.GetCount(), 0);

    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before Load runs. Bad lines are skipped one by one without ending the load.
    std::ofstream(NativePath(File()), std::ios::binary) << "12\t/ok/one\n"
                                                           "x\t/bad/number\n"
                                                           "-5\t/bad/negative\n"
                                                           "99999999999\t/bad/huge\n"
                                                           "\t/bad/empty\n"
                                                           "30\t\n"
                                                           "no tab at all\n"
                                                           "7\t/ok/one\n"  // a duplicate: the first stays
                                                           "45\t/ok/two\r\n"
                                                           "\x01\x02\xff\n";
    CResumeStore store(File());
    store.Load();
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.Find(u"/ok/one"), 12);
    // Only the line feed ends a line here, so the CR of a CR LF file becomes part of the path.
    EXPECT_EQ(store.Find(u"/ok/two\r"), 45);  // a path is taken as written
}

// The rows mark the limits: a duration equal to the minimum is enough (600 passes, 599 fails),
// position 10 counts but 5 is too near the start, and 11 seconds before the end (1189 of 1200)
// counts while 5 or 3 do not.
TEST(ResumeRule, OnlyLongFilesStoppedAwayFromTheirEnds) {
    struct Case {
        int position, duration, min;
        bool worth;
    } cases[] = {
        {300, 1200, 600, true}, {300, 599, 600, false},   {300, 600, 600, true},   {5, 1200, 600, false},
        {10, 1200, 600, true},  {1195, 1200, 600, false}, {1189, 1200, 600, true}, {0, 0, 600, false},
        {0, 0, 0, false},       {15, 30, 20, true},       {2, 30, 20, false},      {27, 30, 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResumeStore::IsWorthResuming(c.position, c.duration, c.min), c.worth)
            << c.position << " of " << c.duration;
}

TEST(UserConfigFolder, FollowsXdgConfigHomeAndIsCreated) {
    TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards "old" only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.P("cfg").c_str(), 1);
    const CString folder = GetUserConfigFolder();
    // Restored before the checks, so later tests see the former environment. An unset variable is
    // removed again, not left empty.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(folder, dir.Str("cfg/Korvo"));
    // The parent "cfg" did not exist either, so the call has to create both levels.
    EXPECT_TRUE(DirectoryExists(folder));
}

}  // namespace
