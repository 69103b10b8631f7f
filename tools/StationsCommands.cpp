// korvo-tool stations: build, search and update the radio station database without a window.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Program.h"
#include "radio/RadioBrowseDb.h"
#include "tools/ToolCommand.h"

namespace {
// The worker's statuses go to a window that shows them; here that window is standard output.
HWND const kConsoleWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1));

// The post carries no text: the status is fetched from the application object, so without one
// nothing is printed. Posts to other handles are refused.
BOOL ConsolePost(HWND hWnd, UINT msg, WPARAM, LPARAM) {
    if (hWnd != kConsoleWnd) return FALSE;
    if (msg == UM_STATUS_TEXT) {
        CString text;
        if (CKorvoApp* app = GetKorvoApp(); app && app->GetStatusText(text)) {
            // Statuses use Windows line ends. Inner line feeds stay, so "a\r\nb\r\n" prints as two
            // lines, and the trailing ones go because printf adds its own.
            text.Remove(u'\r');
            std::string s = text.ToUtf8();
            while (!s.empty() && s.back() == '\n') s.pop_back();
            std::printf("%s\n", s.c_str());
            std::fflush(stdout);
        }
    }
    return TRUE;
}

// Routes statuses to the console for the lifetime of one command.
class CConsoleStatus {
public:
    // Swaps the post function and sets the status pause to 0. The destructor puts back the saved
    // function but sets the pause to a fixed 250, not to the value found here.
    CConsoleStatus() : m_previous(SetPostMessageImpl(ConsolePost)) { SetStatusPause(0); }
    ~CConsoleStatus() {
        SetPostMessageImpl(m_previous);
        SetStatusPause(250);
    }
    // A copy would restore the post function a second time when destroyed, possibly while another
    // command is using it.
    CConsoleStatus(const CConsoleStatus&) = delete;
    CConsoleStatus& operator=(const CConsoleStatus&) = delete;

private:
    PostMessageFn m_previous;
};

CString Wide(const std::string& s) { return CString::FromUtf8(s); }

// Strips line breaks at the end only; those inside the text stay.
std::string Trimmed(const CString& text) {
    std::string s = text.ToUtf8();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The search dialog's number fields: an integer from 0 to 2000000000.
bool ParseCount(const std::string& text, int& value, std::string& error) {
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) {
        error = "Please enter an integer.";
        return false;
    }
    // The test runs on the long long, so the cast below cannot overflow: 3000000000 is read whole
    // and refused here. On failure value stays as it was.
    if (v < 0 || v > 2000000000) {
        error = "Please enter an integer between 0 and 2000000000.";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// Saves a database into which nothing was loaded, which gives an empty one to start from.
int StationsInit(const std::vector<std::string>& args) {
    if (args.size() != 1) return ToolFail(ToolUsage("stations init"));
    CRadioBrowseDb db;
    CString error;
    if (!db.SaveToFile(Wide(args[0]), &error)) return ToolFail(Trimmed(error));
    return 0;
}

// Loads the station data, builds the indexes and saves. The output is written only when both
// earlier steps succeed, so a failed build does not touch it.
int StationsBuild(const std::vector<std::string>& args) {
    bool check = true;
    std::vector<std::string> files;
    // --no-check may stand anywhere. Anything else counts as a file name, so a mistyped option
    // makes three names and leads to the usage text.
    for (const std::string& a : args) {
        if (a == "--no-check")
            check = false;
        else
            files.push_back(a);
    }
    if (files.size() != 2) return ToolFail(ToolUsage("stations build"));
    CKorvoApp app;  // the reference lists are read from the current folder
    // Declared after app and so destroyed before it, while ConsolePost fetches its text from the
    // application object.
    CConsoleStatus console;
    CRadioBrowseDb db;
    // Without this handle ConsolePost would refuse the database's statuses and the command would
    // run silently.
    db.m_hNotifyWnd = kConsoleWnd;
    CString error;
    db.PostStatus(u"Proccessing Radio Browser station data.\r\nPlease wait.");
    // A result of 0 is the failure case, with the cause in error.
    if (db.LoadDb(Wide(files[0]), &error) == 0) {
        db.PostStatus(u"Building Stations failed.");
        return ToolFail(Trimmed(error));
    }
    if (!db.BuildIndexes(&error, check ? TRUE : FALSE)) return ToolFail(Trimmed(error));
    if (!db.SaveToFile(Wide(files[1]), &error)) return ToolFail(Trimmed(error));
    return 0;
}

// What a search command line asks for; the texts the search dialog shows when nothing is set.
struct SearchOptions {
    std::string dbPath;
    // These texts double as "not set" marks: SetSearchCriteria compares against the same literals,
    // so the two places must change together.
    CString country = u"No Country", state = u"No State", language = u"No Language", words;
    CStringArray tags;
    // 0 means no lower limit, and for maxResults that all results are listed.
    int minVotes = 0, minClicks = 0, maxResults = 0;
    std::string sort;
    bool descending = false;
};

// The options of a search command line; false with the text to show on a wrong one.
bool ParseSearchArgs(const std::vector<std::string>& args, SearchOptions& o, std::string& error) {
    // Set in advance, so each plain "return false" below reports the usage. Only ParseCount
    // replaces it, with its own message about the number.
    error = ToolUsage("stations search");
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read it as an option. The value may start
        // with a dash.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--descending") {
            o.descending = true;
        } else if (a == "--country" || a == "--state" || a == "--language" || a == "--words" || a == "--tag" ||
                   a == "--sort") {
            if (!value(v)) return false;
            if (a == "--country")
                o.country = Wide(v);
            else if (a == "--state")
                o.state = Wide(v);
            else if (a == "--language")
                o.language = Wide(v);
            else if (a == "--words")
                o.words = Wide(v);
            else if (a == "--tag")
                o.tags.Add(Wide(v));
            else if (v == "name" || v == "votes" || v == "clicks")
                o.sort = v;
            else
                return false;
        } else if (a == "--min-votes" || a == "--min-clicks" || a == "--max") {
            if (!value(v)) return false;
            int* target = a == "--min-votes" ? &o.minVotes : a == "--min-clicks" ? &o.minClicks : &o.maxResults;
            if (!ParseCount(v, *target, error)) return false;
        } else if (o.dbPath.empty() && !a.empty() && a[0] != '-') {
            // Taken once: a second plain argument finds dbPath filled and is refused.
            o.dbPath = a;
        } else {
            return false;
        }
    }
    return !o.dbPath.empty();
}

