// Search criteria and sorting of the results.

#include "RadioTestUtil.h"

using namespace radiotest;

namespace {
// Checks CRadioBrowseDb's search and sort on six hand-made stations that each test gets afresh in
// its own db. The tests set the criterion flags, texts, tags and minimums directly, call Search,
// and compare the names in m_results with an expected list. SortResults works on what the last
// search left there, so the sort test has to search first. The last test uses generated station
// lists instead, and follows the verdicts in m_checks through copy, save and load.
CStation Make(const char* name, const char* cc, const char* state, const char* lang, const char* tags, int votes,
              int clicks) {
    CStation s;
    s.m_strName = W(name);
    s.m_strUrl = W(std::string("http://s/") + name);
    s.m_strCountryCode = W(cc);
    s.m_strState = W(state);
    s.m_strLanguage = W(lang);
    s.m_strTags = W(tags);
    s.m_nVotes = votes;
    s.m_nClicks = clicks;
    return s;
}

class SearchTest : public ::testing::Test {
protected:
    // The order of adding matters: Search returns matches in this order, and the expected lists
    // rely on it. The data holds the edge cases: "Classic" has neither state nor tags, two
    // stations tie at 50 votes and two at 5 clicks.
    void SetUp() override {
        for (CStation s : {
                 Make("Jazz FM", "GB", "London", "en", "jazz,smooth jazz", 10, 100),
                 Make("jazz bar", "US", "New York", "en", "Jazz", 0, 5),
                 Make("Radio Bayern", "DE", "Bayern", "de", "pop,rock", 50, 5),
                 Make("Rock Antenne", "DE", "Bayern", "de", "rock", 50, 7),
                 Make("Classic", "USA", "", "en,de", "", 3, 0),
                 Make("Caf\xC3\xA9 del Mar", "ES", "Ibiza", "es", "chillout", 20, 20),
             })
            db.m_stations.Add(s);
    }
    // Keeps the order of m_results, so a comparison with its return value checks the sequence of
    // the stations as well as which ones were found.
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        for (const CStation& s : db.m_results) v.push_back(U(s.m_strName));
        return v;
    }
    CRadioBrowseDb db;
};
}  // namespace

TEST_F(SearchTest, NoCriterionFindsNothing) {
    EXPECT_EQ(db.CountCriteria(), 0);
    EXPECT_EQ(db.Search(), 0);
    db.m_nMinVotes = 1;  // a value without its flag is no criterion
    EXPECT_EQ(db.Search(), 0);
}

