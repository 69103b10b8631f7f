/*
 * Builds one help table per program and renders it as --help text, as a roff manual page or as a
 * bash completion script. KorvoHelp and KorvoToolHelp hand out the finished tables, both started
 * by BaseHelp with the parts the programs share. HelpText, ManPage and BashCompletion only read
 * the table passed in and return a string, so they keep no state and can be called in any order.
 * The tables hold plain text: Wrap breaks the lines for the terminal, Roff escapes for the manual
 * page. A new command or option therefore needs a table entry and no change in the renderers.
 */
#include "app/ProgramHelp.h"

#include <set>
#include <sstream>

#include "KorvoVersion.h"

namespace {

// What both programs read: the settings file, the data folders and the environment.
std::vector<HelpSection> SharedSections(bool bWindowed) {
    std::vector<HelpSection> s;
    // The explicit std::string is needed because both branches of the choice are character
    // pointers, which + cannot join. The defaults below are typed out as text and not taken from
    // the code that applies them, so a default changed there has to be changed here by hand too.
    s.push_back(
        {"SETTINGS",
         std::string(bWindowed ? "korvo.conf in the program folder (the folder Korvo starts in: share/korvo when "
                                 "installed, the build folder otherwise)"
                               : "korvo.conf in the current folder") +
             " holds key=value lines for the things users and tests may point elsewhere. Absent keys take their "
             "built-in defaults.",
         {
             {"rb_entry_url",
              "Radio Browser entry host; the server list is this + /json/servers. Default "
              "https://all.api.radio-browser.info."},
             {"rb_api_domain",
              "Common domain suffix of the Radio Browser mirror host names. Default "
              "api.radio-browser.info."},
             {"download_server",
              "The project's download server (/korvo/SourceCode/version.dat for Check For "
              "Updates). Default https://korvo.example.org."},
             {"web_address",
              "The project's web address, shown when a newer version exists. Default "
              "https://korvo.example.org/."},
             {"video_sink",
              "The video renderer, a GStreamer description after \"queue ! videoscale ! "
              "videoconvert\"; an element named fit gets the video rectangle's size. Default "
              "\"xvimagesink handle-events=false\" where the X server has Xv, else \"korvoscale ! "
              "capsfilter name=fit ! ximagesink handle-events=false\" (korvoscale is Korvo's own scaler)."},
             {"audio_sink",
              "The audio renderer, after \"queue ! audioconvert ! scaletempo ! audioconvert ! audioresample ! "
              "volume\". Default "
              "autoaudiosink."},
             {"probe_timeout", "Seconds opening a file or stream may take before it fails (1 to 600). Default 10."},
             {"now_playing_notify",
              "0 turns off the desktop notification that shows a station's new song title "
              "while the window is in the background. Default 1."},
             {"ca_bundle",
              "A CA file to verify HTTPS against instead of Curl_Local/bin/cacert.pem beside the "
              "program; HTTPS always verifies the peer. Default empty."},
             {"net_connect_timeout", "Seconds a connection may take before a download fails. Default 15."},
             {"net_low_speed_time", "Seconds under 1 byte/s after which a download fails. Default 30."},
             {"net_max_redirects", "Redirects a download follows at most. Default 10."},
             {"station_list_max_bytes",
              "The largest station list the update downloads. Default 536870912 "
              "(512 MiB)."},
             {"keep_volume",
              "0 starts every item at 50 % volume; by default an item starts at the volume last set, "
              "kept in player.conf between runs. Default 1."},
             {"record_folder",
              "The folder stream recordings go into instead of the music folder (XDG_MUSIC_DIR "
              "of the user-dirs file, else ~/Music). Default empty."},
         }});
    // The empty second field means no introduction, and ManPage then goes straight from the title
    // to the items. These names do not begin with a minus, so RoffItems leaves the hyphen in
    // "NAME.tmp-XXXXXX" a plain hyphen.
    s.push_back({"FILES",
                 "",
                 {
                     {"$XDG_DATA_HOME/Korvo (default ~/.local/share/Korvo)",
                      "The user's library: KorvoContents.dat (the Contents), KorvoUser.dat (settings), "
                      "RadioBrowse.dat (the station database) and results.txt (the download scratch file). "
                      "Missing files are copied once from the program folder; when the folder cannot be used, "
                      "the program says so and works in the program folder."},
                     {"$XDG_CONFIG_HOME/Korvo/window.conf (default ~/.config/Korvo)",
                      "The window's size, position, splitter width and status bar."},
                     {"share/korvo (of the installation prefix)",
                      "The default files a new user starts with, TopicAlias.txt, the country and language lists "
                      "RadioBrowse_CC.txt and RadioBrowse_LC.txt, the dialog templates and the help pages."},
                     {"lib/korvo (of the installation prefix)", "The filter modules the player loads."},
                     {"NAME.tmp-XXXXXX, NAME.unreadable-YYYYMMDD-HHMMSS",
                      "Every file is written beside itself under a temporary name and renamed when complete; a "
                      "data file that cannot be read is kept under the second name before anything writes over "
                      "it."},
                 }});
    s.push_back({"ENVIRONMENT",
                 "",
                 {
                     {"KORVO_DEBUG", "1 writes a debug log (downloads, playback errors) to standard error."},
                     {"XDG_DATA_HOME", "Where the user's library folder Korvo is (default ~/.local/share)."},
                     {"XDG_CONFIG_HOME", "Where the window's placement is kept (default ~/.config)."},
                     {"XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS",
                      "The session bus; without one the program starts on its own, without media keys and "
                      "without the hand-over to a running program."},
                     {"XDG_MUSIC_DIR (of $XDG_CONFIG_HOME/user-dirs.dirs)", "Where recordings go."},
                 }});
    return s;
}

// What both programs have: --version and --help, the shared sections, the other's page.
ProgramHelp BaseHelp(const std::string& name, const std::string& summary, const std::string& synopsis, bool bWindowed) {
    ProgramHelp h;
    h.name = name;
    h.summary = summary;
    // These lines leave out the program name, since HelpText and ManPage put it before each of
    // them. "--version" and "--help" stand here for the usage lines and again in the options
    // below, from which the completion takes them.
    h.synopsis = {synopsis, "--version", "--help"};
    h.options = {
        {"--version", "Prints the version and ends."},
        {"--help", "Prints this help and ends."},
    };
    h.sections = SharedSections(bWindowed);
    // Each page points to the other one. The "(1)" has to be there, because ManPage splits the
    // reference at the parenthesis.
    h.seeAlso = {bWindowed ? "korvo-tool(1)" : "korvo(1)"};
    return h;
}

ProgramHelp MakeKorvoHelp() {
    ProgramHelp h = BaseHelp("korvo", "media player with a library of its own and an internet radio directory",
                             "[FILE-OR-URL]", true);
    // The "\n\n" pairs part this into three paragraphs. Wrap prints an empty line between them and
    // RoffParagraphs a .PP; the breaks between the source lines mean nothing, as the literals join
    // into one string.
    h.description =
        "Korvo keeps media in a tree of topics: local files, network streams, DVD folders and audio CD tracks, "
        "and searches an internet radio directory that works offline from its own station database.\n\n"
        "Given a file, a file:// URI or a network URL (http, https, rtsp, rtspt), Korvo plays it; a "
        "VIDEO_TS folder or a file in it plays the DVD. This is what the desktop's \"Open With\" passes.\n\n"
        "One Korvo runs per user: a second start hands its file or URL to the running program over the session "
        "bus, which raises its window and plays it; without an argument it only raises the window. The second "
        "start then ends. Without a session bus every start opens a window of its own.";
    return h;
}

ProgramHelp MakeToolHelp() {
    // The false selects the current folder for korvo.conf and the reference to korvo(1).
    ProgramHelp h = BaseHelp("korvo-tool", "the Korvo library, radio directory and player from the command line",
                             "COMMAND [OPTION]... ARGUMENT...", false);
    h.description =
        "korvo-tool runs the library's file commands, the radio directory and the player without a window and "
        "prints the program's own messages: on success to standard output with exit status 0, on failure to "
        "standard error with status 1. Topic aliases are read from TopicAlias.txt in the current folder, the "
        "settings from korvo.conf there.";
    // Each entry gives name, synopsis, text and options, in that order. A space in a name makes a
    // group: "stations build" is offered by the completion as "stations", then "build". An
    // option's name starts with the bare option and puts its value after a space, as in "--seconds
    // N", because the completion cuts at the first space. The help and the manual page keep the
    // order of this table.
    h.commands = {
        {"tree",
         "FILE.dat",
         "Prints the Contents depth-first, tab-separated: per topic \"topic PATH TYPE INDEXES\" (the path joined "
         "with \\, the step indexes joined with \",\"), then per item of that topic \"item TYPE-CODE "
         "FAVOURITE(0/1) NAME URL TOPIC-NAMES\".",
         {}},
        {"export",
         "(--dat|--mrf|--m3u) [--unicode] [--aliases] [--exclude-disc] IN.dat OUT",
         "Writes IN's Contents as a Contents file, as Media Record Format text or as an M3U playlist (which never "
         "holds local files).",
         {
             {"--dat", "A Contents file."},
             {"--mrf", "Media Record Format text."},
             {"--m3u", "An M3U playlist."},
             {"--unicode", "Text in UTF-16."},
             {"--aliases", "Writes the topic aliases."},
             {"--exclude-disc", "Leaves out files on local disks."},
         }},
        {"import",
         "(--dat|--mrf|--pls|--m3u) [--topic NAME] SOURCE IN.dat OUT.dat",
         "Loads IN.dat (a missing one is an empty Contents), imports SOURCE and writes the result to OUT.dat. "
         "Without --topic, a Contents or Media Record Format source replaces the whole Contents; with it, the "
         "items are placed under that root topic. Playlists (a file, or an http(s) URL) always go under a topic, "
         "\"Imported Media\" unless --topic names one.",
         {
             {"--dat", "SOURCE is a Contents file."},
             {"--mrf", "SOURCE is Media Record Format text."},
             {"--pls", "SOURCE is a PLS playlist."},
             {"--m3u", "SOURCE is an M3U playlist."},
             {"--topic NAME", "The root topic the items go under."},
         }},
        {"init-user", "OUT.dat", "Writes a settings file with the program's defaults.", {}},
        {"stations build",
         "[--no-check] STATIONS.xml OUT.dat",
         "Scans a station list in the Radio Browser service's XML form, builds the indexes with the reference "
         "lists RadioBrowse_CC.txt and RadioBrowse_LC.txt of the current folder, checks the result for "
         "plausibility and writes OUT.dat only on success.",
         {{"--no-check", "Leaves out the plausibility check."}}},
        {"stations search",
         "DB.dat [--country NAME] [--state TEXT] [--language NAME] [--words TEXT] [--tag TAG]... [--min-votes N] "
         "[--min-clicks N] [--max N] [--sort name|votes|clicks] [--descending]",
         "Applies the search dialog's criteria to a station database and prints the result label, then one line "
         "per station: \"NAME VOTES CLICKS URL\".",
         {
             {"--country NAME", "Stations of this country."},
             {"--state TEXT", "Stations whose state holds this text."},
             {"--language NAME", "Stations in this language."},
             {"--words TEXT", "Stations whose names hold these words."},
             {"--tag TAG", "Stations with this tag; repeated, all of them."},
             {"--min-votes N", "At least N votes."},
             {"--min-clicks N", "At least N clicks."},
             {"--max N", "At most N stations."},
             {"--sort name|votes|clicks", "The order of the result."},
             {"--descending", "The order reversed."},
         }},
        {"stations update",
         "OUT.dat",
         "Does the whole update from the configured service (server discovery, download, build, check, save): "
         "run it from a timer to keep the station list fresh.",
         {}},
        {"stations init", "OUT.dat", "Writes an empty station database.", {}},
        {"streams check",
         "IN.dat",
         "Tries every stream item of the Contents (at most 4 at once, within the download timeouts, reading only "
         "the first bytes; a playlist's first entry is resolved) and prints one line per item: \"STATE URL "
         "CAUSE\", the state alive, dead (the cause: refused, HTTP CODE, timed out, not audio ...) or moved (a "
         "permanent redirect to a working stream; the new address in place of the cause). The outcomes are kept in "
         "streams.json of the user data folder.",
         {}},
        {"streams heal",
         "IN.dat DB.dat OUT.dat",
         "Checks IN's stream items as \"streams check\" does and gives each dead or moved one the address of the "
         "station of the same name in the station database DB.dat, preferring one that worked at the directory's "
         "last check; a moved item without such a station gets its new address. Prints \"OLD -> NEW\" per "
         "change and writes OUT.dat at the end.",
         {}},
        {"check-update", "", "Asks the download server whether a newer Korvo exists.", {}},
        {"play",
         "[--seconds N] [--seek PERMILLE] [--track N] [--speed X] [--audio-track N] [--record FILE] "
         "FILE-OR-URL|DVD-FOLDER|TRACK.cda|CD-IMAGE|CUE-SHEET",
         "Plays through the program's own player, with the sinks of korvo.conf in the current folder. Prints "
         "\"video=0|1 audio=0|1 duration=SECONDS\", then \"progress=PERMILLE seconds=S\" every second, "
         "\"now-playing=TITLE\" each time a stream's title changes, and \"complete\" at the end of the media. "
         "A cue sheet without --track plays its tracks one after another, each after a line "
         "\"track=TrackNN.cda title=TITLE\".",
         {
             {"--seconds N", "Stops after N seconds."},
             {"--seek PERMILLE", "Starts at this part of the length, in thousandths."},
             {"--track N", "The track of an audio CD or cue sheet to play."},
             {"--audio-track N",
              "Plays the file's Nth sound stream (from 1) of several, as the video pane's Audio menu chooses it; "
              "prints \"audio-track=N Track N: LANGUAGE, CODEC\"."},
             {"--speed X",
              "Plays at X times the normal speed (0.5 to 2), the sound keeping its pitch; prints \"speed=X\". "
              "A live stream or a DVD keeps its speed and fails."},
             {"--record FILE",
              "Saves a network stream (MP3 or AAC) into FILE while it plays: the bytes as received, without the "
              "ICY metadata, from the first whole frame on. Prints \"recording=FILE type=mp3|aac\", then "
              "\"recorded=FILE bytes=N\", or \"recording-failed=REASON\" (playback goes on, the exit status is "
              "1). An existing file is never replaced."},
         }},
    };
    return h;
}

// ---- plain text

void Wrap(std::ostringstream& out, const std::string& text, size_t indent, size_t width = 79) {
    std::string para;
    bool first = true;
    // paragraphs are separated by "\n\n"
    size_t pos = 0;
    // The end is marked by text.size() + 1 and not by text.size(), since the condition lets pos
    // equal the size. With <= and a plain size the last paragraph would be followed by endless
    // empty passes.
    while (pos <= text.size()) {
        size_t end = text.find("\n\n", pos);
        para = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 2;
        if (!first) out << '\n';
        first = false;
        // Reading word by word drops the original spacing: a single newline or several blanks in
        // the text come out as one space.
        std::istringstream words(para);
        std::string word;
        size_t column = 0;
        while (words >> word) {
            // The 1 is the space before the word. With column at 74, a word of four letters ends
            // at 79 and still fits, while one of five would reach 80 and starts a new line. A
            // column of 0 means that nothing stands on the line yet, so the first word is placed
            // without this test.
            if (column > 0 && column + 1 + word.size() > width) {
                out << '\n';
                column = 0;
            }
            if (column == 0) {
                out << std::string(indent, ' ') << word;
                column = indent + word.size();
            } else {
                out << ' ' << word;
                column += 1 + word.size();
            }
        }
        if (column > 0) out << '\n';
    }
}

// ---- roff

std::string Roff(const std::string& text, bool bOptionLike = false) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A bare backslash would start a roff escape and swallow what follows. The "tree"
            // command's text has one, where it tells how the path is joined.
            out += "\\e";
        } else if (c == '-' && (bOptionLike || i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' ||
                                text[i - 1] == '(' || text[i - 1] == '|' || text[i - 1] == '[')) {
            out += "\\-";  // an option's minus, not a hyphen
        } else {
            out += c;
        }
        // a line must not start with a control character
        if (c == '\n' && i + 1 < text.size() && (text[i + 1] == '.' || text[i + 1] == '\'')) out += "\\&";
    }
    // The same guard for the very first character, which no newline precedes. It comes after the
    // loop because callers often put the result at the start of an output line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// Splits at the same "\n\n" as Wrap but leaves the filling of lines to roff. The .PP goes only