// The criteria as the search dialog sets them: a country or language by its name's code.
void SetSearchCriteria(CRadioBrowseDb& db, const SearchOptions& o) {
    // Starts from no criteria, so that only the options given below count.
    db.ClearSearch();
    if (o.country != u"No Country") {
        // The name must match exactly. An unknown one leaves the criterion off; if it was the only
        // one, StationsSearch stops at its CountCriteria test.
        for (const CCountryCode& c : db.m_countries) {
            if (c.m_strName == o.country) {
                db.m_bSearchBy[CRadioBrowseDb::SEARCH_COUNTRY] = 1;
                // The text slots are fixed: 0 holds the words, 1 the country code, 2 the state and
                // 3 the language code.
                db.m_strSearchText[1] = c.m_strCode;
                break;
            }
        }
    }
    if (o.state != u"No State") {
        // Unlike country and language, the state is passed on as typed, without a lookup.
        db.m_bSearchBy[CRadioBrowseDb::SEARCH_STATE] = 1;
        db.m_strSearchText[2] = o.state;
    }
    if (o.language != u"No Language") {
        for (const CLanguageCode& l : db.m_languages) {
            if (l.m_strName == o.language) {
                db.m_bSearchBy[CRadioBrowseDb::SEARCH_LANGUAGE] = 1;
                db.m_strSearchText[3] = l.m_strCode;
                break;
            }
        }
    }
    if (!o.words.IsEmpty()) {
        db.m_bSearchBy[CRadioBrowseDb::SEARCH_WORDS] = 1;
        db.m_strSearchText[0] = o.words;
    }
    if (!o.tags.IsEmpty()) {
        db.m_bSearchBy[CRadioBrowseDb::SEARCH_TAGS] = 1;
        db.m_searchTags.Copy(o.tags);
    }
    if (o.minClicks != 0) {
        db.m_bSearchBy[CRadioBrowseDb::SEARCH_CLICKS] = 1;
        db.m_nMinClicks = o.minClicks;
    }
    if (o.minVotes != 0) {
        db.m_bSearchBy[CRadioBrowseDb::SEARCH_VOTES] = 1;
        db.m_nMinVotes = o.minVotes;
    }
}