// Different criteria are joined by "and", the search tags among themselves by "or". Tags "rock"
// and "pop" with country "DE" thus give both Bavarian stations, though Rock Antenne lacks "pop".
TEST_F(SearchTest, EveryCriterionThatIsSetMustMatch) {
    using DB = CRadioBrowseDb;
    struct Row {
        std::vector<int> flags;
        // Needs exactly four entries, since the loop below reads indexes 0 to 3; a criterion that
        // is not used gets an empty string.
        std::vector<const char*> texts;  // words, country, state, language
        std::vector<const char*> tags;
        int minClicks, minVotes;
        std::vector<std::string> expected;
    } rows[] = {
        {{DB::SEARCH_WORDS}, {"JAZZ", "", "", ""}, {}, 0, 0, {"Jazz FM", "jazz bar"}},
        {{DB::SEARCH_WORDS}, {"fm jazz", "", "", ""}, {}, 0, 0, {}},  // the words are one piece of text
        {{DB::SEARCH_WORDS}, {"CAF\xC3\x89", "", "", ""}, {}, 0, 0, {"Caf\xC3\xA9 del Mar"}},
        {{DB::SEARCH_COUNTRY}, {"", "us", "", ""}, {}, 0, 0, {"jazz bar", "Classic"}},  // "USA" contains "US"
        {{DB::SEARCH_STATE}, {"", "", "bay", ""}, {}, 0, 0, {"Radio Bayern", "Rock Antenne"}},
        {{DB::SEARCH_LANGUAGE}, {"", "", "", "de"}, {}, 0, 0, {"Radio Bayern", "Rock Antenne", "Classic"}},
        {{DB::SEARCH_TAGS},
         {"", "", "", ""},
         {"ROCK", "jazz"},
         0,
         0,
         {"Jazz FM", "jazz bar", "Radio Bayern", "Rock Antenne"}},  // either tag, one match each
        {{DB::SEARCH_TAGS, DB::SEARCH_COUNTRY},
         {"", "DE", "", ""},
         {"rock", "pop"},
         0,
         0,
         {"Radio Bayern", "Rock Antenne"}},
        {{DB::SEARCH_TAGS},
         {"", "", "", ""},
         {""},
         0,
         0,
         {"Jazz FM", "jazz bar", "Radio Bayern", "Rock Antenne",
          "Caf\xC3\xA9 del Mar"}},  // an empty search tag: any tagged one
        {{DB::SEARCH_VOTES},
         {"", "", "", ""},
         {},
         0,
         1,
         {"Jazz FM", "Radio Bayern", "Rock Antenne", "Classic", "Caf\xC3\xA9 del Mar"}},
        {{DB::SEARCH_CLICKS, DB::SEARCH_VOTES}, {"", "", "", ""}, {}, 7, 20, {"Rock Antenne", "Caf\xC3\xA9 del Mar"}},
        {{DB::SEARCH_CLICKS},
         {"", "", "", ""},
         {},
         0,
         0,  // minimum 0 with its flag: everything
         {"Jazz FM", "jazz bar", "Radio Bayern", "Rock Antenne", "Classic", "Caf\xC3\xA9 del Mar"}},
        {{DB::SEARCH_WORDS, DB::SEARCH_STATE, DB::SEARCH_VOTES}, {"radio", "", "Bayern", ""}, {}, 0, 51, {}},
    };
    for (const Row& r : rows) {
        // All rows share one db and the tags are appended, so without this the flags and tags of
        // one row would still narrow or widen the next.
        db.ClearSearch();
        for (int f : r.flags) db.m_bSearchBy[f] = 1;
        for (int i = 0; i < 4; ++i) db.m_strSearchText[i] = W(r.texts[static_cast<size_t>(i)]);
        for (const char* t : r.tags) db.m_searchTags.Add(W(t));
        // The minimums are inclusive. With 7 clicks and 20 votes, Rock Antenne (7 clicks, 50
        // votes) and the Café (20 and 20) pass, while Jazz FM fails on its 10 votes and Radio
        // Bayern on its 5 clicks.
        db.m_nMinClicks = r.minClicks;
        db.m_nMinVotes = r.minVotes;
        // Each flag listed in a row is distinct and counts once, however many tags the row has.
        EXPECT_EQ(db.CountCriteria(), static_cast<int>(r.flags.size()));
        EXPECT_EQ(db.Search(), static_cast<int>(r.expected.size()));
        EXPECT_EQ(Names(), r.expected) << r.flags.size() << " " << r.texts[0] << r.texts[1];
    }
    db.ClearSearch();
    EXPECT_TRUE(db.m_results.IsEmpty());
    EXPECT_EQ(db.CountCriteria(), 0);
    // The last row left a vote minimum of 51, so a sum of 0 shows that it was reset.
    EXPECT_EQ(db.m_nMinVotes + db.m_nMinClicks, 0);
    EXPECT_TRUE(db.m_searchTags.IsEmpty());
}

// The result is a zero-based position, or -1 when nothing matches: "Radio " takes up 0 to 5, so
// "BAY" is found at 6. An empty search text matches at 0.
TEST_F(SearchTest, FindNoCase) {
    EXPECT_EQ(db.FindNoCase(u"Radio Bayern", u"BAY"), 6);
    EXPECT_EQ(db.FindNoCase(u"Radio", u"x"), -1);
    EXPECT_EQ(db.FindNoCase(u"Radio", u""), 0);
    // The upper-case form of the searched text stays in this member after the call. Both calls
    // just above searched "Radio", so this check depends on their order.
    EXPECT_EQ(U(db.m_strScratch1), "RADIO");
}

TEST_F(SearchTest, SortFollowsTheTable) {
    // A click minimum of 0 lets all six stations through, which fills m_results for the sorts.
    db.m_bSearchBy[CRadioBrowseDb::SEARCH_CLICKS] = 1;
    ASSERT_EQ(db.Search(), 6);
    const std::string cafe = "Caf\xC3\xA9 del Mar";
    struct Row {
        // Passed to SortResults in this order. Each row sets exactly one of name, votes and clicks
        // to 1.
        int asc, name, votes, clicks;
        std::vector<std::string> expected;
    } rows[] = {
        {1, 1, 0, 0, {cafe, "Classic", "jazz bar", "Jazz FM", "Radio Bayern", "Rock Antenne"}},
        {0, 1, 0, 0, {"Rock Antenne", "Radio Bayern", "Jazz FM", "jazz bar", "Classic", cafe}},
        // votes 0, 3, 10, 20, 50, 50: the tie by name A to Z, and Z to A when descending
        {1, 0, 1, 0, {"jazz bar", "Classic", "Jazz FM", cafe, "Radio Bayern", "Rock Antenne"}},
        {0, 0, 1, 0, {"Rock Antenne", "Radio Bayern", cafe, "Jazz FM", "Classic", "jazz bar"}},
        // clicks 0, 5, 5, 7, 20, 100
        {1, 0, 0, 1, {"Classic", "jazz bar", "Radio Bayern", "Rock Antenne", cafe, "Jazz FM"}},
        {0, 0, 0, 1, {"Jazz FM", cafe, "Rock Antenne", "Radio Bayern", "jazz bar", "Classic"}},
    };
    // Every row sorts what the row before left behind, so the outcome must not depend on the
    // incoming order. Names compare without regard to case: "jazz bar" comes before "Jazz FM"
    // because b precedes F. Descending also reverses ties, so Radio Bayern precedes "jazz bar" at
    // 5 clicks each.
    for (const Row& r : rows) {
        db.SortResults(r.asc, r.name, r.votes, r.clicks);
        EXPECT_EQ(Names(), r.expected) << r.asc << r.name << r.votes << r.clicks;
    }
    db.m_results.RemoveAll();
    db.SortResults(1, 1, 0, 0);  // nothing to sort
    EXPECT_TRUE(db.m_results.IsEmpty());
}

