// korvo-tool stations: build (the real April 2025 list included), search with the dialog's
// rules and texts, and the whole update against a local HTTPS service.

#include <cstdlib>

#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "ToolRun.h"
#include "app/KorvoApp.h"

using namespace radiotest;

namespace {
// Runs korvo-tool as a separate process in a temporary folder and checks its exit code, both
// outputs and the files it leaves. Databases written by a build or an update are read back with
// CRadioBrowseDb; those for the searches are prepared in the test itself or as raw bytes. The
// update tests add a local HTTPS server and a korvo.conf that points the tool to it. This list
// holds the status lines of a 20000-station build in order, and is compared letter for letter,
// spelling included.
const std::vector<std::string> kBuildStatuses = {"Proccessing Radio Browser station data.",
                                                 "Please wait.",
                                                 "20000 stations proccessed.",
                                                 "Loading countries.",
                                                 "Setting country codes.",
                                                 "Building tag list.",
                                                 "Building states list.",
                                                 "Loading languages."};

// A build reads the country and language lists from the start-up folder, which is the folder the
// tool is run in, so each test gets its own copies in m_dir.
class ToolStationsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
            fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_dir / name);
    }
};

// Here the tool starts in m_prog, the server hands out what lies under m_root, and results go to
// m_dir.
class ToolUpdateTest : public nettest::NetFixture {};
}  // namespace