// The dialog's result label, then one line a listed station: name, votes, clicks, address.
void PrintSearchResults(const CRadioBrowseDb& db, int found, int maxResults) {
    // The smaller of limit and result count, with 0 as no limit. For 120 found, a limit of 50
    // lists 50 and a limit of 200 lists 120, which also keeps the index below inside the results.
    int listed = (maxResults != 0 && maxResults < found) ? maxResults : found;
    CString label;
    if (found > 0 && maxResults != 0)
        label.Format(u"Showing %d of %d Stations found", listed, found);
    else if (found > 0)
        label.Format(u"Found %d Stations", found);
    else
        label.Format(u"No results in %d Stations searched", static_cast<int>(db.m_stations.GetSize()));
    std::printf("%s\n", label.ToUtf8().c_str());
    for (int i = 0; i < listed; ++i) {
        const CStation& s = db.m_results[i];
        std::printf("%s\t%d\t%d\t%s\n", s.m_strName.ToUtf8().c_str(), s.m_nVotes, s.m_nClicks,
                    s.m_strUrl.ToUtf8().c_str());
    }
}

int StationsSearch(const std::vector<std::string>& args) {
    SearchOptions o;
    std::string usageError;
    if (!ParseSearchArgs(args, o, usageError)) return ToolFail(usageError);

    CRadioBrowseDb db;
    CString error;
    // An empty database is not an error: the search runs and the label reports no results.
    switch (db.LoadFromFile(Wide(o.dbPath), &error)) {
        case CRadioBrowseDb::loadOk:
        case CRadioBrowseDb::loadEmpty: break;
        case CRadioBrowseDb::loadWrongSchema: return ToolFail("RB data wrong schema.");
        default: return ToolFail(Trimmed(error));
    }
    SetSearchCriteria(db, o);
    if (db.CountCriteria() == 0) return ToolFail("Please set one or more search criteria.");

    int found = db.Search();
    // The first argument is 1 for ascending and 0 for descending; of the three flags after it, one
    // is true. Without --sort the order left by Search stays.
    if (found > 0 && !o.sort.empty())
        db.SortResults(o.descending ? 0 : 1, o.sort == "name", o.sort == "votes", o.sort == "clicks");
    PrintSearchResults(db, found, o.maxResults);
    return 0;
}

// Asks for the server list, picks one at random, builds the database from its station data and
// saves it.
int StationsUpdate(const std::vector<std::string>& args) {
    if (args.size() != 1) return ToolFail(ToolUsage("stations update"));
    CKorvoApp app;
    CConsoleStatus console;
    CString outPath = Wide(args[0]);
    // The downloads go to a scratch file beside the output, not to the program's own.
    CString scratch = outPath + u".download";
    struct RemoveScratch {
        CString path;
        // Runs on each way out, early errors included. If no download took place there is no file,
        // and remove just fails without effect.
        ~RemoveScratch() { std::remove(NativePath(path).c_str()); }
    } cleanup{scratch};

    // Message boxes raised by the downloader end up on standard error.
    MessageBoxHandler previous = SetMessageBoxHandler([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", Trimmed(r.strText).c_str());
        return IDOK;
    });
    struct RestoreBoxes {
        MessageBoxHandler handler;
        // Puts the former handler back on the early returns as well.
        ~RestoreBoxes() { SetMessageBoxHandler(handler); }
    } restore{previous};

    CRadioBrowseDb db;
    CString error;
    CStringArray servers;
    int n = db.GetServers(scratch, &error, &servers);
    // Has to come before the modulo below, which would otherwise divide by zero.
    if (n == 0) return ToolFail(Trimmed(error));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Gives an index from 0 to n - 1; seeding with the time spreads runs over the servers.
    int index = std::rand() % n;
    CString server = servers[index];
    std::printf("Updates are obtained from: %s\n", server.ToUtf8().c_str());

    // Nothing in this command signals it, so the update is not cancelled from here.
    CEvent cancel;
    // kConsoleWnd is passed for both windows so that ConsolePost accepts the progress posts.
    if (!db.BuildRadioBrowserThread(server + u"/xml/stations", scratch, &error, kConsoleWnd, kConsoleWnd, &cancel))
        return ToolFail("Radio Database Update failed.");
    // The output is first touched here, so a failed download leaves an existing database as it
    // was.
    if (!db.SaveToFile(outPath, &error)) return ToolFail(Trimmed(error));
    std::printf("Radio Station Database update successfull.\n");
    return 0;
}

// Hands the subcommand its arguments without its own name, so each one counts from 0.
int Stations(const std::vector<std::string>& args) {
    if (args.empty()) return ToolFail(ToolUsage("stations"));
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "build") return StationsBuild(rest);
    if (args[0] == "search") return StationsSearch(rest);
    if (args[0] == "update") return StationsUpdate(rest);
    if (args[0] == "init") return StationsInit(rest);
    return ToolFail(ToolUsage("stations"));
}
}  // namespace

KORVO_TOOL_COMMAND(stations, "stations", Stations);