// between paragraphs, since the heading before the first one already starts a paragraph. An empty
// text writes nothing.
void RoffParagraphs(std::ostringstream& out, const std::string& text) {
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find("\n\n", pos);
        const std::string para = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 2;
        if (!first) out << ".PP\n";
        first = false;
        out << Roff(para) << '\n';
    }
}

void RoffItems(std::ostringstream& out, const std::vector<HelpItem>& items) {
    for (const HelpItem& i : items) {
        // .TP takes the next line as the tag and the line after it as the indented text, so these
        // three lines must stay together. rfind with position 0 tests just the start of the name:
        // "--seek PERMILLE" gets option minuses, "rb_entry_url" does not.
        out << ".TP\n.B " << Roff(i.name, i.name.rfind("-", 0) == 0) << '\n';
        // The text goes out as one piece without RoffParagraphs, so an item's text should be a
        // single paragraph.
        out << Roff(i.text) << '\n';
    }
}

// Changes ASCII letters only and so does not depend on the locale; digits and the minus of
// "korvo-tool" pass unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

const ProgramHelp& KorvoHelp() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference. The language makes this first build happen once, even when several threads call.
    static const ProgramHelp h = MakeKorvoHelp();
    return h;
}

const ProgramHelp& KorvoToolHelp() {
    static const ProgramHelp h = MakeToolHelp();
    return h;
}

