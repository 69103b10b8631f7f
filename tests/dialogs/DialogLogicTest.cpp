// The dialogs' rules without windows: the linked boxes of Export and Import, each OK check
// with its message, the type names, the About text and the search labels.

#include <gtest/gtest.h>

#include "radio/RadioBrowseDb.h"
#include "ui/dialogs/DialogLogic.h"

using namespace dlglogic;

namespace {
// The first value is the tick, the second whether the box can be clicked, so Off(false) is a
// cleared box that is greyed out.
CheckState On(bool enabled = true) { return {true, enabled}; }
CheckState Off(bool enabled = true) { return {false, enabled}; }

// Every box ticked and enabled, so each rule must clear or disable what it names.
ExportChecks AllExport() {
    ExportChecks c;
    c.dat = c.mrf = c.m3u = c.exclude = c.aliases = c.unicode = On();
    return c;
}
}  // namespace

TEST(ExportChecksTest, EachFormatBoxSetsTheOthersAsTabled) {
    struct Row {
        ExportBox box;
        ExportChecks expected;
    } rows[] = {
        {exportDat, {On(), Off(), Off(), Off(false), Off(false), Off(false)}},
        {exportMrf, {Off(), On(), Off(), Off(), Off(), Off()}},
        {exportM3u, {Off(), Off(), On(), On(false), Off(false), Off()}},
    };
    // The rows differ in what they do to the three options. DAT clears and disables them all, MRF
    // clears them but leaves them enabled, and M3U ticks exclude and locks it, clears and locks
    // aliases, and clears unicode but leaves it enabled.
    for (const Row& row : rows) {
        ExportChecks c = AllExport();
        c.exclude.bEnabled = c.aliases.bEnabled = c.unicode.bEnabled = false;  // re-enabling is part of the rule
        ExportFormatClicked(c, row.box);
        EXPECT_EQ(c, row.expected) << "box " << row.box;
    }
}

TEST(ExportChecksTest, ClearingAFormatChangesNothingElse) {
    for (ExportBox box : {exportDat, exportMrf, exportM3u}) {
        ExportChecks c = AllExport();
        // ExportBox values index this array, so it must keep the order dat, mrf, m3u.
        CheckState* boxes[] = {&c.dat, &c.mrf, &c.m3u};
        // The rule is called after the click, so the box already has its new state. Here all the
        // other boxes stay ticked, which shows that a cleared format returns without touching
        // them.
        boxes[box]->bChecked = false;
        const ExportChecks before = c;
        ExportFormatClicked(c, box);
        EXPECT_EQ(c, before);
    }
}

TEST(ExportChecksTest, OkChecksInOrderWithTheirMessages) {
    ExportChecks none;
    ExportChecks mrf;
    mrf.mrf = On();
    EXPECT_EQ(ValidateExport(none, u"/x").ToUtf8(), "Please check a export type.");
    // With both the type and the path missing, the type's message wins, so only one message is
    // shown at a time.
    EXPECT_EQ(ValidateExport(none, u"").ToUtf8(), "Please check a export type.");
    EXPECT_EQ(ValidateExport(mrf, u"").ToUtf8(), "Please enter a file path.");
    for (const char* bad : {"a*", "a?", "a\"", "a<", "a>", "a|"})
        EXPECT_EQ(ValidateExport(mrf, CString(bad)).ToUtf8(), "File path contains invalid characters.") << bad;
    // Colon, backslash and slash are not among the refused characters, so full paths of either
    // style pass.
    EXPECT_TRUE(ValidateExport(mrf, u"C:\\music\\list.txt").IsEmpty());
    EXPECT_TRUE(ValidateExport(mrf, u"/home/me/list.txt").IsEmpty());  // the folder separator
}

TEST(ExportChecksTest, BrowseFilterFollowsTheFormat) {
    CString ext, filter;
    ExportChecks c;
    // With no format ticked the filter falls back to the text file of the Media Record Format.
    ExportBrowseFilter(c, ext, filter);
    EXPECT_EQ(ext.ToUtf8(), "txt");
    // The filter is a list of label and pattern pairs separated by bars, with a double bar at the
    // end.
    EXPECT_EQ(filter.ToUtf8(), "Media Record Format text file - (*.txt)|*.txt|All Files (*.*)|*.*||");
    c.dat = On();
    ExportBrowseFilter(c, ext, filter);
    EXPECT_EQ(filter.ToUtf8(), "Korvo Contents File - binary (*.dat)|*.dat|All Files (*.*)|*.*||");
    c.dat = Off();
    c.m3u = On();
    ExportBrowseFilter(c, ext, filter);
    EXPECT_EQ(ext.ToUtf8(), "m3u");
    EXPECT_EQ(filter.ToUtf8(), "M3u File (*.m3u)|*.m3u|All Files (*.*)|*.*||");
}

