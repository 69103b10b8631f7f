// Server discovery: the server list scanned for mirror host names, its limits and its errors.

#include "RadioTestUtil.h"

using namespace radiotest;

namespace {
class ServersTest : public TempDirTest {
protected:
    int Parse(const std::string& answer, CString& err, CStringArray& servers) {
        WriteFile(m_dir / "results.txt", answer);
        return CRadioBrowseDb::ParseServerFile(W(m_dir / "results.txt"), u"api.radio-browser.info", &err, &servers);
    }
};
}  // namespace

TEST_F(ServersTest, CollectsDistinctMirrorsInFirstOrder) {
    CString err;
    CStringArray servers;
    std::string answer =
        "[{\"ip\":\"1.2.3.4\",\"name\":\"de1.api.radio-browser.info\"},"
        "{\"ip\":\"::1\",\"name\":\"de1.api.radio-browser.info\"},\n"
        "{\"name\":\"at1.api.radio-browser.info\"},{\"name\":\"nl1.api.radio-browser.info\"}]\n";
    // de1 is listed twice, with an IPv4 and an IPv6 address, and counts once.
    ASSERT_EQ(Parse(answer, err, servers), 3);
    EXPECT_EQ(U(servers[0]), "https://de1.api.radio-browser.info");
    EXPECT_EQ(U(servers[1]), "https://at1.api.radio-browser.info");
    EXPECT_EQ(U(servers[2]), "https://nl1.api.radio-browser.info");
}

TEST_F(ServersTest, HostIsAlwaysFourCharactersBeforeTheDomain) {
    CString err;
    CStringArray servers;
    // The four characters include the dot before the domain, so "fr12." gives "r12.".
    ASSERT_EQ(Parse("\"name\":\"fr12.api.radio-browser.info\",\"x\":\"a.api.radio-browser.info\"\n", err, servers), 2);
    EXPECT_EQ(U(servers[0]), "https://r12.api.radio-browser.info");
    EXPECT_EQ(U(servers[1]), "https://:\"a.api.radio-browser.info");
}

TEST_F(ServersTest, RefusedAnswers) {
    struct Row {
        std::string answer;
        std::string error;
    } rows[] = {
        // a line that ends with the domain, even after good ones
        {"\"de1.api.radio-browser.info\" \"at1.api.radio-browser.info", "CRadioBrowseDb GetServers - parsing error.\n"},
        {"bc.api.radio-browser.info\"", "CRadioBrowseDb GetServers - parsing error.\n"},  // 3 before
        {"[{\"name\":\"elsewhere.example.org\"}]", "ERROR CRadioBrowseDb GetServers - no server urls gotten.\n"},
        {"", "ERROR CRadioBrowseDb GetServers - no server urls gotten.\n"},
        {"\"de1.API.radio-browser.info\"", "ERROR CRadioBrowseDb GetServers - no server urls gotten.\n"},
    };
    for (const Row& r : rows) {
        // New for each row, so that nothing left from an earlier one can satisfy the checks.
        CString err;
        CStringArray servers;
        EXPECT_EQ(Parse(r.answer, err, servers), 0) << r.answer;
        EXPECT_EQ(U(err), r.error) << r.answer;
        // In the first row de1 was a good entry, yet the caller gets no server at all.
        EXPECT_TRUE(servers.IsEmpty());
    }
}

TEST_F(ServersTest, AnswersUpTo2048BytesAreRead) {
    std::string entry = "\"de1.api.radio-browser.info\"\n";
    std::string answer;
    while (answer.size() + entry.size() <= 2048) answer += entry;
    // An entry has 29 bytes; 70 of them make 2030, and 18 blanks fill up to exactly 2048.
    answer += std::string(2048 - answer.size(), ' ');
    CString err;
    CStringArray servers;
    EXPECT_EQ(Parse(answer, err, servers), 1);
    std::string path = (m_dir / "results.txt").string();
    // One byte more, and the file is refused as a whole.
    EXPECT_EQ(Parse(answer + " ", err, servers), 0);
    EXPECT_EQ(U(err), "CRadioBrowseDb GetServers - file " + path + " is too long.\n");
    fs::remove(m_dir / "results.txt");
    // Called directly, as Parse would write the file again. Error 2 means file not found.
    EXPECT_EQ(CRadioBrowseDb::ParseServerFile(W(path), u"api.radio-browser.info", &err, &servers), 0);
    EXPECT_EQ(U(err), "CRadioBrowseDb GetServers - can not open file " + path + ", error = 2\n");
}