std::string VersionLine(const std::string& program) {
    std::ostringstream out;
    // The four numbers come from macros in KorvoVersion.h. ManPage uses this line for its header
    // too, so the page and --version cannot differ.
    out << program << ' ' << KORVO_VERSION_MAJOR << '.' << KORVO_VERSION_MINOR << '.' << KORVO_VERSION_PATCH << '.'
        << KORVO_VERSION_TWEAK;
    return out.str();
}

std::string HelpText(const ProgramHelp& help) {
    std::ostringstream out;
    // The blanks are as wide as "usage: ", seven characters, so the program names stand under each
    // other. The commands that follow use the same indent and count on at least one synopsis line
    // having printed "usage:".
    for (size_t i = 0; i < help.synopsis.size(); ++i)
        out << (i == 0 ? "usage: " : "       ") << help.name << ' ' << help.synopsis[i] << '\n';
    for (const HelpCommand& c : help.commands) {
        out << "       " << help.name << ' ' << c.name;
        if (!c.synopsis.empty()) out << ' ' << c.synopsis;
        out << '\n';
    }
    out << '\n';
    Wrap(out, help.description, 0);
    if (!help.options.empty()) out << "\nOptions:\n";
    for (const HelpItem& o : help.options) {
        out << "  " << o.name << '\n';
        Wrap(out, o.text, 6);
    }
    if (!help.commands.empty()) out << "\nCommands:\n";
    // Commands appear a second time, now with their texts. Names stand at 2 columns with the text
    // at 6, a command's options at 4 with theirs at 8, so the nesting can be seen.
    for (const HelpCommand& c : help.commands) {
        out << "  " << c.name << (c.synopsis.empty() ? "" : " ") << c.synopsis << '\n';
        Wrap(out, c.text, 6);
        for (const HelpItem& o : c.options) {
            out << "    " << o.name << '\n';
            Wrap(out, o.text, 8);
        }
    }
    // The sections are not printed here, so this line sends the reader to the manual page for
    // them.
    out << "\nSee " << help.name << "(1) for the settings, the files and the environment.\n";
    return out.str();
}

