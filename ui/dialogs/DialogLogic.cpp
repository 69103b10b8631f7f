/*
 * Holds the rules of the dialogs as plain functions on values and check box states, without any
 * window. The click functions expect the clicked box to have its new state already and bring the
 * other boxes in line with it. The validators return the first problem as a message, or an empty
 * string when the input is accepted; the rest supplies file filters, labels, lists and selections.
 * In the two-value check states the first value is checked and the second is enabled.
 */
#include "ui/dialogs/DialogLogic.h"

#include "radio/RadioBrowseDb.h"

namespace dlglogic {

// A name's position is its type number, so the order must not change: "Video File" is at index 3,
// the type of video files. The list is built once, at the first call.
const CStringArray& TypeComboNames() {
    static const CStringArray names = [] {
        CStringArray a;
        for (const char16_t* s : {u"Unknown Stream", u"Audio Stream", u"Video Stream", u"Video File", u"Audio File"})
            a.Add(CString(s));
        return a;
    }();
    return names;
}

// Text that is not in the list gives 0, the same as "Unknown Stream", which the validators refuse
// as a missing type.
int TypeFromComboText(const CString& text) {
    const CStringArray& names = TypeComboNames();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        if (names[i] == text) return static_cast<int>(i);
    return 0;
}

void ExportFormatClicked(ExportChecks& c, ExportBox box) {
    // The array is indexed with the ExportBox value, so its order must follow that enumeration.
    // The same holds for the array in ClearSourcesBut.
    CheckState* boxes[] = {&c.dat, &c.mrf, &c.m3u};
    if (!boxes[box]->bChecked) return;  // clearing a box changes nothing else
    for (int i = 0; i < 3; ++i)
        if (i != box) boxes[i]->bChecked = false;
    switch (box) {
        case exportDat:
            // A Contents file always carries the aliases; the options do not apply.
            c.exclude = {false, false};
            c.unicode = {false, false};
            c.aliases = {false, false};
            break;
        case exportMrf:
            // This format leaves all three options open to the user, and they start unchecked.
            c.exclude = {false, true};
            c.unicode = {false, true};
            c.aliases = {false, true};
            break;
        case exportM3u:
            // A playlist never holds local files.
            c.exclude = {true, false};
            c.unicode = {false, true};
            c.aliases = {false, false};
            break;
    }
}

// "/" separates the folders of a native path here, so it is not among the refused characters.
bool HasInvalidPathChars(const CString& path) { return path.FindOneOf(u"*?\"<>|") >= 0; }

// The order of the tests decides which message appears when several things are wrong; the format
// comes first.
CString ValidateExport(const ExportChecks& c, const CString& path) {
    if (!c.dat.bChecked && !c.mrf.bChecked && !c.m3u.bChecked) return u"Please check a export type.";
    if (path.IsEmpty()) return u"Please enter a file path.";
    if (HasInvalidPathChars(path)) return u"File path contains invalid characters.";
    return CString();
}

// The last branch serves the text format and also the case where no box is checked.
void ExportBrowseFilter(const ExportChecks& c, CString& ext, CString& filter) {
    if (c.dat.bChecked) {
        ext = u"dat";
        filter = u"Korvo Contents File - binary (*.dat)|*.dat|All Files (*.*)|*.*||";
    } else if (c.m3u.bChecked) {
        ext = u"m3u";
        filter = u"M3u File (*.m3u)|*.m3u|All Files (*.*)|*.*||";
    } else {
        ext = u"txt";
        filter = u"Media Record Format text file - (*.txt)|*.txt|All Files (*.*)|*.*||";
    }
}

namespace {
const char16_t kImported[] = u"Imported Media";

// Leaves the kept box as it is, checked or not; the caller deals with its state.
void ClearSourcesBut(ImportChecks& c, ImportBox keep) {
    CheckState* boxes[] = {&c.dat, &c.mrf, &c.pls, &c.m3u};
    for (int i = 0; i < 4; ++i)
        if (i != keep) boxes[i]->bChecked = false;
}
// Puts in the default name, so a topic typed before is lost.
void TopicOn(ImportChecks& c) {
    c.bTopicEnabled = true;
    c.strTopic = kImported;
}
void TopicOff(ImportChecks& c) {
    c.bTopicEnabled = false;
    c.strTopic.Empty();
}
}  // namespace

void ImportBoxClicked(ImportChecks& c, ImportBox box) {
    switch (box) {
        case importDat:
            ClearSourcesBut(c, importDat);
            if (c.dat.bChecked) {
                // A Contents file forces overwriting: the box is checked and locked, and placing
                // under a topic is switched off.
                c.overwrite = {true, false};
                c.place = {false, false};
                TopicOff(c);
            } else {
                // Clearing the box unlocks the choices but selects neither, so ValidateImport asks
                // for one until the user picks.
                c.overwrite = {false, true};
                c.place.bEnabled = true;
                c.bTopicEnabled = true;
            }
            break;
        case importMrf:
            ClearSourcesBut(c, importMrf);
            // Both choices are open and unchecked here. The topic field stays off until placing is
            // chosen, which fills it through TopicOn.
            c.overwrite = {false, true};
            c.place = {false, true};
            TopicOff(c);
            break;
        case importPls:
        case importM3u: {
            const CheckState& self = box == importPls ? c.pls : c.m3u;
            // Clearing a playlist box changes nothing else.
            if (!self.bChecked) break;
            ClearSourcesBut(c, box);
            // A playlist cannot overwrite the contents, so this box is cleared and locked and
            // placing under a topic is chosen instead.
            c.overwrite = {false, false};
            c.place.bChecked = true;
            TopicOn(c);
            break;
        }
        case importOverwrite:
            // Overwriting and placing act as a pair: checking one clears the other, and clearing
            // this one checks placing.
            if (c.overwrite.bChecked) {
                c.place.bChecked = false;
                TopicOff(c);
            } else {
                c.place.bChecked = true;
                TopicOn(c);
            }
            break;
        case importPlace:
            if (c.place.bChecked) {
                c.overwrite.bChecked = false;
                TopicOn(c);
            } else if (!c.pls.bChecked && !c.m3u.bChecked) {
                // Without a playlist source, clearing the place box switches to overwriting, so
                // one of the two stays chosen.
                TopicOff(c);
                c.overwrite.bChecked = true;
            } else {
                c.place.bChecked = true;  // playlists always go under a topic
            }
            break;
    }
}

static bool AnySource(const ImportChecks& c) {
    return c.dat.bChecked || c.mrf.bChecked || c.pls.bChecked || c.m3u.bChecked;
}

// Browsing needs a source first, because the source decides the file filter.
CString ImportBrowseCheck(const ImportChecks& c) {
    return AnySource(c) ? CString() : CString(u"Please select an Import From check box.");
}

void ImportBrowseFilter(const ImportChecks& c, CString& ext, CString& filter) {
    if (c.dat.bChecked) {
        ext = u"dat";
        filter = u"Korvo Contents File (*.dat)|*.dat|All Files (*.*)|*.*||";
    } else if (c.m3u.bChecked) {
        ext = u"m3u";
        filter = u"m3u playlist (*.m3u)|*.m3u|All Files (*.*)|*.*||";
    } else if (c.pls.bChecked) {
        ext = u"pls";
        filter = u"pls playlist (*.pls)|*.pls|All Files (*.*)|*.*||";
    } else {
        ext = u"txt";
        filter = u"Media Record Format text file (*.txt)|*.txt|All Files (*.*)|*.*||";
    }
}

CString ValidateImport(const ImportChecks& c, const CString& path) {
    if (!AnySource(c)) return u"Please select an Import From check box.";
    if (path.IsEmpty()) return u"Please enter or browse for a File Path or URL.";
    // Playlists may be URLs, so only file sources are checked for these characters.
    if ((c.dat.bChecked || c.mrf.bChecked) && HasInvalidPathChars(path))
        return u"File path contains one or more invalid characters.";
    if (!c.overwrite.bChecked && !c.place.bChecked) return u"Please check either overwrite or topic.";
    // The topic name matters only for placing; overwriting passes without one.
    if (c.place.bChecked && c.strTopic.IsEmpty())
        return u"Please enter the Topic to place media items under. This can be an existing or new topic.";
    return CString();
}

CString ValidateMediaItem(const CString& name, const CString& url, int nType) {
    if (name.IsEmpty()) return u"Please enter valid Media Name.";
    if (url.IsEmpty()) return u"Please enter valid Media URL/File Path.";
    // Type 0 is the list's first entry, "Unknown Stream", and counts as no choice.
    if (nType == 0) return u"Please enter valid Media Type.";
    return CString();
}

CString ValidateNewTopic(const CString& name, int nType) {
    // The type is tested before the name here, so with both missing the message is about the type.
    if (nType == 0) return u"Please enter a valid Media Type.";
    if (name.IsEmpty()) return u"Please enter a Topic Name.";
    return CString();
}

CString AboutText(const CString& version, const CString& webAddress) {
    CString text;
    text.Format(u"Korvo version:  %s\r\n   %s", version, webAddress);
    const char16_t* rest[] = {
        u"",
        u"Open source software used by this program:",
        u"",
        // what this build is made of: playback, pictures, downloads, discs and windows
        u"   GStreamer:",
        u"       https://gstreamer.freedesktop.org",
        u"   FFMPEG:",
        u"       https://ffmpeg.org",
        u"   Curl:",
        u"       https://curl.se",
        u"   OpenSSL:",
        u"       https://www.openssl.org",
        u"   libdvdnav:",
        u"       https://www.videolan.org/developers/libdvdnav.html",
        u"   wxWidgets:",
        u"       https://www.wxwidgets.org",
        u"   Radio-Browser:",
        u"       https://www.radio-browser.info",
    };
    for (const char16_t* line : rest) {
        // The break goes before a line, so the text does not end with one, and the empty entries
        // become blank lines.
        text += u"\r\n";
        text += line;
    }
    return text;
}

// A limit of 0 or less means no limit. With 250 found, a limit of 100 gives 100 and a limit of 0
// gives 250; with 40 found, a limit of 100 gives 40.
int RowsShown(int nFound, int nMax) { return (nMax > 0 && nMax < nFound) ? nMax : nFound; }

CString SearchResultsLabel(int nFound, int nMax, int nStations) {
    CString text;
    // 250 found with a limit of 100 reads "Showing 100 of 250 Stations found"; without a limit it
    // reads "Found 250 Stations". The number searched appears only when nothing was found.
    if (nFound > 0 && nMax > 0)
        text.Format(u"Showing %d of %d Stations found", RowsShown(nFound, nMax), nFound);
    else if (nFound > 0)
        text.Format(u"Found %d Stations", nFound);
    else
        text.Format(u"No results in %d Stations searched", nStations);
    return text;
}

CStringArray StatesForCountry(const CRadioBrowseDb& db, const CString& country) {
    CStringArray out;
    if (country == u"No Country" || country.IsEmpty()) {
        out.Add(CString(u"No State"));
        return out;
    }
    CString code;
    bool found = false;
    // States refer to their country by code, so the name is turned into a code first; the first
    // country of that name wins.
    for (const CCountryCode& c : db.m_countries)
        if (c.m_strName == country) {
            code = c.m_strCode;
            found = true;
            break;
        }
    // An unknown country gives an empty list, without even "No State".
    if (!found) return out;
    out.Add(CString(u"No State"));
    for (const CState& s : db.m_states) {
        if (s.m_strCountryCode != code || s.m_strName.IsEmpty()) continue;
        // A name of one blank is not empty and passes the test above, so it is left out here, for
        // this country only.
        if (code == u"US" && s.m_strName == u" ") continue;
        out.Add(s.m_strName);
    }
    return out;
}

// Gives the row to select after a deletion, or -1 when no row is left. Of four rows, deleting row
// 2 selects row 1, and deleting row 0 selects the row that moved up into its place.
int SelectionAfterTagDelete(int nDeleted, int nCountBefore) {
    if (nCountBefore < 2) return -1;
    if (nDeleted == 0) return 0;
    return nDeleted - 1;
}

}  // namespace dlglogic
