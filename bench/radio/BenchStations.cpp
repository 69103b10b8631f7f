// Station database benchmark: a station list scanned and indexed, checked, written, read and
// searched; pugixml parsing the same file and an indexed query in SQLite are the anchors. The
// list is generated in the service's shape (STATIONS of them, 50,000 by default, every attribute
// the service sends), or a real list the service sent (plain or gzip-compressed XML), such as
// the snapshot in data/. The build and the pugixml parse take turns, five rounds.
//
// usage: bench_radio [STATIONS | LIST.xml[.gz]] [WORK_FOLDER]

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "radio/RadioBrowseDb.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The figure is the highest resident size the process has reached so far, in KiB on Linux. It
// never falls, so where main reads it decides what it covers.
long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A small deterministic generator, so every run measures the same file.
struct Rng {
    // The state must not be zero: shifts and exclusive ors turn zero into zero again, and each
    // draw would then be 0. From any other value these steps never reach zero.
    unsigned long long s = 0x9E3779B97F4A7C15ull;
    unsigned Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Drops the low 11 bits, then the cast keeps the next 32.
        return static_cast<unsigned>(s >> 11);
    }
    // n must not be 0, as it is the divisor; the result runs from 0 to n - 1.
    unsigned Below(unsigned n) { return Next() % n; }
    // Skewed towards small values, as tag and state popularity is.
    unsigned Skewed(unsigned n) {
        // u lies from 0 up to 0.999999, and cubing it pulls the values down: with n = 8000, u =
        // 0.5 gives 0.125 * 8000 = 1000, so half of the draws fall in the lowest eighth of the
        // range.
        double u = (Next() % 1000000) / 1000000.0;
        return static_cast<unsigned>(u * u * u * n) % n;
    }
};

// Keeps what follows the first comma of a line, and skips lines without a comma or with "//"
// anywhere in them. Generate takes remainders by the size of this list, so the file must yield at
// least one code.
std::vector<std::string> CountryCodes() {
    std::vector<std::string> codes;
    std::ifstream in(std::string(KORVO_DATA_DIR) + "/RadioBrowse_CC.txt");
    std::string line;
    while (std::getline(in, line)) {
        size_t comma = line.find(',');
        if (line.find("//") == std::string::npos && comma != std::string::npos) codes.push_back(line.substr(comma + 1));
    }
    return codes;
}

std::string Uuid(Rng& r) {
    // The text is 36 characters (8-4-4-4-12 with four hyphens) and its end mark, so 40 bytes hold
    // it; the last group is printed in two parts, 8 and 4 digits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%08x%04x", r.Next(), r.Next() & 0xFFFF, r.Next() & 0xFFFF,
                  r.Next() & 0xFFFF, r.Next(), r.Next() & 0xFFFF);
    return buf;
}