std::string ManPage(const ProgramHelp& help, const std::string& date) {
    std::ostringstream out;
    const std::string version = VersionLine("Korvo");
    // The quotes keep each header field one argument; without them the space in the version line
    // would shift the fields after it. The date is passed on as given, so it must not hold a
    // double quote.
    out << ".TH " << Roff(Upper(help.name), true) << " 1 \"" << date << "\" \"" << version << "\" \"User Commands\"\n";
    // no hyphenation, ragged right: names, options and URLs stay whole
    out << ".nh\n.ad l\n";
    // "name \- summary" on one line is the form from which whatis and apropos build their index,
    // so it should not be broken up.
    out << ".SH NAME\n" << Roff(help.name, true) << " \\- " << Roff(help.summary) << '\n';
    out << ".SH SYNOPSIS\n";
    bool first = true;
    for (const std::string& s : help.synopsis) {
        if (!first) out << ".br\n";
        first = false;
        // The name is a .B line and the arguments follow as a plain line. Roff fills both into one
        // output line, bold then roman; the .br before each later entry keeps them from running
        // together.
        out << ".B " << Roff(help.name, true) << '\n' << Roff(s, true) << '\n';
    }
    for (const HelpCommand& c : help.commands) {
        // The .br needs no first-entry test here, because the synopsis lines above have been
        // written already.
        out << ".br\n.B " << Roff(help.name, true) << ' ' << Roff(c.name, true) << '\n';
        if (!c.synopsis.empty()) out << Roff(c.synopsis, true) << '\n';
    }
    out << ".SH DESCRIPTION\n";
    RoffParagraphs(out, help.description);
    if (!help.options.empty()) {
        out << ".SH OPTIONS\n";
        RoffItems(out, help.options);
    }
    if (!help.commands.empty()) {
        out << ".SH COMMANDS\n";
        for (const HelpCommand& c : help.commands) {
            // A subheading per command, then its text, then its options as tagged items. The
            // subheading must be one line, as .SS takes its title from there.
            out << ".SS " << Roff(c.name, true);
            if (!c.synopsis.empty()) out << ' ' << Roff(c.synopsis, true);
            out << '\n';
            RoffParagraphs(out, c.text);
            RoffItems(out, c.options);
        }
    }
    for (const HelpSection& s : help.sections) {
        out << ".SH " << Roff(s.title) << '\n';
        if (!s.text.empty()) RoffParagraphs(out, s.text);
        RoffItems(out, s.items);
    }
    if (!help.seeAlso.empty()) {
        out << ".SH SEE ALSO\n";
        for (size_t i = 0; i < help.seeAlso.size(); ++i) {
            const std::string& ref = help.seeAlso[i];
            // "korvo-tool(1)" splits at 10 into "korvo-tool" and "(1)". .BR sets its arguments in
            // turn bold and roman and joins them without a space. A reference without '(' would
            // make the second substr throw.
            const size_t paren = ref.find('(');
            out << ".BR " << Roff(ref.substr(0, paren), true) << ' ' << ref.substr(paren)
                << (i + 1 < help.seeAlso.size() ? " ," : "") << '\n';
        }
    }
    return out.str();
}