namespace {
ImportChecks AllImport() {
    ImportChecks c;
    c.dat = c.mrf = c.pls = c.m3u = c.overwrite = c.place = On();
    // A topic of its own shows what a rule did with the text: "Mine" was kept, an empty text was
    // cleared, "Imported Media" was filled in.
    c.strTopic = u"Mine";
    return c;
}
// One click and the state of the whole dialog after it. The start is AllImport, adjusted for the
// Place rows, with the clicked box set to bTicked.
struct ImportRow {
    const char* name;
    ImportBox box;
    bool bTicked;    // state of the clicked box after the click
    bool bPlaylist;  // start with PLS ticked (for the Place rules)
    ImportChecks expected;
};
ImportChecks Expect(CheckState dat, CheckState mrf, CheckState pls, CheckState m3u, CheckState ow, CheckState pl,
                    const char16_t* topic, bool topicEnabled) {
    ImportChecks c;
    c.dat = dat, c.mrf = mrf, c.pls = pls, c.m3u = m3u, c.overwrite = ow, c.place = pl;
    c.strTopic = topic;
    c.bTopicEnabled = topicEnabled;
    return c;
}
}  // namespace

TEST(ImportChecksTest, EachRowOfTheTable) {
    // Example: "tick pls" clears the other sources, clears and locks overwrite, and ticks place
    // with the topic "Imported Media". "tick dat" does the reverse: overwrite is ticked and
    // locked, place is cleared and locked, and the topic is emptied and disabled.
    const ImportRow rows[] = {
        {"tick dat", importDat, true, false, Expect(On(), Off(), Off(), Off(), On(false), Off(false), u"", false)},
        {"clear dat", importDat, false, false, Expect(Off(), Off(), Off(), Off(), Off(), On(), u"Mine", true)},
        {"tick mrf", importMrf, true, false, Expect(Off(), On(), Off(), Off(), Off(), Off(), u"", false)},
        {"clear mrf", importMrf, false, false, Expect(Off(), Off(), Off(), Off(), Off(), Off(), u"", false)},
        {"tick pls", importPls, true, false,
         Expect(Off(), Off(), On(), Off(), Off(false), On(), u"Imported Media", true)},
        {"tick m3u", importM3u, true, false,
         Expect(Off(), Off(), Off(), On(), Off(false), On(), u"Imported Media", true)},
        {"tick overwrite", importOverwrite, true, false, Expect(On(), On(), On(), On(), On(), Off(), u"", false)},
        {"clear overwrite", importOverwrite, false, false,
         Expect(On(), On(), On(), On(), Off(), On(), u"Imported Media", true)},
        {"tick place", importPlace, true, false,
         Expect(On(), On(), Off(), Off(), Off(), On(), u"Imported Media", true)},
        {"clear place, no playlist", importPlace, false, false,
         Expect(On(), On(), Off(), Off(), On(), Off(), u"", false)},
        {"clear place with a playlist", importPlace, false, true,
         Expect(Off(), Off(), On(), Off(), On(), On(), u"Mine", true)},
    };
    for (const ImportRow& row : rows) {
        ImportChecks c = AllImport();
        // Clearing Place depends on whether a playlist is the source, and AllImport ticks both
        // playlist boxes, so they are taken out for the rows without one.
        if (row.box == importPlace && !row.bPlaylist) c.pls = c.m3u = Off();
        // Leaves PLS as the only source. A playlist needs a topic, so clearing Place is undone by
        // the rule: the box comes back ticked and "Mine" stays.
        if (row.bPlaylist) c.dat = c.mrf = c.m3u = Off();
        // ImportBox values index this array, so its order must match the enum.
        CheckState* boxes[] = {&c.dat, &c.mrf, &c.pls, &c.m3u, &c.overwrite, &c.place};
        boxes[row.box]->bChecked = row.bTicked;
        ImportBoxClicked(c, row.box);
        EXPECT_EQ(c, row.expected) << row.name;
    }
}