// Writes the list; the common search (DE, jazz) finds a few hundred stations.
void Generate(const fs::path& path, int nStations) {
    // The seed is fixed, so the same station count and country file give the same list on each run
    // of a build.
    Rng r;
    std::vector<std::string> countries = CountryCodes();
    // Sixteen entries, matching the Below(16) draws. They go into the attributes as they stand, so
    // markup characters must be escaped here already. One literal is split before its last "a",
    // because a hex escape takes in each hex digit that follows it.
    static const char* words[] = {"Radio",
                                  "FM",
                                  "Caf\xC3\xA9",
                                  "M\xC3\xBCnchen",
                                  "Espa\xC3\xB1"
                                  "a",
                                  "\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE",
                                  "Rock &amp; Roll",
                                  "&quot;Live&quot;",
                                  "Jazz",
                                  "Klassik",
                                  "News",
                                  "1",
                                  "24/7",
                                  "\xE2\x99\xAB",
                                  "Hits",
                                  "Lounge"};
    // Names and codes are read with one index, so both arrays must keep the same order and length
    // (ten, as in Below(10)). "bavarian" has an empty code and "english,spanish" has two, so the
    // list covers both cases.
    static const char* langNames[] = {"german",          "english",    "spanish", "french",  "bavarian",
                                      "english,spanish", "portuguese", "italian", "russian", "dutch"};
    static const char* langCodes[] = {"de", "en", "es", "fr", "", "en,es", "pt", "it", "ru", "nl"};
    static const char* common[] = {"jazz", "pop", "rock", "news", "talk", "classical", "dance", "oldies"};
    std::ofstream out(path, std::ios::binary);
    out << "<result>\n";
    std::string line;
    for (int i = 0; i < nStations; ++i) {
        line.clear();
        std::string name;
        // About one name in ten starts with a tab and, further down, one in eight ends with a
        // space, so the list has names with white space at their edges. The station's number in
        // between keeps the names distinct.
        if (r.Below(10) == 0) name += '\t';
        name += words[r.Below(16)];
        name += ' ';
        name += words[r.Below(16)];
        name += ' ';
        name += std::to_string(i);
        if (r.Below(8) == 0) name += ' ';
        // About one station in 30 has no country; of the others a quarter are set to DE, and the
        // rest draw from the whole list.
        std::string cc = r.Below(30) == 0 ? "" : (r.Below(4) == 0 ? "DE" : countries[r.Below(countries.size())]);
        std::string tags;
        // From 0 to 6 tags, each drawn by itself, so a station can carry the same tag twice.
        unsigned nTags = r.Below(7);
        for (unsigned t = 0; t < nTags; ++t) {
            if (t) tags += ",";
            // A third of the tags come from the eight common words, which makes jazz one tag in 24
            // on average; the others are spread over up to 8000 numbered tags, low numbers most
            // often.
            if (r.Below(3) == 0)
                tags += common[r.Below(8)];
            else
                tags += "tag" + std::to_string(r.Skewed(8000));
        }
        // A state lies in one country, as in the real list (about 4,000 pairs).
        std::string state;
        if (r.Below(3) != 0) {
            unsigned st = r.Skewed(4000);
            state = "State " + std::to_string(st);
            // The state's number now decides the country, replacing the one drawn above: State 8
            // is in DE because 8 is divisible by 4, State 5 in the entry at 5 modulo the list's
            // size. A station without a country stays without one.
            if (!cc.empty()) cc = st % 4 == 0 ? "DE" : countries[st % countries.size()];
        }
        unsigned lang = r.Below(10);
        // Below(40) is zero once in 40 draws, and only then does the address end in .m3u.
        std::string url = "https://stream" + std::to_string(i) + ".example.org/live" + (r.Below(40) ? "" : ".m3u");
        line += "<station changeuuid=\"" + Uuid(r) + "\" stationuuid=\"" + Uuid(r) + "\" serveruuid=\"" + Uuid(r) +
                "\" name=\"" + name + "\" url=\"" + url + "\" url_resolved=\"" + url +
                "?x=1\" homepage=\"https://www.example.org/" + std::to_string(i) +
                "/\" favicon=\"https://www.example.org/" + std::to_string(i) + "/logo.png\" tags=\"" + tags +
                "\" country=\"Country " + cc + "\" countrycode=\"" + cc + "\" iso_3166_2=\"\" state=\"" + state +
                "\" language=\"" + langNames[lang] + "\" languagecodes=\"" + langCodes[lang] + "\" votes=\"" +
                std::to_string(r.Skewed(5000)) +
                "\" lastchangetime=\"2025-04-22 21:02:29\" lastchangetime_iso8601=\"2025-04-22T21:02:29Z\" "
                "codec=\"MP3\" bitrate=\"128\" hls=\"0\" lastcheckok=\"1\" lastchecktime=\"2025-04-27 15:17:31\" "
                "lastchecktime_iso8601=\"2025-04-27T15:17:31Z\" lastcheckoktime=\"2025-04-27 15:17:31\" "
                "lastcheckoktime_iso8601=\"2025-04-27T15:17:31Z\" lastlocalchecktime=\"2025-04-27 04:15:44\" "
                "lastlocalchecktime_iso8601=\"2025-04-27T04:15:44Z\" clicktimestamp=\"2025-04-27 19:08:37\" "
                "clicktimestamp_iso8601=\"2025-04-27T19:08:37Z\" clickcount=\"" +
                std::to_string(r.Skewed(3000)) + "\" clicktrend=\"-5\" ssl_error=\"0\" geo_lat=\"52.0796325954\" " +
                "geo_long=\"4.3038940429\" has_extended_info=\"false\"/>\n";
        out << line;
    }
    out << "</result>\n";
}

// A real list, copied (and uncompressed) into the work folder; false when it cannot be read.
bool CopyList(const std::string& from, const fs::path& to) {
    gzFile in = gzopen(from.c_str(), "rb");  // reads plain files as they are
    if (!in) return false;
    std::ofstream out(to, std::ios::binary);
    std::vector<char> buf(1 << 20);
    int n;
    while ((n = gzread(in, buf.data(), static_cast<unsigned>(buf.size()))) > 0) out.write(buf.data(), n);
    // gzread returns 0 at the end of the data and a negative number on an error, so a list that
    // breaks off with a read error is not taken for a complete one.
    bool ok = n == 0 && out.good();
    gzclose(in);
    return ok;
}

