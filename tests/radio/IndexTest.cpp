// The indexes: reference lists, country and language marks, language names to codes, tags
// and states with their counts and order, the index steps of an update and the plausibility check.

#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "app/KorvoApp.h"

using namespace radiotest;

namespace {
// Builds the indexes from small hand-made data and compares them with lists worked out by hand.
// The fixture points the application object's startup folder at the temporary folder, where the
// tests write the reference lists that the two code-list builders read. Marking needs both a
// reference list and stations, so those tests load the lists before they count; tags and states
// come from the stations alone. Many checks use the return value, which is a number of entries and
// not a success flag.
class IndexTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_app = std::make_unique<CKorvoApp>();
        // Must follow the base SetUp, which provides the folder, and come before a list is built.
        m_app->m_strStartupDir = W(m_dir);
    }
    void TearDown() override {
        // The application object goes first, while the folder it refers to still exists.
        m_app.reset();
        TempDirTest::TearDown();
    }
    static CStation Make(const char* name, const char* cc = "", const char* state = "", const char* lang = "",
                         const char* tags = "") {
        CStation s;
        s.m_strName = W(name);
        s.m_strUrl = u"http://s";
        s.m_strCountryCode = W(cc);
        s.m_strState = W(state);
        s.m_strLanguage = W(lang);
        s.m_strTags = W(tags);
        return s;
    }
    std::unique_ptr<CKorvoApp> m_app;
};

void Add(CRadioBrowseDb& db, CStation s) { db.m_stations.Add(s); }

std::vector<std::string> TagList(const CRadioBrowseDb& db) {
    std::vector<std::string> v;
    for (const CTag& t : db.m_tags) v.push_back(U(t.m_strTag) + "=" + std::to_string(t.m_nCount));
    return v;
}
}  // namespace

TEST_F(IndexTest, ReferenceListsKeepOrderAndSkipCommentsAndLinesWithoutComma) {
    WriteFile(m_dir / "RadioBrowse_CC.txt",
              "// countries\nGermany,DE\n\nno comma here\nC\xC3\xB4te d'Ivoire,CI\r\nSpaced , XX \nA,B,C\nx//y,ZZ\n");
    CRadioBrowseDb db;
    // Four of the lines count. A line is split at its first comma, so "A,B,C" gives "A" and "B,C";
    // blanks around the parts stay, but the carriage return is dropped. "//" rules out a line even
    // in its middle, as in "x//y,ZZ".
    ASSERT_EQ(db.BuildCountryCodesArray(), 4);
    std::vector<std::string> got;
    for (const CCountryCode& c : db.m_countries) got.push_back(U(c.m_strName) + "|" + U(c.m_strCode));
    EXPECT_EQ(got, (std::vector<std::string>{"Germany|DE", "C\xC3\xB4te d'Ivoire|CI", "Spaced | XX ", "A|B,C"}));
    EXPECT_EQ(db.BuildLanguageCodesArray(), 0);  // missing file
    WriteFile(m_dir / "RadioBrowse_LC.txt", "// only a comment\n");
    EXPECT_EQ(db.BuildLanguageCodesArray(), 0);
}

TEST_F(IndexTest, CountryAndLanguageMarks) {
    WriteFile(m_dir / "RadioBrowse_CC.txt", "Germany,DE\nFrance,FR\nSpain,ES\n");
    WriteFile(m_dir / "RadioBrowse_LC.txt", "German,de\nFrench,fr\nEnglish,en\nGermanic alias,de\n");
    CRadioBrowseDb db;
    EXPECT_EQ(db.SetCountryCodesUsed(), 0);  // no countries yet
    db.BuildCountryCodesArray();
    db.BuildLanguageCodesArray();
    EXPECT_EQ(db.SetCountryCodesUsed(), 0);  // no stations
    for (CStation s :
         {Make("a", "DE", "", "de"), Make("b", "DE", "", "de,en"), Make("c", "de", "", "fr"), Make("d", "FR", "", "")})
        db.m_stations.Add(s);
    // The result counts entries newly marked and not stations: DE has two stations but adds one.
    EXPECT_EQ(db.SetCountryCodesUsed(), 2);  // DE once, FR; "de" is not "DE"
    EXPECT_EQ(db.m_countries[0].m_nUsed, 1);
    EXPECT_EQ(db.m_countries[1].m_nUsed, 1);
    EXPECT_EQ(db.m_countries[2].m_nUsed, 0);
    // The language field is compared as a whole, so "de,en" matches neither code and English stays
    // unmarked.
    EXPECT_EQ(db.SetLanguageCodesUsed(), 2);  // de, fr; "de,en" marks nothing
    EXPECT_EQ(db.m_languages[0].m_nUsed, 1);
    EXPECT_EQ(db.m_languages[3].m_nUsed, 0);  // only the first entry of a code is marked
    // Zero stands both for a code already marked, as here, and for one not in the list, as XX
    // below.
    EXPECT_EQ(db.m_countries.MarkUsed(u"DE"), 0);
    EXPECT_EQ(db.m_countries.MarkUsed(u"ES"), 1);
    EXPECT_EQ(db.m_countries.MarkUsed(u"XX"), 0);
}

