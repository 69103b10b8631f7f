/*
 * Checks how the application object fills the user's data folder from the program folder, what it
 * reports when that fails, and how the window placement is read and written. AppFixture points the
 * working directory and XDG_DATA_HOME at temporary folders, so each test has to build its
 * CKorvoApp after SetUp, as the app takes its startup folder from the working directory. Message
 * boxes are caught by a recorder that must exist before the call that shows them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "app/KorvoApp.h"
#include "app/WindowPlacement.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserFolders.h"

namespace fs = std::filesystem;

namespace {
using korvo_test::ReadFile;
using korvo_test::WriteFile;

// A program folder with the default files and an empty XDG data home, both temporary;
// the app is constructed inside the program folder as the launcher does.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = korvo_test::MakeUniqueTempDir("korvo-app");
        fs::create_directories(root / "prog");
        fs::create_directories(root / "xdg");
        for (const char16_t* name : kDefaultDataFiles) WriteFile(root / "prog" / CString(name).ToUtf8(), "default");
        oldCwd = fs::current_path();
        fs::current_path(root / "prog");
        dataHome.emplace("XDG_DATA_HOME", (root / "xdg").string());
    }
    void TearDown() override {
        // Step out of the folder before it is removed: the process would otherwise stand in a
        // deleted directory, and the next current_path() would fail.
        fs::current_path(oldCwd);
        dataHome.reset();
        fs::remove_all(root);
    }
    fs::path root, oldCwd;
    std::optional<korvo_test::ScopedEnv> dataHome;
};
}  // namespace

TEST_F(AppFixture, FirstStartSeedsAllFourThenNeverOverwrites) {
    CKorvoApp app;
    EXPECT_EQ(app.m_strStartupDir, CString::FromUtf8((root / "prog").string()));
    CMessageBoxRecorder rec;
    CString folder;
    app.SeedDataFolder(folder);
    EXPECT_EQ(folder, CString::FromUtf8((root / "xdg" / "Korvo").string()));
    for (const char16_t* name : kDefaultDataFiles)
        EXPECT_EQ(ReadFile(root / "xdg" / "Korvo" / CString(name).ToUtf8()), "default");
    EXPECT_TRUE(rec.Boxes().empty());

    // The content now differs from the default, so a second seeding that copied again would show.
    WriteFile(root / "xdg" / "Korvo" / "KorvoContents.dat", "mine");
    app.SeedDataFolder(folder);
    EXPECT_EQ(ReadFile(root / "xdg" / "Korvo" / "KorvoContents.dat"), "mine");
    EXPECT_TRUE(rec.Boxes().empty());
}

TEST_F(AppFixture, MissingDefaultFallsBackToProgramFolder) {
    fs::remove(root / "prog" / "results.txt");
    CKorvoApp app;
    CMessageBoxRecorder rec;
    CString folder;
    app.SeedDataFolder(folder);
    // One missing default is enough to give up the data folder as a whole, even though it exists
    // and received the other files.
    EXPECT_EQ(folder, app.m_strStartupDir);
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"User AppData folder not available. Changes cannot be saved."});
    // the other three were still copied
    EXPECT_TRUE(fs::exists(root / "xdg" / "Korvo" / "RadioBrowse.dat"));
}

TEST_F(AppFixture, UnusableDataHomeReportsInstallProblem) {
    WriteFile(root / "blocker", "x");  // a file where the folder should be
    setenv("XDG_DATA_HOME", (root / "blocker").c_str(), 1);
    CKorvoApp app;
    CMessageBoxRecorder rec;
    CString folder = u"untouched";
    EXPECT_FALSE(app.GetUserDataFolder(folder));
    EXPECT_EQ(folder, CString(u"untouched"));
    ASSERT_EQ(rec.Boxes().size(), 1u);
    EXPECT_EQ(rec.Boxes()[0].strText, CString(u"Application was not installed properly."));
    EXPECT_EQ(rec.Boxes()[0].strCaption, CString(u"Korvo"));
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    app.SeedDataFolder(folder);
    EXPECT_EQ(folder, app.m_strStartupDir);
}

TEST_F(AppFixture, VersionAndStatusSlot) {
    CKorvoApp app;
    CString v;
    ASSERT_TRUE(app.GetFileVersionString(v));
    int dots = 0;
    for (char16_t c : v.str()) dots += c == u'.';
    EXPECT_EQ(dots, 3);
    // The worker writes the slot while the main thread reads it. The two texts differ in length
    // and content, so a half-written copy would equal neither; an empty text is allowed because a
    // read may come before the first write.
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) app.SetStatusText(i % 2 ? CString(u"odd status") : CString(u"even"));
    });
    CString s;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(app.GetStatusText(s));
        EXPECT_TRUE(s.IsEmpty() || s == u"odd status" || s == u"even");
    }
    worker.join();
}

TEST(WindowPlacement, ReadsTheSettingsFormAndWritesWholeOrNothing) {
    korvo_test::TempDir dir;
    // the settings file's form: comments, blanks around keys and values, CR LF
    dir.Write("window.conf", "# kept by Korvo\r\n x = -20 \r\ny=+5\r\nwidth=800\r\nheight=600\r\nleft_width=-3\r\n");
    CWindowPlacement p;
    ASSERT_TRUE(p.Load(dir.Str("window.conf")));
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.cx, 800);
    // A negative left_width is read as 0 and does not make the file invalid, unlike the bad values
    // below.
    EXPECT_EQ(p.nLeftWidth, 0);
    EXPECT_FALSE(p.bMaximized);
    // In order: no height, a width of 80 where 800 is taken, a height beyond the 2147483647 of a
    // 32-bit int, and a number with a letter behind it. One of these refuses the whole file.
    for (const char* bad : {"x=1\ny=2\nwidth=800\n", "x=1\ny=2\nwidth=80\nheight=600\n",
                            "x=1\ny=2\nwidth=800\nheight=4000000000\n", "x=1z\ny=2\nwidth=800\nheight=600\n"}) {
        dir.Write("bad.conf", bad);
        CWindowPlacement b;
        EXPECT_FALSE(b.Load(dir.Str("bad.conf"))) << bad;
        EXPECT_FALSE(b.bValid);
    }
    p.bStatusBar = true;
    ASSERT_TRUE(p.Save(dir.Str("window.conf")));
    EXPECT_EQ(dir.Read("window.conf"), "x=-20\ny=5\nwidth=800\nheight=600\nmaximized=0\nleft_width=0\nstatus_bar=1\n");
    // a write that cannot finish leaves what was there and no temporary file
    fs::create_directories(dir.path / "busy.conf" / "inside");
    EXPECT_FALSE(p.Save(dir.Str("busy.conf")));
    EXPECT_TRUE(fs::is_directory(dir.path / "busy.conf" / "inside"));
    // The three entries are window.conf, bad.conf and busy.conf; a fourth would be a leftover
    // temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}