// The steps build on each other: out.dat from the first build is the old database that a refused
// list must not touch, and small.xml is used again at the end.
TEST_F(ToolStationsTest, BuildPrintsTheStatusesAndWritesOnlyOnSuccess) {
    WriteFile(m_dir / "list.xml", PlausibleList());
    Result r = Tool(m_dir, {"stations", "build", "list.xml", "out.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), kBuildStatuses);
    CRadioBrowseDb db;
    CString err;
    ASSERT_EQ(db.LoadFromFile(W(m_dir / "out.dat"), &err), CRadioBrowseDb::loadOk);
    EXPECT_EQ(db.m_stations.GetSize(), 20000);

    // Every index step succeeds, but too small for the check; accepted without it.
    WriteFile(m_dir / "small.xml", PlausibleList(6400));
    r = Tool(m_dir, {"stations", "build", "small.xml", "small.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Radio Browser data appears corrupt - update failed.\n");
    // The message appears on both outputs: alone on the error output, and as the last line after
    // the statuses on the standard one.
    EXPECT_EQ(Lines(r.out).back(), "Radio Browser data appears corrupt - update failed.");
    EXPECT_FALSE(fs::exists(m_dir / "small.dat"));
    r = Tool(m_dir, {"stations", "build", "--no-check", "small.xml", "small.dat"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(m_dir / "small.dat"));

    // A value no station has refuses the list; the old database stays as it was.
    std::string huge = PlausibleList();
    // Placed just before the closing tag, so 20000 acceptable stations come first and the refusal
    // happens late. The name is 1048576 characters long.
    huge.insert(huge.rfind("</result>"), Station("name=\"" + std::string(1 << 20, 'x') + "\" url=\"u\""));
    WriteFile(m_dir / "huge.xml", huge);
    const std::string before = ReadFile(m_dir / "out.dat");
    r = Tool(m_dir, {"stations", "build", "huge.xml", "out.dat"});
    EXPECT_EQ(r.code, 1);
    // rfind with position 0 tests only the beginning of the text; the byte number that follows is
    // left open.
    EXPECT_EQ(r.err.rfind("The station list was refused: a value before byte ", 0), 0u) << r.err;
    EXPECT_EQ(Lines(r.out).back(), "Building Stations failed.");
    EXPECT_EQ(ReadFile(m_dir / "out.dat"), before);

    // No stations, no file, no reference list.
    WriteFile(m_dir / "none.xml", "<result></result>");
    // Switching off the plausibility check does not let an empty list through.
    r = Tool(m_dir, {"stations", "build", "--no-check", "none.xml", "none.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "CRadioBrowseDb::LoadDb - got no stations.\n");
    EXPECT_EQ(Lines(r.out).back(), "Building Stations failed.");
    r = Tool(m_dir, {"stations", "build", "missing.xml", "none.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Couldn't open file: missing.xml was not found.\n");
    EXPECT_FALSE(fs::exists(m_dir / "none.dat"));
    // The same small.xml was built with the same option above, so the missing country list is the
    // only difference.
    fs::remove(m_dir / "RadioBrowse_CC.txt");
    r = Tool(m_dir, {"stations", "build", "--no-check", "small.xml", "none.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Loading countries failed.\n");
    // The output name is missing; build needs both an input and an output.
    EXPECT_EQ(Tool(m_dir, {"stations", "build", "only-one.xml"}).code, 1);
}

TEST_F(ToolStationsTest, InitWritesAValidEmptyDatabase) {
    ASSERT_EQ(Tool(m_dir, {"stations", "init", "empty.dat"}).code, 0);
    // 24 bytes: the schema number 1 with its low byte first, then twenty zero bytes. The explicit
    // length 4 is needed because the string would otherwise end at its first zero.
    EXPECT_EQ(ReadFile(m_dir / "empty.dat"), std::string("\x01\0\0\0", 4) + std::string(20, '\0'));
    Result r = Tool(m_dir, {"stations", "search", "empty.dat", "--words", "x"});
    // Finding nothing is no error; only the text tells it apart from a hit.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "No results in 0 Stations searched\n");
}

TEST_F(ToolStationsTest, SearchFollowsTheDialogsRules) {
    std::string stations;
    // The address is made from the votes, so every station needs its own number of votes. The text
    // goes into the XML as it is, so the caller must write special characters as entities.
    auto add = [&](const std::string& name, const char* cc, const char* state, const char* lang, const char* tags,
                   int votes, int clicks) {
        stations += Station("name=\"" + name + "\" url=\"https://r/" + std::to_string(votes) + "\" countrycode=\"" +
                            cc + "\" state=\"" + state + "\" languagecodes=\"" + lang + "\" tags=\"" + tags +
                            "\" votes=\"" + std::to_string(votes) + "\" clickcount=\"" + std::to_string(clicks) + "\"");
    };
    // Votes rise while clicks fall, so the two sort keys give opposite orders. Every station has
    // the tag jazz, and those with an even number have blues as well.
    for (int i = 0; i < 12; ++i)
        add("Jazz " + std::to_string(i), "DE", "Berlin", "de", i % 2 ? "jazz" : "jazz,blues", i, 100 - i);
    add("Caf\xC3\xA9 &amp; Bar", "FR", "Paris", "fr", "lounge", 50, 3);
    // Too few stations for the tag step of a build: the indexes are made here instead.
    WriteFile(m_dir / "list.xml", List(stations));
    {
        // The app object supplies the start-up folder with the reference lists for the steps
        // below. The block ends both it and the database before the tool runs.
        CKorvoApp app;
        app.m_strStartupDir = W(m_dir);
        CRadioBrowseDb db;
        CString err;
        ASSERT_EQ(db.LoadDb(W(m_dir / "list.xml"), &err), 13);
        db.BuildCountryCodesArray();
        db.SetCountryCodesUsed();
        db.BuildTagArray(1);
        db.BuildStateArray(80);
        db.BuildLanguageCodesArray();
        db.SetStationLanguageCodes();
        db.SetLanguageCodesUsed();
        ASSERT_TRUE(db.SaveToFile(W(m_dir / "db.dat"), &err));
    }

    // The limit is above the number of hits, so all 12 are shown: one heading and 12 lines.
    Result r = Tool(m_dir, {"stations", "search", "db.dat", "--country", "Germany", "--max", "100"});
    EXPECT_EQ(Lines(r.out)[0], "Showing 12 of 12 Stations found");
    EXPECT_EQ(Lines(r.out).size(), 13u);
    // The limit applies after sorting. Votes run from 11 down to 0, so the ten lines kept are 11
    // to 2, and the last is Jazz 2 with 100 - 2 = 98 clicks.
    r = Tool(m_dir, {"stations", "search", "db.dat", "--country", "Germany", "--max", "10", "--sort", "votes",
                     "--descending"});
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Showing 10 of 12 Stations found");
    EXPECT_EQ(lines[1], "Jazz 11\t11\t89\thttps://r/11");
    EXPECT_EQ(lines[10], "Jazz 2\t2\t98\thttps://r/2");
    // Either tag will do, but 9 votes are required: of the blues stations 0, 2, 4, 6, 8 and 10
    // only Jazz 10 is left, and the Café joins through lounge. Ascending clicks put 3 before 90.
    // Without a limit the heading reads "Found".
    r = Tool(m_dir, {"stations", "search", "db.dat", "--tag", "blues", "--tag", "lounge", "--min-votes", "9", "--sort",
                     "clicks"});
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"Found 2 Stations", "Caf\xC3\xA9 & Bar\t50\t3\thttps://r/50",
                                                      "Jazz 10\t10\t90\thttps://r/10"}));
    // The language is given by name, though the station holds only the code "fr".
    r = Tool(m_dir, {"stations", "search", "db.dat", "--language", "French", "--words", "CAF\xC3\x89"});
    EXPECT_EQ(Lines(r.out)[0], "Found 1 Stations");
    // An unknown state is still a criterion and finds nothing, whereas an unknown country or
    // language in the rows below is dropped.
    r = Tool(m_dir, {"stations", "search", "db.dat", "--state", "Nowhere"});
    EXPECT_EQ(r.out, "No results in 13 Stations searched\n");

    // Names that match no list entry are no criterion; nothing left is refused.
    struct Row {
        // Appended to a plain search of db.dat. A minimum of 0 counts as not set here, and the
        // limits are inclusive: 2000000001 is refused as one too many, -1 as one too few.
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{}, "Please set one or more search criteria.\n"},
        {{"--country", "Atlantis", "--language", "Klingon"}, "Please set one or more search criteria.\n"},
        {{"--country", "No Country", "--state", "No State", "--min-votes", "0"},
         "Please set one or more search criteria.\n"},
        {{"--min-votes", "abc"}, "Please enter an integer.\n"},
        {{"--max", "2000000001"}, "Please enter an integer between 0 and 2000000000.\n"},
        {{"--min-clicks", "-1"}, "Please enter an integer between 0 and 2000000000.\n"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"stations", "search", "db.dat"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        r = Tool(m_dir, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, row.err);
    }
    // The first four bytes are the schema number; 2 is refused before anything else is looked at.
    WriteFile(m_dir / "v2.dat", std::string("\x02\0\0\0", 4));
    r = Tool(m_dir, {"stations", "search", "v2.dat", "--words", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "RB data wrong schema.\n");
    // The schema number is right, but the next four bytes read 2147483647, where the empty
    // database has 0, and the file ends there.
    WriteFile(m_dir / "bad.dat", std::string("\x01\0\0\0\xff\xff\xff\x7f", 8));
    r = Tool(m_dir, {"stations", "search", "bad.dat", "--words", "x"});
    EXPECT_EQ(r.err, "Unexpected file format in bad.dat.\n");
}

TEST_F(ToolStationsTest, TheRealStationListBuildsAPlausibleDatabase) {
    // The list is stored compressed, and the shell unpacks it into the test's folder first.
    std::string cmd = "gzip -dc " + Quote(KORVO_REAL_STATIONS) + " > " + Quote((m_dir / "real.xml").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Result r = Tool(m_dir, {"stations", "build", "real.xml", "RadioBrowse.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The count is the third status line, after the two opening ones.
    EXPECT_EQ(Lines(r.out)[2], "55170 stations proccessed.");
    CRadioBrowseDb db;
    CString err;
    ASSERT_EQ(db.LoadFromFile(W(m_dir / "RadioBrowse.dat"), &err), CRadioBrowseDb::loadOk);
    EXPECT_TRUE(db.IsPlausible());
    // Real names: accents and entities decoded, no control characters left.
    bool accented = false, ampersand = false;
    for (const CStation& s : db.m_stations) {
        // Refuses the control characters below 0x20 and those from 0x7F to 0x9F. Accented letters
        // lie above that range.
        for (char16_t c : s.m_strName.str()) ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << U(s.m_strName);
        if (s.m_strName.Find(u"\u00e9") >= 0) accented = true;
        if (s.m_strName.Find(u" & ") >= 0) ampersand = true;
        ASSERT_LT(s.m_strName.Find(u"&amp;"), 0) << U(s.m_strName);
    }
    EXPECT_TRUE(accented);
    EXPECT_TRUE(ampersand);
    r = Tool(m_dir, {"stations", "search", "RadioBrowse.dat", "--country", "Germany", "--tag", "jazz", "--max", "5"});
    EXPECT_EQ(r.code, 0);
    // Only the number shown is fixed by the limit; the total depends on the list.
    EXPECT_EQ(Lines(r.out)[0].rfind("Showing 5 of ", 0), 0u) << r.out;
}

TEST_F(ToolUpdateTest, UpdateDiscoversDownloadsBuildsAndSaves) {
    InstallTestCertificateAsBundle();
    for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
        fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name);
    WriteFile(m_root / "xml" / "stations", PlausibleList());
    // The name and the domain are cut so that "127." + "0.0.1:port" gives the local server's
    // address. The mirror named in the answer thereby ends in the configured domain, and the
    // download stays on this machine.
    std::string domain = "0.0.1:" + std::to_string(Https().Port());
    WriteFile(m_root / "json" / "servers", "[{\"name\":\"127." + domain + "\"}]\n");
    WriteFile(m_prog / "korvo.conf", "rb_entry_url=" + Https().Url("") + "\nrb_api_domain=" + domain + "\n");
    Result r = Tool(m_prog, {"stations", "update", (m_dir / "out.dat").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(lines.front(), "Updates are obtained from: https://127." + domain);
    EXPECT_EQ(lines.back(), "Radio Station Database update successfull.");
    CRadioBrowseDb db;
    CString err;
    ASSERT_EQ(db.LoadFromFile(W(m_dir / "out.dat"), &err), CRadioBrowseDb::loadOk);
    EXPECT_EQ(db.m_stations.GetSize(), 20000);
    // The downloaded list lies beside the database under this name and must be gone after a
    // success.
    EXPECT_FALSE(fs::exists(m_dir / "out.dat.download"));

    // A service with too few stations: refused, nothing written.
    WriteFile(m_root / "xml" / "stations", PlausibleList(50));
    // A new output name, so that a file there could only come from the refused update.
    r = Tool(m_prog, {"stations", "update", (m_dir / "small.dat").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err).back(), "Radio Database Update failed.");  // after the downloader's own log
    EXPECT_FALSE(fs::exists(m_dir / "small.dat"));
    // No mirror named in the answer.
    WriteFile(m_root / "json" / "servers", "[]\n");
    // The short list is still being served, but the run stops earlier, as the last error line
    // shows.
    r = Tool(m_prog, {"stations", "update", (m_dir / "small.dat").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err).back(), "ERROR CRadioBrowseDb GetServers - no server urls gotten.");
}

TEST_F(ToolUpdateTest, AStationListCutMidTransferFailsAndTheOldDatabaseStays) {
    InstallTestCertificateAsBundle();
    for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
        fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name);
    const std::string list = PlausibleList();
    WriteFile(m_root / "xml" / "stations", list);
    std::string domain = "0.0.1:" + std::to_string(Https().Port());
    WriteFile(m_root / "json" / "servers", "[{\"name\":\"127." + domain + "\"}]\n");
    WriteFile(m_prog / "korvo.conf", "rb_entry_url=" + Https().Url("") + "\nrb_api_domain=" + domain + "\n");
    // A complete update comes first, to have a database that the broken one could damage.
    ASSERT_EQ(Tool(m_prog, {"stations", "update", (m_dir / "out.dat").string()}).code, 0);
    const std::string before = ReadFile(m_dir / "out.dat");
    // the server closes the connection after half the list and never said how long it was
    WriteFile(m_root / "xml" / "stations.cut-at", std::to_string(list.size() / 2));
    Result r = Tool(m_prog, {"stations", "update", (m_dir / "out.dat").string()});
    EXPECT_EQ(r.code, 1);
    // The reason may stand on either output, so both are searched together.
    EXPECT_NE((r.out + r.err).find("the transfer was cut off"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Lines(r.err).back(), "Radio Database Update failed.");
    EXPECT_EQ(ReadFile(m_dir / "out.dat"), before);
}
