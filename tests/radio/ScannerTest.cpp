// The station-list scanner: attributes into stations, value decoding, element boundaries,
// playlist marking, carry-over, progress, cancellation and its failures.

#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "platform/core/Message.h"
#include "platform/core/Program.h"
#include "radio/StationText.h"

using namespace radiotest;

namespace {
// Adds nothing to TempDirTest but a suite name. The inherited Scan writes the XML text to
// stations.xml in the test's temporary folder and runs LoadDb on it, so these tests go through
// real file reading. They then check the returned count, db.m_stations and the error text.
class ScannerTest : public TempDirTest {};

// A made-up non-null handle; no window is created for it here. Tests store it in m_hNotifyWnd and
// read what the scan posts through nettest::PostRecorder.
HWND const kDlg = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x20));
}  // namespace

// A value that is not valid UTF-8 is read as Windows-1252, so a lone E9 byte becomes é. Control
// characters turn into blanks, while format controls vanish. References that give no usable
// character stay as written: an unknown name, zero, the surrogate D800, and 1114112, which is
// 0x110000, one past the last Unicode code point.
TEST(StationText, DecodesUtf8Cp1252EntitiesAndControlCharacters) {
    struct Row {
        std::string raw, expected;
    } rows[] = {
        {"Plain Radio 1", "Plain Radio 1"},
        {"Caf\xC3\xA9 M\xC3\xBCnchen", "Caf\xC3\xA9 M\xC3\xBCnchen"},  // UTF-8
        {"Caf\xE9 \x80uro", "Caf\xC3\xA9 \xE2\x82\xACuro"},            // not UTF-8: Windows-1252
        {"Rock &amp; Roll", "Rock & Roll"},
        {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
        {"&#233;t&#xE9;&#XE9;", "\xC3\xA9t\xC3\xA9\xC3\xA9"},
        {"&#x1F600;!", "\xF0\x9F\x98\x80!"},
        {"&amp;amp;", "&amp;"},  // one level only
        {"&nbsp; & alone &#xZZ; &#0; &#xD800; &#1114112; &#;", "&nbsp; & alone &#xZZ; &#0; &#xD800; &#1114112; &#;"},
        {"\tTab\x01x\x7F", " Tab x "},
        {"A&#9;B&#x85;C", "A B C"},
        {"A\xC2\x85"
         "B",
         "A B"},  // C1 control from UTF-8
        {"\xF0\x9F\x8E\xB5 Emoji", "\xF0\x9F\x8E\xB5 Emoji"},
        // format controls go, written raw, as references or in Windows-1252 (soft hyphen)
        {"\xE2\x80\xAEgpj.exe", "gpj.exe"},
        {"&#x202E;gpj&#8203;.exe&#xE0041;", "gpj.exe"},
        {"Soft\xADHyphen \xE9", "SoftHyphen \xC3\xA9"},
    };
    for (const Row& r : rows) EXPECT_EQ(U(DecodeAttributeValue(r.raw)), r.expected) << r.raw;
}

TEST(StationText, WtoiRules) {
    // Parsing ends at the first character after the number that is no digit, so "12abc" gives 12,
    // and text without a leading number gives 0. Values beyond the int range stop at its ends. The
    // lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    struct Row {
        const char* text;
        int value;
    } rows[] = {{"42", 42},
                {"  -7", -7},
                {"+3", 3},
                {"12abc", 12},
                {"abc", 0},
                {"", 0},
                {"99999999999", 2147483647},
                {"-99999999999", -2147483647 - 1}};
    for (const Row& r : rows) EXPECT_EQ(WtoiClamped(W(r.text)), r.value) << r.text;
}

