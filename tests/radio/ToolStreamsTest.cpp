// korvo-tool streams check and heal: a Contents file of stream items against local servers,
// healed from a station database built from a small generated list.

#include <cstdlib>

#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "ToolRun.h"

using namespace radiotest;

namespace {
// Runs korvo-tool's streams commands on items imported from M3U text, whose addresses lead to a
// local server that answers with audio, an error, a redirect or a plain page. Each step reads the
// file the one before it wrote: the M3U becomes in.dat, and heal turns that into a new file with
// the help of db.dat. That database is built by the tool too, and its side file of verdicts
// decides which station replaces a dead one.
class ToolStreamsTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
            fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name);
    }
    // A Contents file of the M3U's entries under one topic.
    void MakeContents(const std::string& m3u, const std::string& out) {
        WriteFile(m_prog / "list.m3u", m3u);
        // The fixture makes no none.dat, so the items in the output come from the M3U alone.
        Result r = Tool(m_prog, {"import", "--m3u", "--topic", "Radio", "list.m3u", "none.dat", out});
        ASSERT_EQ(r.code, 0) << r.err;
    }
};

TEST_F(ToolStreamsTest, CheckPrintsOneLinePerItemAndKeepsTheOutcomes) {
    nettest::TestServer& http = Http();
    MakeContents("#EXTM3U\n#EXTINF:-1,Alive\n" + http.Url("/icy") + "\n#EXTINF:-1,Gone\n" + http.Url("/status/404") +
                     "\n#EXTINF:-1,Moved\n" + http.Url("/moved?to=/audio") + "\n#EXTINF:-1,Page\n" + http.Url("/page") +
                     "\n",
                 "in.dat");
    Result r = Tool(m_prog, {"streams", "check", "in.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    // State, address and detail are separated by tabs. The detail is the cause for a dead item and
    // the new address for a moved one; for a living one it is empty, but its tab remains.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "alive\t" + http.Url("/icy") + "\t", "dead\t" + http.Url("/status/404") + "\tHTTP 404",
                                "moved\t" + http.Url("/moved?to=/audio") + "\t" + http.Url("/audio"),
                                "dead\t" + http.Url("/page") + "\tnot audio"}));
    // The tool inherits this variable, so both look for the stored outcomes in the same folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    std::string store = ReadFile(fs::path(data) / "Korvo" / "streams.json");
    EXPECT_NE(store.find("\"url\": \"" + http.Url("/status/404") + "\", \"state\": \"dead\", \"cause\": \"HTTP 404\""),
              std::string::npos)
        << store;

    // Without a Contents file the command is refused.
    EXPECT_EQ(Tool(m_prog, {"streams", "check"}).code, 1);
    Result bad = Tool(m_prog, {"streams", "frobnicate", "in.dat"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("usage: korvo-tool streams"), std::string::npos) << bad.err;
}

TEST_F(ToolStreamsTest, HealTakesTheDirectorysWorkingStationAndWritesAtTheEnd) {
    nettest::TestServer& http = Http();
    // One address for each outcome: replaced from the directory, replaced by the redirect's
    // target, kept because no station is called "Lost", and kept because it works.
    const std::string dead = http.Url("/status/404"), moved = http.Url("/moved?to=/audio"),
                      refused = "http://127.0.0.1:1/x", alive = http.Url("/audio");
    MakeContents("#EXTM3U\n#EXTINF:-1,Dead Radio\n" + dead + "\n#EXTINF:-1,Moved FM\n" + moved + "\n#EXTINF:-1,Lost\n" +
                     refused + "\n#EXTINF:-1,Alive\n" + alive + "\n",
                 "in.dat");
    // Two stations of the dead one's name: the one the directory found working wins over the
    // one with more votes; the alive item's namesake changes nothing.
    auto station = [](const std::string& attrs) {
        return Station(attrs + " countrycode=\"DE\" state=\"Berlin\" language=\"german\" tags=\"pop\"");
    };
    // enough stations of one tag and state for the build's steps
    std::string fillers;
    for (int i = 0; i < 100; ++i)
        fillers += station("name=\"Filler " + std::to_string(i) + "\" url=\"http://dir/f" + std::to_string(i) + "\"");
    // The names differ from the item's "Dead Radio" in case and by a trailing blank, yet both must
    // match. The working station wins with 5 votes against 90.
    std::string list = List(station("name=\"dead radio\" url=\"http://dir/broken\" votes=\"90\" lastcheckok=\"0\"") +
                            station("name=\"Dead Radio \" url=\"http://dir/works\" votes=\"5\" lastcheckok=\"1\"") +
                            station("name=\"Alive\" url=\"http://dir/other\" votes=\"5\" lastcheckok=\"1\"") + fillers);
    WriteFile(m_prog / "list.xml", list);
    Result build = Tool(m_prog, {"stations", "build", "--no-check", "list.xml", "db.dat"});
    ASSERT_EQ(build.code, 0) << build.err;

    Result r = Tool(m_prog, {"streams", "heal", "in.dat", "db.dat", "out.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Only changed items get a line; "Lost" and "Alive" are checked in the tree below instead.
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{dead + " -> http://dir/works", moved + " -> " + http.Url("/audio")}));
    Result tree = Tool(m_prog, {"tree", "out.dat"});
    ASSERT_EQ(tree.code, 0) << tree.err;
    EXPECT_NE(tree.out.find("\tDead Radio\thttp://dir/works\t"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("\tLost\t" + refused + "\t"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("\tAlive\t" + alive + "\t"), std::string::npos) << tree.out;

    // Without the directory's verdicts the votes decide.
    fs::remove(m_prog / "db.dat.checks");
    r = Tool(m_prog, {"streams", "heal", "in.dat", "db.dat", "out2.dat"});
    EXPECT_EQ(Lines(r.out)[0], dead + " -> http://dir/broken");

    // A database that cannot be read writes nothing.
    WriteFile(m_prog / "bad.dat", "not a database");
    // The item file is the same good one as before, so the failure comes from the database alone.
    r = Tool(m_prog, {"streams", "heal", "in.dat", "bad.dat", "out3.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(m_prog / "out3.dat"));
}
}  // namespace
