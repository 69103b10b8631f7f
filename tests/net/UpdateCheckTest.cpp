/*
 * Checks the update check inside the process: the text, icon and return value for many version
 * files, the message box shown to the user, the statistics download and the failures of the
 * transfer. The fixture points the settings at the local HTTPS server, and each test then places
 * the files it wants served below m_root. RunUpdateCheck returns its answer without showing it,
 * while CheckForUpdates shows it in one box. Both work in the data folder, where one scratch file
 * takes the downloads.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "net/NetSettings.h"
#include "net/UpdateCheck.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Settings.h"

using namespace nettest;

namespace {
const char kWeb[] = "https://korvo.test/downloads";

class UpdateCheckTest : public NetFixture {
protected:
    // The base class goes first, since the server and the certificate rely on the folders it sets
    // up. Https() starts the server, so its address is known only from then on.
    void SetUp() override {
        NetFixture::SetUp();
        InstallTestCertificateAsBundle();
        CKorvoSettings::Instance().Set(kSettingDownloadServer, CString::FromUtf8(Https().Url("")));
        CKorvoSettings::Instance().Set(kSettingWebAddress, CString::FromUtf8(kWeb));
        m_data = m_dir / "data";
        fs::create_directories(m_data);
    }
    void ServeVersion(const std::string& content) { WriteFile(m_root / "korvo/SourceCode/version.dat", content); }
    void ServeStats(const std::string& content) { WriteFile(m_root / "korvo/SourceCode/VersionStats.7z", content); }
    // Both downloads land in this file, the version first and the statistics after it, so its
    // content tells which came last.
    std::string Scratch() const { return (m_data / "results.txt").string(); }
    CString Data() const { return CString::FromUtf8(m_data.string()); }
    fs::path m_data;
};
}  // namespace

TEST_F(UpdateCheckTest, AnswersForEachVersionFile) {
    const std::string newer = std::string("A newer version, 0.9.0.1, is available at: ") + kWeb;
    const std::string latest = "You have the latest version.";
    const std::string failed = "Check for updates failed";
    const std::string tooLong = "Check for updates - file " + Scratch() + " is too long.\n";
    struct Case {
        const char* name;
        std::string file;
        const char* local;
        std::string text;
        UINT type;
        BOOL ok;
    };
    const Case cases[] = {
        {"remote newer, CR LF", "Korvo=0.9.0.1\r\n", "0.9.0.0", newer, MB_ICONINFORMATION, TRUE},
        {"remote newer in an early part", "Korvo=1.0.0.0", "0.9.9.9",
         std::string("A newer version, 1.0.0.0, is available at: ") + kWeb, MB_ICONINFORMATION, TRUE},
        {"same", "Korvo=0.9.0.0", "0.9.0.0", latest, MB_ICONINFORMATION, TRUE},
        {"remote older", "Korvo=0.8.9.9\n", "0.9.0.0", latest, MB_ICONINFORMATION, TRUE},
        {"12 characters", "Korv=0.9.0.1", "0.9.0.0", failed, MB_OK, FALSE},
        {"14 characters", "Korvo==0.9.0.1", "0.9.0.0", failed, MB_OK, FALSE},
        {"letter in a digit position", "Korvo=0.9.a.1", "0.9.0.0", failed, MB_OK, FALSE},
        // A number is digits and dots throughout, also where the comparison has decided.
        {"letter after the decision", "Korvo=0.9.1.x", "0.9.0.0", failed, MB_OK, FALSE},
        {"markup", "Korvo 9<b>!!!", "0.9.0.0", failed, MB_OK, FALSE},
        {"control characters in the dot positions",
         "Korvo=1\x1b"
         "0\x1b"
         "0\x1b"
         "0",
         "0.9.0.0", failed, MB_OK, FALSE},
        {"blanks for dots", "Korvo=1 0 0 0", "0.9.0.0", failed, MB_OK, FALSE},
        {"malformed second line", "Korvo=0.9.0.1\nbad\n", "0.9.0.0", failed, MB_OK, FALSE},
        {"local version too long", "Korvo=0.9.0.1", "10.0.0.0", failed, MB_OK, FALSE},
        {"21 bytes", "Korvo=0.9.0.1\r\n123456", "0.9.0.0", tooLong, MB_OK, FALSE},
        {"4 KiB", std::string(4096, 'x'), "0.9.0.0", tooLong, MB_OK, FALSE},
        {"20 bytes", "Korvo=0.9.0.0\r\n12345", "0.9.0.0", failed, MB_OK, FALSE},
        {"empty answer", "", "0.9.0.0", failed, MB_OK, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeVersion(c.file);
        // Made anew in each round, so a box from an earlier row cannot be counted against this
        // one.
        CMessageBoxRecorder boxes;
        CString message;
        // A value that is neither MB_OK nor MB_ICONINFORMATION, so the comparison below shows that
        // the call really set the type.
        UINT type = 0xFFFF;
        EXPECT_EQ(RunUpdateCheck(CString::FromUtf8(c.local), Data(), message, type), c.ok);
        EXPECT_EQ(message.ToUtf8(), c.text);
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(boxes.Texts().empty());  // the answer is the one box, nothing before it
    }
}

// Three rounds share one scratch file: a good answer with statistics, a malformed answer with
// statistics, and a good answer without them. The return value follows the version answer alone;
// the missing statistics file in the last round still gives TRUE.
TEST_F(UpdateCheckTest, ShowsOneBoxAndFetchesTheStatisticsFileAfterReadingTheVersion) {
    ServeVersion("Korvo=0.9.0.1\r\n");
    ServeStats("7z statistics");
    {
        CMessageBoxRecorder boxes;
        EXPECT_TRUE(CheckForUpdates(u"0.9.0.0", Data()));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], std::string("A newer version, 0.9.0.1, is available at: ") + kWeb);
        EXPECT_EQ(boxes.Boxes()[0].nType, static_cast<UINT>(MB_ICONINFORMATION));
        // The version text was downloaded to this same file first. Finding the statistics here
        // shows that the version had been read before it was overwritten, as the box above names
        // 0.9.0.1.
        EXPECT_EQ(ReadFile(Scratch()), "7z statistics");
    }
    // Even after a malformed answer the second file is fetched; when it is missing nothing changes.
    ServeVersion("Korvo=0.9.a.1");
    {
        CMessageBoxRecorder boxes;
        EXPECT_FALSE(CheckForUpdates(u"0.9.0.0", Data()));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Check for updates failed"});
        EXPECT_EQ(ReadFile(Scratch()), "7z statistics");
    }
    // Removed from the server only; the scratch file still holds the earlier statistics until the
    // next check.
    fs::remove(m_root / "korvo/SourceCode/VersionStats.7z");
    ServeVersion("Korvo=0.9.0.0");
    {
        CMessageBoxRecorder boxes;
        EXPECT_TRUE(CheckForUpdates(u"0.9.0.0", Data()));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You have the latest version."});
        EXPECT_EQ(ReadFile(Scratch()), "");  // the error page is not stored
    }
}

// Only the first row, a host that cannot be resolved, adds the question about the internet
// connection. When a server did answer, the text ends with the HTTP status.
TEST_F(UpdateCheckTest, DownloadFailures) {
    struct Case {
        const char* server;
        std::string text;
    };
    const Case cases[] = {
        {"https://downloads.invalid",
         "Unable to check for updates. Download Failed: Error Couldn't resolve host name\nAre you connected to the "
         "internet?"},
        // An error page is no version file: the status says what went wrong.
        {"/status/404", "Unable to check for updates. Download Failed: Error HTTP error 404"},
        {"/status/500", "Unable to check for updates. Download Failed: Error HTTP error 500"},
        {"", "Unable to check for updates. Download Failed: Error HTTP error 404"},  // nothing served
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // A full address is used as it stands; a path or an empty string is appended to the local
        // server's address. The empty one gives the normal server, where this test has placed no
        // version file.
        if (c.server[0] != '/' && c.server[0] != '\0')
            CKorvoSettings::Instance().Set(kSettingDownloadServer, CString::FromUtf8(c.server));
        else
            CKorvoSettings::Instance().Set(kSettingDownloadServer, CString::FromUtf8(Https().Url(c.server)));
        CMessageBoxRecorder boxes;
        EXPECT_FALSE(CheckForUpdates(u"0.9.0.0", Data()));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
    }
}

TEST(NetSettings, DefaultsNameThePublicServices) {
    RegisterNetDefaults();
    // A settings object of its own, not the shared Instance() whose values the fixture above
    // changes. The defaults are registered before it is read.
    CKorvoSettings settings;
    EXPECT_EQ(settings.Get(kSettingRbEntryUrl).ToUtf8(), "https://all.api.radio-browser.info");
    EXPECT_EQ(settings.Get(kSettingRbApiDomain).ToUtf8(), "api.radio-browser.info");
    EXPECT_FALSE(settings.Get(kSettingDownloadServer).IsEmpty());
    EXPECT_FALSE(settings.Get(kSettingWebAddress).IsEmpty());
    EXPECT_TRUE(settings.Get(kSettingCaBundle).IsEmpty());
}