TEST(ImportChecksTest, OkChecksInOrderWithTheirMessages) {
    ImportChecks none;
    EXPECT_EQ(ValidateImport(none, u"x").ToUtf8(), "Please select an Import From check box.");
    // Browse needs a source as well, because the source decides the file filter; it gives the same
    // message as OK.
    EXPECT_EQ(ImportBrowseCheck(none).ToUtf8(), "Please select an Import From check box.");
    ImportChecks mrf;
    mrf.mrf = On();
    EXPECT_TRUE(ImportBrowseCheck(mrf).IsEmpty());
    EXPECT_EQ(ValidateImport(mrf, u"").ToUtf8(), "Please enter or browse for a File Path or URL.");
    // The question mark is refused for a source such as MRF, although the same character passes
    // for a playlist further down.
    EXPECT_EQ(ValidateImport(mrf, u"http://h/a?b").ToUtf8(), "File path contains one or more invalid characters.");
    // MRF itself ticks neither overwrite nor place, so the user has to choose one before OK goes
    // through.
    EXPECT_EQ(ValidateImport(mrf, u"list.txt").ToUtf8(), "Please check either overwrite or topic.");
    // Place is ticked now but the topic is still empty, which leads to the last message.
    mrf.place = On();
    EXPECT_EQ(ValidateImport(mrf, u"list.txt").ToUtf8(),
              "Please enter the Topic to place media items under. This can be an existing or new topic.");
    mrf.strTopic = u"Imported Media";
    EXPECT_TRUE(ValidateImport(mrf, u"list.txt").IsEmpty());

    // A playlist may be a URL with a query.
    ImportChecks pls;
    pls.pls = On();
    pls.place = On();
    pls.strTopic = u"Imported Media";
    EXPECT_TRUE(ValidateImport(pls, u"http://h/list.pls?x=1").IsEmpty());
}

TEST(ImportChecksTest, BrowseFilterFollowsTheSource) {
    CString ext, filter;
    ImportChecks c;
    c.pls = On();
    ImportBrowseFilter(c, ext, filter);
    EXPECT_EQ(ext.ToUtf8(), "pls");
    EXPECT_EQ(filter.ToUtf8(), "pls playlist (*.pls)|*.pls|All Files (*.*)|*.*||");
    c.pls = Off();
    c.dat = On();
    ImportBrowseFilter(c, ext, filter);
    EXPECT_EQ(filter.ToUtf8(), "Korvo Contents File (*.dat)|*.dat|All Files (*.*)|*.*||");
}

TEST(LibraryDialogChecksTest, MediaItemAndTopicMessagesInOrder) {
    EXPECT_EQ(ValidateMediaItem(u"", u"", 0).ToUtf8(), "Please enter valid Media Name.");
    EXPECT_EQ(ValidateMediaItem(u"n", u"", 0).ToUtf8(), "Please enter valid Media URL/File Path.");
    // Type 0 counts as not chosen, so it is refused even when name and URL are filled in.
    EXPECT_EQ(ValidateMediaItem(u"n", u"u", 0).ToUtf8(), "Please enter valid Media Type.");
    EXPECT_TRUE(ValidateMediaItem(u"n", u"u", 1).IsEmpty());
    // The order is the other way round from a media item: the type is checked before the name.
    EXPECT_EQ(ValidateNewTopic(u"", 0).ToUtf8(), "Please enter a valid Media Type.");
    EXPECT_EQ(ValidateNewTopic(u"", 3).ToUtf8(), "Please enter a Topic Name.");
    EXPECT_TRUE(ValidateNewTopic(u"Jazz", 3).IsEmpty());
}

TEST(LibraryDialogChecksTest, TypeNamesMapBothWays) {
    // The position of a name is its type number, so the combo box selection can stand for the
    // type.
    const char* names[] = {"Unknown Stream", "Audio Stream", "Video Stream", "Video File", "Audio File"};
    ASSERT_EQ(TypeComboNames().GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TypeComboNames()[i].ToUtf8(), names[i]);
        EXPECT_EQ(TypeFromComboText(CString(names[i])), i);
    }
    // The text must match exactly, including case. Anything else gives 0, the same as "Unknown
    // Stream".
    EXPECT_EQ(TypeFromComboText(u"audio stream"), 0);
    EXPECT_EQ(TypeFromComboText(u""), 0);
}