namespace {
class StationChecksTest : public TempDirTest {};

// The list's lastcheckok goes to the side file beside the database, survives a save and load,
// and narrows the search when asked.
TEST_F(StationChecksTest, VerdictsOfTheListLiveBesideTheDatabaseAndFilterTheSearch) {
    std::string stations;
    const char* verdicts[] = {"1", "0", "", "1", "x"};
    for (int i = 0; i < 5; ++i) {
        // An empty entry leaves the attribute out altogether, while "x" writes one that is no
        // number. Both must end up as -1, unknown, and not as 0, which means the check failed.
        std::string check = *verdicts[i] ? " lastcheckok=\"" + std::string(verdicts[i]) + "\"" : "";
        stations += Station("name=\"Jazz " + std::to_string(i) + "\"" + check + " url=\"http://j/" + std::to_string(i) +
                            "\" tags=\"jazz\"");
    }
    CRadioBrowseDb db;
    ASSERT_EQ(Scan(db, List(stations)), 5);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(db.m_checks.Get(i));
    EXPECT_EQ(got, (std::vector<int>{1, 0, -1, 1, -1}));

    // as the update does: the worker's database is copied into the live one, which is saved
    CRadioBrowseDb live;
    // The verdicts have to travel with the stations here, because the side file is written from
    // the copy.
    live.CopyFrom(db);
    fs::path dbFile = m_dir / "db.dat";
    CString err;
    ASSERT_TRUE(live.SaveToFile(W(dbFile), &err));
    const std::string side = ReadFile(m_dir / "db.dat.checks");
    // Guards the substr below: with fewer than five characters the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(side.size(), 5u);
    // One character per station in list order, with "-" for unknown: 1, 0, -1, 1, -1 becomes
    // "10-1-".
    EXPECT_EQ(side.substr(side.size() - 5), "10-1-");

    // a side file of other stations (a database written without it) is not taken for theirs
    CRadioBrowseDb other;
    // Five stations again, so the count alone cannot tell the two lists apart; only names and
    // addresses differ.
    ASSERT_EQ(Scan(other, List(Station("name=\"A\" url=\"http://a/0\"") + Station("name=\"B\" url=\"http://b/1\"") +
                               Station("name=\"C\" url=\"http://c/2\"") + Station("name=\"D\" url=\"http://d/3\"") +
                               Station("name=\"E\" url=\"http://e/4\""))),
              5);
    other.m_checks.Load(W(m_dir / "db.dat.checks"), other.m_stations);
    EXPECT_FALSE(other.m_checks.IsKnown());

    CRadioBrowseDb loaded;
    // Loading the database brings in the side file too; no separate call is made for it.
    ASSERT_EQ(loaded.LoadFromFile(W(dbFile), &err), CRadioBrowseDb::loadOk);
    loaded.m_bSearchBy[CRadioBrowseDb::SEARCH_TAGS] = 1;
    loaded.m_searchTags.Add(u"jazz");
    EXPECT_EQ(loaded.Search(), 5);  // off by default: every station
    loaded.m_bOnlyWorking = true;
    // Only a verdict of 1 passes. Stations 2 and 4 are unknown and drop out just as station 1
    // does, leaving 0 and 3.
    ASSERT_EQ(loaded.Search(), 2);
    EXPECT_EQ(U(loaded.m_results[0].m_strName), "Jazz 0");
    EXPECT_EQ(U(loaded.m_results[1].m_strName), "Jazz 3");

    // Saving a loaded database keeps the side file; a fresh list without verdicts removes it.
    ASSERT_TRUE(loaded.SaveToFile(W(dbFile), &err));
    EXPECT_TRUE(fs::exists(m_dir / "db.dat.checks"));
    CRadioBrowseDb fresh;
    ASSERT_EQ(Scan(fresh, List(Station("name=\"A\" url=\"http://a\""))), 1);
    // Saved over the same path, where the side file still holds five verdicts that do not belong
    // to this single station.
    ASSERT_TRUE(fresh.SaveToFile(W(dbFile), &err));
    EXPECT_FALSE(fs::exists(m_dir / "db.dat.checks"));
}
}  // namespace