TEST_F(ScannerTest, AttributesFillTheStationByTheTable) {
    CRadioBrowseDb db;
    // The order of the attributes is the point. The first station has country and language before
    // their codes, the second has the codes first, and the third has no codes at all. A code wins
    // in either order, and the plain text stays where there is none. Attribute names are
    // case-sensitive, so "Name" does not replace "One".
    std::string xml = List(
        Station("changeuuid=\"x\" name=\"One\" url=\"http://a/1\" url_resolved=\"http://b/1\" tags=\"rock,pop\" "
                "country=\"Germany\" countrycode=\"DE\" state=\"Bayern\" language=\"german\" languagecodes=\"de\" "
                "votes=\"12\" clickcount=\"7x\" Name=\"ignored\" homepage=\"http://h\"") +
        Station("name=\"Two\" url=\"http://a/2\" countrycode=\"FR\" country=\"France\" languagecodes=\"fr\" "
                "language=\"french\" votes=\"-3\"") +
        Station("name=\"Three\" url=\"http://a/3\" country=\"Atlantis\" language=\"atlantean\" url_resolved=\"\""));
    // An ASSERT, because the lines below index three stations and must not run with fewer.
    ASSERT_EQ(Scan(db, xml), 3);
    const CStation& a = db.m_stations[0];
    EXPECT_EQ(U(a.m_strName), "One");
    EXPECT_EQ(U(a.m_strUrl), "http://b/1");  // url_resolved after url wins
    EXPECT_EQ(U(a.m_strTags), "rock,pop");
    EXPECT_EQ(U(a.m_strCountryCode), "DE");  // countrycode overwrites country
    EXPECT_EQ(U(a.m_strState), "Bayern");
    EXPECT_EQ(U(a.m_strLanguage), "de");
    EXPECT_EQ(a.m_nVotes, 12);
    EXPECT_EQ(a.m_nClicks, 7);
    const CStation& b = db.m_stations[1];
    EXPECT_EQ(U(b.m_strCountryCode), "FR");  // country only into an empty field
    EXPECT_EQ(U(b.m_strLanguage), "fr");
    EXPECT_EQ(b.m_nVotes, -3);
    // The second station has no clickcount, so it gets 0 and not the 7 of the station before it.
    EXPECT_EQ(b.m_nClicks, 0);
    const CStation& c = db.m_stations[2];
    EXPECT_EQ(U(c.m_strUrl), "http://a/3");  // an empty url_resolved is never stored
    EXPECT_EQ(U(c.m_strCountryCode), "Atlantis");
    EXPECT_EQ(U(c.m_strLanguage), "atlantean");
    EXPECT_EQ(U(c.m_strState), "");
    EXPECT_EQ(U(c.m_strTags), "");
}

TEST_F(ScannerTest, NamesArriveDecodedWithoutControlCharacters) {
    CRadioBrowseDb db;
    std::string xml =
        List(Station("name=\"\tCaf\xC3\xA9 &amp; Caf&#233; &lt;Live&gt;\" url=\"http://a/x?a=1&amp;b=2\"") +
             Station("name=\"R\xE9gion \x93"
                     "Best\x94\" url=\"http://a/y\" tags=\"jazz,&quot;soul&quot;\""));
    ASSERT_EQ(Scan(db, xml), 2);
    // The tab became a blank and stays at the front: decoding does not trim.
    EXPECT_EQ(U(db.m_stations[0].m_strName), " Caf\xC3\xA9 & Caf\xC3\xA9 <Live>");
    EXPECT_EQ(U(db.m_stations[0].m_strUrl), "http://a/x?a=1&b=2");
    // This name is Windows-1252 while the first station's is UTF-8, so one file may mix both
    // encodings. The literal is split before "Best" because a \x escape takes in every hex digit
    // that follows, and B is one.
    EXPECT_EQ(U(db.m_stations[1].m_strName),
              "R\xC3\xA9gion \xE2\x80\x9C"
              "Best\xE2\x80\x9D");
    EXPECT_EQ(U(db.m_stations[1].m_strTags), "jazz,\"soul\"");
}

TEST_F(ScannerTest, ElementLengthDecidesWhetherAStationIsAdded) {
    // Attributes outside an element still count; the element closing them decides.
    {
        CRadioBrowseDb db;
        CString err;
        EXPECT_EQ(Scan(db, "name=\"A\" url=\"B\"<abcdefgh>", &err), 0);  // '>' 9 after '<'
        EXPECT_EQ(U(err), "CRadioBrowseDb::LoadDb - got no stations.\n");
    }
    {
        CRadioBrowseDb db;
        // The element is not called "station" and still adds one: its length counts here, not its
        // name.
        EXPECT_EQ(Scan(db, "name=\"A\" url=\"B\"<abcdefghi>"), 1);  // 10 after
    }
    {
        // A '>' inside quotes is text; the XML declaration and root add nothing.
        CRadioBrowseDb db;
        ASSERT_EQ(Scan(db, List(Station("name=\"a>b\" url=\"u\""))), 1);
        EXPECT_EQ(U(db.m_stations[0].m_strName), "a>b");
    }
}