// main calls this before each timed search, so it clears the previous conditions first and then
// adds the tag. The SQLite query in main states the same three conditions; change both together.
void SetSearch(CRadioBrowseDb& db) {
    db.ClearSearch();
    db.m_bSearchBy[CRadioBrowseDb::SEARCH_COUNTRY] = 1;
    db.m_strSearchText[1] = u"DE";
    db.m_bSearchBy[CRadioBrowseDb::SEARCH_TAGS] = 1;
    db.m_searchTags.Add(u"jazz");
    db.m_bSearchBy[CRadioBrowseDb::SEARCH_VOTES] = 1;
    // Generated votes are the cube of an even draw times 5000, so 10 is passed when the draw is
    // above about 0.126, which is some 87% of the stations.
    db.m_nMinVotes = 10;
}

// Sorts a copy, so the caller's figures keep their order. v must not be empty; with an even count
// this is the upper of the two middle values, 3 for 1, 2, 3, 4.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

// Makes the list, times five rounds of build against pugixml, reads the last database file back,
// then times the search on it against SQLite holding the same stations. A goal that is missed is
// only printed; the exit code is 1 just for a step that failed.
int main(int argc, char** argv) {
    std::string input = argc > 1 ? argv[1] : "50000";
    // An argument of digits alone is a station count, so a list file with such a name has to be
    // given with its folder.
    const bool generated = input.find_first_not_of("0123456789") == std::string::npos;
    int nStations = generated ? std::atoi(input.c_str()) : 0;
    // The process id keeps runs at the same time out of each other's files.
    fs::path work =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("korvo-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::path xml = work / "stations.xml";
    fs::path dat = work / "RadioBrowse.dat";
    if (generated) {
        Generate(xml, nStations);
    } else if (!CopyList(input, xml)) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        return 1;
    }
    // Measured after unpacking, so the memory goal below (this size plus 64 MiB) refers to the
    // plain XML also when the input was compressed.
    double fileMiB = static_cast<double>(fs::file_size(xml)) / (1024.0 * 1024.0);
    std::printf("build type: %s\n", KORVO_BUILD_TYPE[0] ? KORVO_BUILD_TYPE : "(none: measure an optimised build)");
    std::string what = generated ? std::to_string(nStations) + " generated stations" : input;
    std::printf("list: %s, %.1f MiB\n", what.c_str(), fileMiB);
    // Taken after the list was made, so it shows how much of the later peak was already reached
    // before the build.
    long rssBefore = PeakRssKiB();

    CKorvoApp app;
    app.m_strStartupDir = CString::FromUtf8(KORVO_DATA_DIR);
    // The whole build (scan, index steps, plausibility check, database file) and the pugixml
    // parse of the same file take turns; each round builds a fresh database.
    CRadioBrowseDb db;
    CString err;
    int n = 0;
    constexpr int kRounds = 5;
    std::vector<double> scans, indexes, writes, builds, pugis, ratios;
    long rssOurs = 0;
    for (int run = 0; run < kRounds; ++run) {
        // Emptied before the clock starts, so that clearing the previous round is not counted.
        db.ClearAll();
        auto t0 = Clock::now();
        n = db.LoadDb(CString::FromUtf8(xml.string()), &err);
        auto t1 = Clock::now();
        // Each stage runs only if the one before it succeeded, and err then holds the text of the
        // stage that failed.
        BOOL ok = n > 0 && db.BuildIndexes(&err, TRUE);
        auto t2 = Clock::now();
        ok = ok && db.SaveToFile(CString::FromUtf8(dat.string()), &err);
        auto t3 = Clock::now();
        if (!ok) {
            std::fprintf(stderr, "build failed: %s\n", err.ToUtf8().c_str());
            return 1;
        }
        if (run == 0) rssOurs = PeakRssKiB();  // before pugixml's document adds its own
        scans.push_back(Ms(t0, t1));
        indexes.push_back(Ms(t1, t2));
        writes.push_back(Ms(t2, t3));
        builds.push_back(Ms(t0, t3));
        // Created anew in each round, so every parse starts from an empty document; freeing it
        // falls outside both timings.
        pugi::xml_document doc;
        auto a = Clock::now();
        pugi::xml_parse_result res = doc.load_file(xml.c_str());
        pugis.push_back(Ms(a, Clock::now()));
        if (!res) {
            std::fprintf(stderr, "pugixml: %s\n", res.description());
            return 1;
        }
        // The ratio is taken within a round, where both sides met much the same machine load, and
        // the median is then taken over these ratios.
        ratios.push_back(builds.back() / pugis.back());
    }
    auto t3 = Clock::now();
    CRadioBrowseDb back;
    if (back.LoadFromFile(CString::FromUtf8(dat.string()), &err) != CRadioBrowseDb::loadOk) {
        std::fprintf(stderr, "read failed: %s\n", err.ToUtf8().c_str());
        return 1;
    }
    auto t4 = Clock::now();
    std::vector<double> searches;
    int found = 0;
    for (int i = 0; i < 21; ++i) {
        // Set up outside the timed part, so only Search itself is measured.
        SetSearch(back);
        auto a = Clock::now();
        found = back.Search();
        searches.push_back(Ms(a, Clock::now()));
    }

    double search = Median(searches);
    std::printf("scan           %8.1f ms  (%d stations)\n", Median(scans), n);
    std::printf("index steps    %8.1f ms  (%d countries, %d tags, %d states, %d languages; checked)\n", Median(indexes),
                static_cast<int>(db.m_countries.GetSize()), static_cast<int>(db.m_tags.GetSize()),
                static_cast<int>(db.m_states.GetSize()), static_cast<int>(db.m_languages.GetSize()));
    std::printf("file write     %8.1f ms  (%.1f MiB)\n", Median(writes),
                static_cast<double>(fs::file_size(dat)) / (1024.0 * 1024.0));
    std::printf("whole build    %8.1f ms\n", Median(builds));
    std::printf("file read      %8.1f ms\n", Ms(t3, t4));
    std::printf("search         %8.3f ms  (country DE + tag jazz + min votes 10: %d found)\n", search, found);
    std::printf("peak memory    %8.1f MiB (%.1f MiB before the build; goal below %.1f MiB)\n", rssOurs / 1024.0,
                rssBefore / 1024.0, fileMiB + 64.0);

    // The query anchor on the same stations.
    sqlite3* sq = nullptr;
    sqlite3_open(":memory:", &sq);
    // BEGIN puts all the inserts into one transaction, which the COMMIT below ends; otherwise each
    // insert would be a transaction of its own.
    sqlite3_exec(sq,
                 "CREATE TABLE stations(name TEXT, url TEXT, countrycode TEXT, state TEXT, language TEXT, tags TEXT, "
                 "votes INTEGER, clicks INTEGER); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(sq, "INSERT INTO stations VALUES(?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
    for (const CStation& s : back.m_stations) {
        // The order must follow the first six columns of the table: entry 0 is bound to parameter
        // 1, as SQLite counts from 1, and votes and clicks take 7 and 8.
        const CString* texts[] = {&s.m_strName,  &s.m_strUrl,      &s.m_strCountryCode,
                                  &s.m_strState, &s.m_strLanguage, &s.m_strTags};
        for (int c = 0; c < 6; ++c) {
            std::string u = texts[c]->ToUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because u is gone
            // before the statement is stepped.
            sqlite3_bind_text(ins, c + 1, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        }
        sqlite3_bind_int(ins, 7, s.m_nVotes);
        sqlite3_bind_int(ins, 8, s.m_nClicks);
        sqlite3_step(ins);
        // A statement must be reset before its parameters can be bound again for the next station.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // Set up as its users would: the country code indexed and compared whole (every code in the
    // list has two letters, so that finds what the substring test finds), the tags by LIKE,
    // which ignores ASCII case as the search does.
    sqlite3_exec(sq, "COMMIT; CREATE INDEX stations_cc ON stations(countrycode); ANALYZE;", nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    // Prepared once outside the clock, so the times cover running the query and not compiling it.
    sqlite3_prepare_v2(sq,
                       "SELECT name, url, votes, clicks FROM stations WHERE countrycode = 'DE' AND "
                       "tags LIKE '%jazz%' AND votes >= 10",
                       -1, &q, nullptr);
    std::vector<double> sqlTimes;
    int sqlRows = 0;
    for (int i = 0; i < 21; ++i) {
        auto a = Clock::now();
        // Counted afresh in each pass, so the number compared with found is that of one run.
        sqlRows = 0;
        while (sqlite3_step(q) == SQLITE_ROW) ++sqlRows;
        sqlite3_reset(q);
        sqlTimes.push_back(Ms(a, Clock::now()));
    }
    // The statement goes before the connection, as sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(q);
    sqlite3_close(sq);
    double sql = Median(sqlTimes);

    std::printf("pugixml parse  %8.1f ms\n", Median(pugis));
    std::printf("SQLite query   %8.3f ms  (%d rows)\n", sql, sqlRows);
    // A ratio below 1 means the database was faster: a search of 0.5 ms against a query of 2 ms
    // prints 0.25.
    std::printf(
        "ratios: whole build / pugixml parse = %.2f (median of %d rounds, goal <= 1), search / SQLite query = %.2f "
        "(goal <= 1), search %s 1 ms, memory %s goal\n",
        Median(ratios), kRounds, search / sql, search < 1.0 ? "under" : "OVER",
        rssOurs / 1024.0 < fileMiB + 64 ? "within" : "OVER");
    if (sqlRows != found) std::printf("note: SQLite found %d rows, the database %d\n", sqlRows, found);
    // Only the folder chosen by the program itself is removed; one named on the command line keeps
    // the list and the database file.
    if (argc <= 2) fs::remove_all(work);
    return 0;
}
