// The station database file: exact byte layout, round trip, refused and malformed files, and
// copying between databases.

#include "RadioTestUtil.h"

using namespace radiotest;

namespace {
// Checks the database file against bytes put together by hand, so that an error shared by writer
// and reader cannot hide. Fill makes a database with one entry in each list, and Expected spells
// out the file it must produce; the damaged files are mostly cut or altered from those bytes. A
// file with another schema number leaves the loaded database alone, while a malformed one empties
// it. Failed saves must keep the old file, and CopyFrom must carry over the lists but not the
// search state.
class DbFileTest : public TempDirTest {};

std::string Int(int v) {
    std::string s(4, '\0');
    // Lowest byte first, whatever the byte order of the machine. The cast to unsigned makes the
    // shift well defined for negatives: 80 becomes 50 00 00 00 and -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}
// The archive string in its Unicode form: FF FE FF, length, UTF-16LE.
std::string Str(const std::u16string& t) {
    std::string s = "\xFF\xFE\xFF";
    s += static_cast<char>(t.size());
    for (char16_t c : t) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}

// The state of the station stays unset to cover an empty string between filled ones, and the
// clicks are -1 to cover a negative number. Expected repeats these values by hand, so a change
// here needs the same change there.
void Fill(CRadioBrowseDb& db) {
    CStation s;
    s.m_strName = u"N\u00e9";
    s.m_strUrl = u"u";
    s.m_strCountryCode = u"DE";
    s.m_strLanguage = u"de";
    s.m_strTags = u"t";
    s.m_nVotes = 5;
    s.m_nClicks = -1;
    db.m_stations.Add(s);
    CCountryCode c;
    c.m_strName = u"Germany";
    c.m_strCode = u"DE";
    c.m_nUsed = 1;
    db.m_countries.Add(c);
    CTag t;
    t.m_strTag = u"t";
    t.m_nCount = 80;
    db.m_tags.Add(t);
    CState st;
    st.m_strName = u"Bayern";
    st.m_strCountryCode = u"DE";
    st.m_nCount = 2;
    db.m_states.Add(st);
    CLanguageCode l;
    l.m_strName = u"German";
    l.m_strCode = u"de";
    db.m_languages.Add(l);
}

std::string Expected() {
    // The schema number comes first, then stations, countries, tags, states and languages, each
    // list led by its count. The last Int(0) belongs to the one language entry and is not another
    // count.
    return Int(1) + Int(1) + Str(u"N\u00e9") + Str(u"u") + Str(u"DE") + Str(u"") + Str(u"de") + Str(u"t") + Int(5) +
           Int(-1) + Int(1) + Str(u"Germany") + Str(u"DE") + Int(1) + Int(1) + Str(u"t") + Int(80) + Int(1) +
           Str(u"Bayern") + Str(u"DE") + Int(2) + Int(1) + Str(u"German") + Str(u"de") + Int(0);
}
}  // namespace

TEST_F(DbFileTest, WritesTheExactLayoutAndReadsItBack) {
    CRadioBrowseDb db;
    Fill(db);
    CString err;
    ASSERT_TRUE(db.SaveToFile(W(m_dir / "RadioBrowse.dat"), &err)) << U(err);
    EXPECT_EQ(ReadFile(m_dir / "RadioBrowse.dat"), Expected());
    EXPECT_EQ(fs::directory_iterator(m_dir)->path().filename(), "RadioBrowse.dat");  // no temporary left

    // Loaded into a fresh object, so values left over from Fill cannot pass for values read.
    CRadioBrowseDb back;
    ASSERT_EQ(back.LoadFromFile(W(m_dir / "RadioBrowse.dat"), &err), CRadioBrowseDb::loadOk);
    ASSERT_EQ(back.m_stations.GetSize(), 1);
    const CStation& s = back.m_stations[0];
    EXPECT_EQ(s.m_strName, CString(u"N\u00e9"));
    // Joined in field order, "u", "DE", the empty state, "de" and "t" give "uDEdet"; a swapped or
    // filled field would change the text.
    EXPECT_EQ(U(s.m_strUrl) + U(s.m_strCountryCode) + U(s.m_strState) + U(s.m_strLanguage) + U(s.m_strTags), "uDEdet");
    EXPECT_EQ(s.m_nVotes, 5);
    EXPECT_EQ(s.m_nClicks, -1);
    EXPECT_EQ(U(back.m_countries[0].m_strName), "Germany");
    EXPECT_EQ(back.m_countries[0].m_nUsed, 1);
    EXPECT_EQ(back.m_tags[0].m_nCount, 80);
    EXPECT_EQ(U(back.m_states[0].m_strName), "Bayern");
    EXPECT_EQ(back.m_states[0].m_nCount, 2);
    EXPECT_EQ(U(back.m_languages[0].m_strCode), "de");
    // Written again, the same bytes.
    ASSERT_TRUE(back.SaveToFile(W(m_dir / "again.dat"), &err));
    EXPECT_EQ(ReadFile(m_dir / "again.dat"), Expected());
}

TEST_F(DbFileTest, ReadsTheNarrowStringFormToo) {
    // Here a string is one length byte followed by its characters. The four zero bytes are four
    // empty strings: country code, state, language and tags. Votes 7 and clicks 8 follow, then the
    // zero counts of the four other lists.
    std::string file = Int(1) + Int(1) + std::string("\x01N\x01u") + std::string(4, '\0') + Int(7) + Int(8) + Int(0) +
                       Int(0) + Int(0) + Int(0);
    WriteFile(m_dir / "narrow.dat", file);
    CRadioBrowseDb db;
    CString err;
    ASSERT_EQ(db.LoadFromFile(W(m_dir / "narrow.dat"), &err), CRadioBrowseDb::loadOk) << U(err);
    EXPECT_EQ(U(db.m_stations[0].m_strName), "N");
    EXPECT_EQ(db.m_stations[0].m_nClicks, 8);
}

TEST_F(DbFileTest, EmptyWrongSchemaAndMissingFiles) {
    CRadioBrowseDb db;
    Fill(db);
    CString err;
    WriteFile(m_dir / "empty.dat", "");
    EXPECT_EQ(db.LoadFromFile(W(m_dir / "empty.dat"), &err), CRadioBrowseDb::loadEmpty);
    // Dropping the first four bytes swaps the schema number alone, so nothing else can be the
    // cause of the refusal.
    WriteFile(m_dir / "v2.dat", Int(2) + Expected().substr(4));
    EXPECT_EQ(db.LoadFromFile(W(m_dir / "v2.dat"), &err), CRadioBrowseDb::loadWrongSchema);
    EXPECT_EQ(db.m_stations.GetSize(), 1);  // untouched by a refused file
    EXPECT_EQ(db.LoadFromFile(W(m_dir / "none.dat"), &err), CRadioBrowseDb::loadCannotOpen);
    EXPECT_EQ(U(err), (m_dir / "none.dat").string() + " was not found.");
}

TEST_F(DbFileTest, EveryTruncationIsReportedAndLeavesTheDatabaseEmpty) {
    std::string full = Expected();
    // Starts at 1 because a file of no bytes counts as empty and not as bad, and stops one byte
    // short of the whole file.
    for (size_t n = 1; n < full.size(); ++n) {
        WriteFile(m_dir / "cut.dat", full.substr(0, n));
        CRadioBrowseDb db;
        // Filled beforehand, so the zero sizes below show that the failed load cleared the lists.
        Fill(db);
        CString err;
        ASSERT_EQ(db.LoadFromFile(W(m_dir / "cut.dat"), &err), CRadioBrowseDb::loadBadFile) << n;
        std::string text = U(err);
        EXPECT_TRUE(text.find("past its end") != std::string::npos ||
                    text.find("Unexpected file format") != std::string::npos)
            << n << ": " << text;
        // not the stations read so far without their indexes
        EXPECT_EQ(db.m_stations.GetSize(), 0) << n;
        EXPECT_EQ(db.m_countries.GetSize() + db.m_languages.GetSize() + db.m_tags.GetSize() + db.m_states.GetSize(), 0)
            << n;
    }
}

TEST_F(DbFileTest, ImpossibleCountsAreRefusedBeforeAnythingIsAllocated) {
    // Each row claims more entries than its remaining bytes could hold, or a negative number. The
    // zero counts before the claim lead the reader to the list in question: in the last row they
    // stand for stations, countries, tags and states.
    struct Row {
        std::string bytes;
    } rows[] = {
        {Int(1) + Int(0x7FFFFFFF)},                                      // stations
        {Int(1) + Int(-1)},                                              // negative
        {Int(1) + Int(0) + Int(0x40000000) + std::string(100, 'x')},     // countries
        {Int(1) + Int(0) + Int(0) + Int(0) + Int(0) + Int(2000000000)},  // languages
    };
    for (const Row& r : rows) {
        WriteFile(m_dir / "bad.dat", r.bytes);
        CRadioBrowseDb db;
        CString err;
        EXPECT_EQ(db.LoadFromFile(W(m_dir / "bad.dat"), &err), CRadioBrowseDb::loadBadFile);
        // The exact text shows that the count itself was refused; a read running off the end is
        // reported in other words.
        EXPECT_EQ(U(err), "Unexpected file format in " + (m_dir / "bad.dat").string() + ".");
    }
}

TEST_F(DbFileTest, SaveFailureLeavesTheOldFile) {
    CRadioBrowseDb db;
    Fill(db);
    CString err;
    EXPECT_FALSE(db.SaveToFile(W(m_dir / "no" / "such" / "RadioBrowse.dat"), &err));
    EXPECT_FALSE(err.IsEmpty());
    // A read-only folder: the old file stays as it was.
    WriteFile(m_dir / "ro" / "RadioBrowse.dat", "old");
    // Without write permission on the folder, no file can be created or renamed in it.
    fs::permissions(m_dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not bound by these permissions and the save could succeed, so the check is left out
    // for it.
    if (::geteuid() != 0) {
        EXPECT_FALSE(db.SaveToFile(W(m_dir / "ro" / "RadioBrowse.dat"), &err));
        EXPECT_EQ(ReadFile(m_dir / "ro" / "RadioBrowse.dat"), "old");
    }
    // Write permission has to come back, or the folder's contents could not be deleted afterwards.
    fs::permissions(m_dir / "ro", fs::perms::owner_all);
}

TEST_F(DbFileTest, CopyFromTakesStationsAndIndexesOnly) {
    CRadioBrowseDb work;
    Fill(work);
    // The number only stands in for a handle. This field, the search flag and the result list get
    // values in the source so that the checks below can tell if one is copied.
    work.m_hNotifyWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(5));
    work.m_bSearchBy[0] = 1;
    work.m_results.Add(work.m_stations[0]);
    CRadioBrowseDb live;
    live.m_strSearchText[0] = u"keep";
    live.CopyFrom(work);
    EXPECT_EQ(live.m_stations.GetSize(), 1);
    EXPECT_EQ(live.m_countries.GetSize() + live.m_tags.GetSize() + live.m_states.GetSize() + live.m_languages.GetSize(),
              4);
    EXPECT_EQ(live.m_hNotifyWnd, nullptr);
    EXPECT_EQ(live.m_bSearchBy[0], 0);
    EXPECT_TRUE(live.m_results.IsEmpty());
    EXPECT_EQ(U(live.m_strSearchText[0]), "keep");
    // Emptying the source shows that the copy has its own stations and does not share the array.
    work.ClearAll();
    EXPECT_TRUE(work.m_stations.IsEmpty() && work.m_countries.IsEmpty() && work.m_tags.IsEmpty() &&
                work.m_states.IsEmpty() && work.m_languages.IsEmpty());
    EXPECT_EQ(live.m_stations.GetSize(), 1);
}