TEST_F(ScannerTest, PlaylistUrlsAreMarkedInTheName) {
    // The extension counts at the very end of the URL or directly before a '?' with two characters
    // after it; with three, as in "?abc", the name stays unmarked. The match is case-sensitive,
    // and "m3u8" is not taken for "m3u".
    struct Row {
        const char* url;
        bool marked;
    } rows[] = {
        {"http://x/a.m3u", true},      {"http://x/a.pls", true},
        {"http://x/a.m3u?ab", true},   {"http://x/a.pls?ab", true},
        {"http://x/a.m3u?abc", false}, {"http://x/a.m3u8", false},
        {"http://x/a.m3u8?x", false},  {"a.m3u", true},
        {"http://x/a.M3U", false},     {"http://x/m3u.mp3", false},
        {"http://x/listen", false},
    };
    std::string stations;
    for (const Row& r : rows) stations += Station("name=\"S\" url=\"" + std::string(r.url) + "\"");
    CRadioBrowseDb db;
    // With equal counts, station i belongs to rows[i], which the loop below relies on.
    ASSERT_EQ(Scan(db, List(stations)), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(U(db.m_stations[static_cast<INT_PTR>(i)].m_strName), rows[i].marked ? "!!Playlist: S" : "S")
            << rows[i].url;
}

TEST_F(ScannerTest, SkippedElementsCarryTheirFieldsOver) {
    CRadioBrowseDb db;
    std::string xml = List(Station("name=\"NoUrl\" state=\"Kept\" votes=\"5\"") + Station("url=\"http://a/1\"") +
                           Station("name=\"Lost\"") + Station("name=\"Own\" url=\"http://a/2\"") +
                           Station("name=\"S\" url=\"http://a/3\" state=\"X\" state=\"\"") +
                           // attributes must be separated by blanks: this url is not recognised
                           Station("name=\"T\"\nurl=\"http://a/4\"") + Station("name=\"U\" url=\"http://a/5\""));
    // Seven elements give four stations. "NoUrl", "Lost" and "T" end without a recognised url and
    // are skipped, but what they set waits for the next element.
    ASSERT_EQ(Scan(db, xml), 4);
    EXPECT_EQ(U(db.m_stations[0].m_strName), "NoUrl");
    EXPECT_EQ(U(db.m_stations[0].m_strUrl), "http://a/1");
    EXPECT_EQ(U(db.m_stations[0].m_strState), "Kept");
    EXPECT_EQ(db.m_stations[0].m_nVotes, 5);
    EXPECT_EQ(U(db.m_stations[1].m_strName), "Own");  // a name of its own beats the carried one
    EXPECT_EQ(U(db.m_stations[1].m_strState), "");    // cleared after the station was added
    EXPECT_EQ(U(db.m_stations[2].m_strState), "X");   // an empty value leaves the field
    // The carried "T" is replaced by "U", and the url is a/5, so a/4 was not picked up.
    EXPECT_EQ(U(db.m_stations[3].m_strName), "U");
    EXPECT_EQ(U(db.m_stations[3].m_strUrl), "http://a/5");
}

TEST_F(ScannerTest, ValuesAcrossReadBlocksAndManyStations) {
    // Values that straddle the 4096-byte blocks, and the thousands-of-stations progress.
    std::string stations;
    // Roughly 65 bytes a station makes about 160 KB, or some 40 read blocks, so block ends fall at
    // many different places in the elements.
    for (int i = 0; i < 2500; ++i)
        stations += Station("name=\"Station \xC3\xA9 " + std::to_string(i) + "\" url=\"http://s/" + std::to_string(i) +
                            "\" votes=\"" + std::to_string(i) + "\"");
    CRadioBrowseDb db;
    db.m_hNotifyWnd = kDlg;
    nettest::PostRecorder rec;
    ASSERT_EQ(Scan(db, List(stations)), 2500);
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(U(db.m_stations[i].m_strName), "Station \xC3\xA9 " + std::to_string(i));
        ASSERT_EQ(db.m_stations[i].m_nVotes, i);
    }
    // One post for each full thousand, starting with 0; the last 500 stations add none.
    EXPECT_EQ(rec.Progress(), (std::vector<LPARAM>{0, 1, 2}));
}