TEST(AboutTextTest, LinesAndVersion) {
    const CString text = AboutText(u"1.0.0.0", u"https://korvo.example");
    // 53 characters cover the version line (16 + 7 + 2), the indented address (3 + 21) and two
    // line ends (4).
    EXPECT_EQ(text.Left(53).ToUtf8(), "Korvo version:  1.0.0.0\r\n   https://korvo.example\r\n\r\n");
    // Without a version the label and its two spaces stay, and the line end follows at once: 16 +
    // 1 characters.
    EXPECT_EQ(AboutText(u"", u"w").Left(17).ToUtf8(), "Korvo version:  \r");
    // Starts at 1 because the last line has no line end, so 18 line feeds make 19 lines.
    int lines = 1;
    for (int i = 0; i < text.GetLength(); ++i) lines += text[i] == u'\n';
    EXPECT_EQ(lines, 19);
    EXPECT_NE(text.Right(1), u"\n");
    EXPECT_GE(text.Find(u"\r\n\r\nOpen source software used by this program:\r\n\r\n   GStreamer:\r\n       "), 0);
    // only what this build uses: no LAV Filters, WolfSSL or MPC-HC
    for (const char16_t* absent : {u"LAV", u"WolfSSL", u"MPC-HC"})
        EXPECT_LT(text.Find(absent), 0) << CString(absent).ToUtf8();
    EXPECT_GE(text.Find(u"\r\n   Radio-Browser:\r\n       "), 0);
}

TEST(SearchLabelsTest, LabelTextsAndRows) {
    // The arguments are the stations found, the limit on rows and the stations searched. A limit
    // above the number found is cut to it, so 12 found with a limit of 100 reads "12 of 12".
    EXPECT_EQ(SearchResultsLabel(12, 100, 500).ToUtf8(), "Showing 12 of 12 Stations found");
    EXPECT_EQ(SearchResultsLabel(12, 10, 500).ToUtf8(), "Showing 10 of 12 Stations found");
    EXPECT_EQ(SearchResultsLabel(12, 0, 500).ToUtf8(), "Found 12 Stations");
    EXPECT_EQ(SearchResultsLabel(0, 10, 500).ToUtf8(), "No results in 500 Stations searched");
    EXPECT_EQ(RowsShown(12, 10), 10);
    // A limit of 0 means no limit, which is also why its label above has no "Showing" part.
    EXPECT_EQ(RowsShown(12, 0), 12);
}

TEST(SearchLabelsTest, StatesOfACountry) {
    CRadioBrowseDb db;
    auto country = [&](const char* name, const char* code) {
        CCountryCode c;
        c.m_strName = name;
        c.m_strCode = code;
        db.m_countries.Add(c);
    };
    auto state = [&](const char* name, const char* code) {
        CState s;
        s.m_strName = name;
        s.m_strCountryCode = code;
        db.m_states.Add(s);
    };
    country("Germany", "DE");
    country("The United States Of America", "US");
    // Blank names, a space here and an empty one below, must not reach the list; "No State" stands
    // in their place.
    state(" ", "US");
    state("Bavaria", "DE");
    state("", "DE");
    state("Ohio", "US");
    state("Berlin", "DE");
    auto join = [](const CStringArray& a) {
        std::string s;
        // Each entry gets its own semicolon, so a blank state would show up as a bare ";" and an
        // empty list differs from one with "No State".
        for (const CString& x : a) s += x.ToUtf8() + ";";
        return s;
    };
    EXPECT_EQ(join(StatesForCountry(db, u"No Country")), "No State;");
    EXPECT_EQ(join(StatesForCountry(db, u"")), "No State;");
    EXPECT_EQ(join(StatesForCountry(db, u"Germany")), "No State;Bavaria;Berlin;");
    EXPECT_EQ(join(StatesForCountry(db, u"The United States Of America")), "No State;Ohio;");
    // Country names are compared with their case. A name that is not found gives an empty list,
    // without even "No State".
    EXPECT_EQ(join(StatesForCountry(db, u"germany")), "");
}

TEST(SearchLabelsTest, SelectionAfterDeletingATag) {
    // The arguments are the deleted index and the count before the deletion. Deleting the only tag
    // leaves no selection, deleting the first of three keeps index 0, and deleting index 2 of
    // three falls back to 1.
    EXPECT_EQ(SelectionAfterTagDelete(0, 1), -1);
    EXPECT_EQ(SelectionAfterTagDelete(0, 3), 0);
    EXPECT_EQ(SelectionAfterTagDelete(2, 3), 1);
}