// Collects the words first, then writes the script around them. The table is read when the script
// is made, not when it runs, so a changed table needs the script made anew. In the script, an
// empty words variable means that file names are offered.
std::string BashCompletion(const ProgramHelp& help) {
    // Words: the commands (first word), a group's second words, each command's options.
    std::set<std::string> top;
    for (const HelpItem& o : help.options) top.insert(o.name.substr(0, o.name.find(' ')));
    std::ostringstream cases;
    std::ostringstream groups;
    std::set<std::string> groupNames;
    for (const HelpCommand& c : help.commands) {
        const size_t space = c.name.find(' ');
        // Without a space, find gives npos and substr returns the whole name, so "tree" goes into
        // top but not into groupNames.
        const std::string first = c.name.substr(0, space);
        top.insert(first);
        if (space != std::string::npos) groupNames.insert(first);
    }
    for (const std::string& g : groupNames) {
        groups << "        " << g << ") words=\"";
        bool firstWord = true;
        for (const HelpCommand& c : help.commands)
            if (c.name.rfind(g + " ", 0) == 0) {
                groups << (firstWord ? "" : " ") << c.name.substr(g.size() + 1);
                firstWord = false;
            }
        groups << "\" ;;\n";
    }
    for (const HelpCommand& c : help.commands) {
        // A space would break the case label in bash, so "stations build" becomes
        // "stations:build". The script joins its words with the same colon further down, and the
        // two must agree.
        std::string key = c.name;
        for (char& ch : key)
            if (ch == ' ') ch = ':';
        cases << "            " << key << ") words=\"";
        bool firstWord = true;
        for (const HelpItem& o : c.options) {
            // Keeps the option and drops its value: "--sort name|votes|clicks" gives "--sort". A
            // command without options gets an empty list, which leads to file names.
            cases << (firstWord ? "" : " ") << o.name.substr(0, o.name.find(' '));
            firstWord = false;
        }
        cases << "\" ;;\n";
    }
    // "korvo-tool" gives the function _korvo_tool, while the complete line at the end still uses
    // the real program name.
    std::string fn = "_" + help.name;
    for (char& ch : fn)
        if (ch == '-') ch = '_';
    std::ostringstream out;
    out << "# bash completion for " << help.name << " (made from its --help table)\n";
    out << fn << "() {\n";
    out << "    local cur=${COMP_WORDS[COMP_CWORD]} words=\"\" command=\"\"\n";
    // COMP_WORDS[0] is the program, so 1 is the command and 2 the second word of a group.
    out << "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n";
    out << "        words=\"";
    bool firstWord = true;
    for (const std::string& w : top) {
        out << (firstWord ? "" : " ") << w;
        firstWord = false;
    }
    out << "\"\n";
    // The group list has a space on both sides, and so has the word looked for: "stations" is
    // found in " stations streams ", but a half-typed "station" is not.
    out << "    elif [ \"$COMP_CWORD\" -eq 2 ] && [[ \" ";
    firstWord = true;
    for (const std::string& g : groupNames) {
        out << (firstWord ? "" : " ") << g;
        firstWord = false;
    }
    out << " \" == *\" ${COMP_WORDS[1]} \"* ]]; then\n";
    out << "        case ${COMP_WORDS[1]} in\n" << groups.str() << "        esac\n";
    out << "    else\n";
    out << "        command=${COMP_WORDS[1]}\n";
    out << "        if [[ \" ";
    firstWord = true;
    for (const std::string& g : groupNames) {
        out << (firstWord ? "" : " ") << g;
        firstWord = false;
    }
    // Reached for a group only from the third word on, when the second is known: "stations" and
    // "search" become "stations:search", the label written above.
    out << " \" == *\" $command \"* ]]; then command=$command:${COMP_WORDS[2]}; fi\n";
    // Options are offered once the word starts with a minus. Until then words stays empty and the
    // argument is completed as a file name, which suits the many .dat arguments.
    out << "        if [[ $cur == -* ]]; then\n";
    out << "            case $command in\n" << cases.str() << "            esac\n";
    out << "        fi\n";
    out << "    fi\n";
    out << "    if [ -n \"$words\" ]; then\n";
    // The "--" ends compgen's own options; without it a typed "--se" would be taken for one of
    // them.
    out << "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n";
    out << "    else\n";
    out << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    out << "    fi\n";
    out << "}\n";
    // With -o filenames readline treats the results as paths, adding a slash to folders and
    // quoting blanks.
    out << "complete -o filenames -F " << fn << ' ' << help.name << '\n';
    return out.str();
}