TEST_F(ScannerTest, CancelDuringTheScanStopsAtTheNextElement) {
    CKorvoApp app;
    CEvent cancel;
    CRadioBrowseDb db;
    db.m_hNotifyWnd = kDlg;
    db.m_pCancelEvent = &cancel;
    SetStatusPause(0);
    // Signalled before the scan starts, so the result does not depend on timing.
    cancel.SetEvent();
    nettest::PostRecorder rec;
    CString err = u"untouched";
    EXPECT_EQ(Scan(db, List(Station("name=\"A\" url=\"u\"") + Station("name=\"B\" url=\"u\"")), &err), 0);
    // Cancelling returns 0 like a failure but leaves the caller's error text alone.
    EXPECT_EQ(U(err), "untouched");
    EXPECT_EQ(rec.Statuses(), (std::vector<std::string>{"Canceling Update."}));
    EXPECT_EQ(WaitForSingleObject(&cancel, 0), WAIT_TIMEOUT);  // the poll consumed the signal
    // The pause outlives this test's objects, so it is put back. The checks above are EXPECTs,
    // which let a failing test still get here.
    SetStatusPause(250);
}

TEST_F(ScannerTest, UnreadableFileIsReported) {
    CRadioBrowseDb db;
    CString err;
    // Calls LoadDb directly, since Scan would create the file first.
    EXPECT_EQ(db.LoadDb(W(m_dir / "missing.xml"), &err), 0);
    EXPECT_EQ(U(err), "Couldn't open file: " + (m_dir / "missing.xml").string() + " was not found.");
    // An empty file can be opened, so it gets the "no stations" text, which replaces the earlier
    // message in err.
    EXPECT_EQ(Scan(db, "", &err), 0);
    EXPECT_EQ(U(err), "CRadioBrowseDb::LoadDb - got no stations.\n");
}

TEST_F(ScannerTest, AStoredValueLongerThanTheBoundRefusesTheList) {
    CKorvoApp app;
    SetStatusPause(0);
    const std::string refused = "The station list was refused: a value before byte ";
    struct Row {
        const char* what;
        // The longest length still accepted: with 100, a value of 100 characters passes and one of
        // 101 is refused.
        size_t limit;
        std::string stations;
        int count;  // 0: refused
    } rows[] = {
        // the real bound, a name that spans many read blocks; an unclosed URL to the end
        {"name over many blocks", CStationScanner::kMaxValue,
         Station("name=\"" + std::string(CStationScanner::kMaxValue + 1, 'n') + "\" url=\"u\""), 0},
        {"unclosed url", CStationScanner::kMaxValue,
         Station("name=\"A\" url=\"u\"") + "<station name=\"B\" url=\"" + std::string(600 * 1024, 'u'), 0},
        // a lowered bound: within one block, exactly at it, and values that are not stored
        {"url in one block", 100, Station("name=\"A\" url=\"" + std::string(101, 'u') + "\""), 0},
        {"tags at the bound", 100, Station("name=\"A\" url=\"u\" tags=\"" + std::string(100, 't') + "\""), 1},
        {"long favicon", 100, Station("name=\"A\" url=\"u\" favicon=\"" + std::string(300 * 1024, 'f') + "\""), 1},
    };
    for (const Row& r : rows) {
        CRadioBrowseDb db;
        db.m_hNotifyWnd = kDlg;
        db.m_nMaxStationValue = r.limit;
        nettest::PostRecorder rec;
        CString err;
        // A refusal drops the whole list: the "unclosed url" row has a complete station before the
        // bad one and still returns 0.
        EXPECT_EQ(Scan(db, List(r.stations), &err), r.count) << r.what;
        if (r.count) continue;
        const std::string text = U(err);
        // rfind with position 0 tests for a prefix; the byte offset that follows it is left
        // unchecked.
        EXPECT_EQ(text.rfind(refused, 0), 0u) << r.what << ": " << text;
        // The message gives bounds from 1024 up in whole KB and smaller ones in bytes, so 100
        // reads "100 bytes".
        const std::string bound =
            r.limit >= 1024 ? std::to_string(r.limit / 1024) + " KB" : std::to_string(r.limit) + " bytes";
        EXPECT_NE(text.find(" is longer than " + bound + "."), std::string::npos) << text;
        // The text returned in err is also posted, as the one status of the scan.
        EXPECT_EQ(rec.Statuses(), (std::vector<std::string>{text})) << r.what;
    }
    SetStatusPause(250);
}