TEST_F(IndexTest, LanguageNamesBecomeCodes) {
    // The order matters: "malay" is contained in "malayalam", and the first name found in the text
    // wins. With Malay listed first, the malayalam check below would get "ms".
    WriteFile(m_dir / "RadioBrowse_LC.txt", "Malayalam,ml\nMalay,ms\nGerman,de\nEnglish,en\n\xC3\x89we,ee\n");
    CRadioBrowseDb db;
    db.BuildLanguageCodesArray();
    CString code;
    // 2 means the text is itself a listed code, 1 that a listed name was found in it and code was
    // set, 0 that neither holds.
    EXPECT_EQ(db.FindLanguageCode(u"de", code), 2);  // already a code
    EXPECT_EQ(db.FindLanguageCode(u"xx", code), 0);  // two characters: codes only
    EXPECT_EQ(db.FindLanguageCode(u"Swiss GERMAN", code), 1);
    EXPECT_EQ(U(code), "de");
    // English comes first in the text but German comes first in the list, and the list decides.
    EXPECT_EQ(db.FindLanguageCode(u"english, german", code), 1);  // the list's first wins
    EXPECT_EQ(U(code), "de");
    EXPECT_EQ(db.FindLanguageCode(u"malayalam", code), 1);
    EXPECT_EQ(U(code), "ml");
    EXPECT_EQ(db.FindLanguageCode(W("\xC3\xA9we"), code), 1);  // case folded beyond ASCII
    EXPECT_EQ(U(code), "ee");
    EXPECT_EQ(db.FindLanguageCode(u"klingon", code), 0);

    for (const char* lang : {"German", "de", "xx", "de,en", "bavarian", "", "ENGLISH"})
        Add(db, Make("s", "", "", lang));
    // Only texts that contain a listed name are replaced. Codes, the unknown "xx" and "bavarian",
    // the pair "de,en" and the empty text stay as they are.
    db.SetStationLanguageCodes();
    std::vector<std::string> got;
    for (const CStation& s : db.m_stations) got.push_back(U(s.m_strLanguage));
    EXPECT_EQ(got, (std::vector<std::string>{"de", "de", "xx", "de,en", "bavarian", "", "en"}));
}

TEST_F(IndexTest, TagsAreCountedExactlyKeptFromTheMinimumAndSortedIgnoringCase) {
    CRadioBrowseDb db;
    for (int i = 0; i < 80; ++i) Add(db, Make("s", "", "", "", " Pop , rock"));
    for (int i = 0; i < 79; ++i) Add(db, Make("s", "", "", "", "jazz"));
    for (int i = 0; i < 80; ++i) Add(db, Make("s", "", "", "", "Rock,,"));
    for (int i = 0; i < 80; ++i) Add(db, Make("s", "", "", "", "a, "));
    // "Pop" 80, "rock" 80, "jazz" 79, "Rock" 80, "" 80 + 80 (two commas, comma and blank), "a" 80
    EXPECT_EQ(db.BuildTagArray(80), 5);
    // The minimum is inclusive: 80 stays and jazz with 79 goes. "rock" and "Rock" are counted
    // apart, although they sort as equals. The empty tag is kept and comes first.
    EXPECT_EQ(TagList(db), (std::vector<std::string>{"=160", "a=80", "Pop=80", "rock=80", "Rock=80"}));
    EXPECT_EQ(db.BuildTagArray(1), 6);
    EXPECT_EQ(TagList(db)[2], "jazz=79");
}

TEST_F(IndexTest, StatesPerCountrySortedByCodeThenName) {
    CRadioBrowseDb db;
    for (CStation s :
         {Make("a", "US", "Georgia"), Make("b", "GE", "Georgia"), Make("c", "US", "alaska"), Make("d", "US", "Georgia"),
          Make("e", "", "Nowhere"), Make("f", "de", "Bayern"), Make("g", "DE", "Berlin"), Make("h", "US", "")})
        db.m_stations.Add(s);
    // A country and a name together make an entry, so Georgia appears under both US and GE.
    // Stations lacking either part are skipped. Entries with one station stay despite the 80
    // passed here, so it is no minimum as in BuildTagArray.
    EXPECT_EQ(db.BuildStateArray(80), 5);
    std::vector<std::string> got;
    for (const CState& s : db.m_states)
        got.push_back(U(s.m_strCountryCode) + "/" + U(s.m_strName) + "=" + std::to_string(s.m_nCount));
    // The sort ignores case in the code as well: "de" and "DE" tie, so the names decide and Bayern
    // comes before Berlin, yet the two remain separate entries.
    EXPECT_EQ(got,
              (std::vector<std::string>{"de/Bayern=1", "DE/Berlin=1", "GE/Georgia=1", "US/alaska=1", "US/Georgia=2"}));
}

TEST_F(IndexTest, PlausibilityThresholds) {
    CRadioBrowseDb db;
    // The sizes are the exact lower limits, and IsPlausible is expected to go by them alone, as
    // the entries have no content.
    db.m_stations.SetSize(20000);
    db.m_countries.SetSize(200);
    db.m_tags.SetSize(70);
    db.m_states.SetSize(2000);
    db.m_languages.SetSize(100);
    EXPECT_TRUE(db.IsPlausible());
    // Takes one entry off a single list, asks, and puts the size back, so each check has just one
    // list too short, for example 19999 stations with the rest at their limits.
    auto without = [&](auto& array, INT_PTR n) {
        array.SetSize(n - 1);
        bool ok = db.IsPlausible();
        array.SetSize(n);
        return ok;
    };
    EXPECT_FALSE(without(db.m_stations, 20000));
    EXPECT_FALSE(without(db.m_countries, 200));
    EXPECT_FALSE(without(db.m_tags, 70));
    EXPECT_FALSE(without(db.m_states, 2000));
    EXPECT_FALSE(without(db.m_languages, 100));
}
