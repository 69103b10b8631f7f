// The station update dialog against a local HTTPS server (log lines, buttons, progress bar,
// cancel through the close box), the search dialog on a station fixture, and "Check For
// Updates" against a local server.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <sstream>

#include "DialogHarness.h"
#include "NetFixture.h"
#include "RadioTestUtil.h"
#include "app/KorvoDoc.h"
#include "net/NetSettings.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Settings.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dialogs/DlgUtil.h"
#include "ui/dialogs/RadioDialogs.h"

using dlgtest::Checked;
using dlgtest::Click;
using dlgtest::Enabled;
using dlgtest::OnNextDialog;
using dlgtest::PollDialog;
using dlgtest::Text;
using dlgtest::Title;
namespace fs = std::filesystem;

namespace {
// The log as lines, CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
    // The split drops the newline that ends the text, so a log ending in CR LF gives no extra
    // empty entry and back() is the last real line. Blank lines in the middle stay as empty
    // strings.
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}
// True when want appears in have in this order (other lines may come between).
bool InOrder(const std::vector<std::string>& have, const std::vector<std::string>& want) {
    // One greedy pass: i is the next wanted line, and a line in have can satisfy one want at most.
    // With have a, x, b, a wanting a, b moves i to 2 and succeeds, while wanting b, b stops at 1
    // and fails. A text listed twice in want must therefore occur twice, and an empty want
    // succeeds.
    size_t i = 0;
    for (const std::string& h : have)
        if (i < want.size() && h == want[i]) ++i;
    return i == want.size();
}
// Packs the enabled state of Update (1056), Cancel (2) and Close (1) into three fixed positions,
// so one string comparison checks them together. "U-X" is the idle dialog and "-C-" a running
// update.
std::string Buttons(CDialog* d) {
    return std::string(Enabled(d, 1056) ? "U" : "-") + (Enabled(d, 2) ? "C" : "-") + (Enabled(d, 1) ? "X" : "-");
}

// Gives each test a document with an empty station database, its own data folder and a main
// window. The update tests report through the members below, which RunUpdate fills while the
// dialog is open and the test body reads after the command has returned.
class RadioDialogs : public nettest::NetFixture {
protected:
    // The base SetUp has to run first, because the steps after it use m_prog, m_dir and m_app. The
    // document must exist before the main window, which is constructed with a pointer to it.
    void SetUp() override {
        NetFixture::SetUp();
        InstallTestCertificateAsBundle();
        for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
            fs::copy_file(fs::path(KORVO_DATA_DIR) / name, m_prog / name);
        m_data = m_dir / "data";
        fs::create_directories(m_data);
        m_doc = std::make_unique<CKorvoDoc>();
        m_doc->m_strDataFolder = radiotest::W(m_data);
        // The application gets a plain pointer here; the fixture's unique_ptr remains the owner.
        m_app->m_pDoc = m_doc.get();
        m_main = std::make_unique<dlgtest::CTestMainWnd>(m_doc.get());
        m_app->m_hMainWnd = m_main->GetSafeHwnd();
    }
    void TearDown() override {
        // Reverse order of SetUp: the window was given a pointer to the document, so it goes
        // first, and the base class goes last.
        m_main.reset();
        m_doc.reset();
        NetFixture::TearDown();
    }
    /// Runs the command; the step sequence clicks Update, lets act run while the update runs,
    /// and records the log and the bar's ranges once the buttons are back.
    void RunUpdate(const std::function<void(CDialog*, const std::string& log)>& act = nullptr) {
        // The step sequence is registered before the command is started, because it has to be
        // waiting when the dialog opens. Capturing act by reference works since the command is run
        // at the end of this same function, while the parameter is still alive.
        OnNextDialog(
            [&](CDialog* d) {
                EXPECT_EQ(Title(d), "Update Radio Station Database");
                // Read before the click, so it holds just the introductory text.
                m_startLog = Text(d, 1061);
                m_idle = Buttons(d);
                Click(d, 1056);
                // Taken straight after the click and before any polling, so the click handler
                // itself must have switched the buttons.
                m_running = Buttons(d);
                // Returning false asks for another poll, true ends the polling. The enabled Update
                // button is the sign that the update has ended, whether it succeeded, failed or
                // was cancelled.
                PollDialog([&](CDialog* dd) {
                    auto* pBar = dlgutil::Item<wxGauge>(dd, 1060);
                    // Stores a range only when it differs from the last one stored, so polls
                    // seeing 40, 40, 5, 30, 30 leave 40, 5, 30. The values are samples: a range
                    // set and replaced between two polls is not recorded.
                    if (m_ranges.empty() || m_ranges.back() != pBar->GetRange()) m_ranges.push_back(pBar->GetRange());
                    // Called before the check for the end, so act also runs on the final poll. An
                    // act that must do its work once needs its own flag.
                    if (act) act(dd, Text(dd, 1061));
                    if (!Enabled(dd, 1056)) return false;
                    m_log = Text(dd, 1061);
                    m_end = Buttons(dd);
                    m_endPos = pBar->GetValue();
                    Click(dd, 1);  // Close
                    return true;
                });
            },
            true);
        korvocmd::UpdateRadioDatabase(m_doc.get());
    }
    fs::path m_data;
    std::unique_ptr<CKorvoDoc> m_doc;
    std::unique_ptr<dlgtest::CTestMainWnd> m_main;
    std::string m_startLog, m_log, m_idle, m_running, m_end;
    std::vector<int> m_ranges;
    // Starts at a value the gauge does not report, so the check for 0 in the success test also
    // shows that the polling reached its end.
    int m_endPos = -1;
};
}  // namespace

TEST_F(RadioDialogs, UpdateSucceedsWithTheLogInOrder) {
    // The list is written below the server's root before the dialog opens, since the update
    // requests it as soon as Update is pressed.
    radiotest::WriteFile(m_root / "xml" / "stations", radiotest::PlausibleList());
    const std::string server = Https().Url("");
    m_doc->m_strRbServerUrl = radiotest::W(server);
    RunUpdate();
    EXPECT_EQ(Lines(m_startLog), (std::vector<std::string>{"Press the Update button to begin.",
                                                           "Updates are obtained from:", "  " + server + "."}));
    EXPECT_EQ(m_idle, "U-X");
    EXPECT_EQ(m_running, "-C-");
    EXPECT_EQ(m_end, "U-X");
    const std::vector<std::string> log = Lines(m_log);
    // InOrder compares whole lines for equality, so these strings must match the dialog's log
    // letter for letter, including its spelling.
    EXPECT_TRUE(InOrder(
        log, {"Press the Update button to begin.", "Connecting to Radio Browser server.",
              "Downloading Radio Browser data.", "Please wait.", "Download complete.", "20000 stations proccessed.",
              "Loading countries.", "Setting country codes.", "Building tag list.", "Building states list.",
              "Loading languages.", "Copying Radio Browser data.", "Radio Station Database update successfull."}))
        << m_log;
    EXPECT_EQ(log.back(), "Radio Station Database update successfull.");
    // The bar: download and scan on 0..40, the index steps on 0..5, then emptied on 0..30.
    ASSERT_FALSE(m_ranges.empty());
    // front() and back() pin the first and last phases. The range 5 of the index steps is merely
    // searched for, as other values may have been sampled around it.
    EXPECT_EQ(m_ranges.front(), 40);
    EXPECT_EQ(m_ranges.back(), 30);
    EXPECT_NE(std::find(m_ranges.begin(), m_ranges.end(), 5), m_ranges.end());
    EXPECT_EQ(m_endPos, 0);
    // The same number as in the log line above: the stations that were counted are also the ones
    // that reached the live database.
    EXPECT_EQ(m_doc->m_rbDb.m_stations.GetSize(), 20000);
    EXPECT_TRUE(fs::exists(m_data / "RadioBrowse.dat"));
}

TEST_F(RadioDialogs, FailedUpdateLeavesTheLiveDatabase) {
    // Two markers for the old state: one station in memory and a file holding "old". Had the 100
    // downloaded stations replaced or joined the live ones, the size would be 100 or 101 instead
    // of 1.
    CStation kept;
    kept.m_strName = u"kept";
    m_doc->m_rbDb.m_stations.Add(kept);
    radiotest::WriteFile(m_data / "RadioBrowse.dat", "old");
    radiotest::WriteFile(m_root / "xml" / "stations", radiotest::PlausibleList(100));
    m_doc->m_strRbServerUrl = radiotest::W(Https().Url(""));
    RunUpdate();
    const std::vector<std::string> log = Lines(m_log);
    // Too few stations for the tag index: the update stops there.
    EXPECT_TRUE(InOrder(log, {"100 stations proccessed.", "Loading countries.", "Building tag list.",
                              "Building tags failed.", "Radio Database Update failed."}))
        << m_log;
    EXPECT_EQ(log.back(), "Radio Database Update failed.");
    EXPECT_EQ(m_end, "U-X");
    EXPECT_EQ(m_doc->m_rbDb.m_stations.GetSize(), 1);
    EXPECT_EQ(radiotest::ReadFile(m_data / "RadioBrowse.dat"), "old");
}

TEST_F(RadioDialogs, TheCloseBoxDuringTheDownloadOnlyCancels) {
    // The base URL ends in a question mark, so a path appended to it becomes query text and the
    // requested path stays /slow.
    m_doc->m_strRbServerUrl = radiotest::W(Https().Url("/slow?"));
    bool asked = false;
    RunUpdate([&](CDialog* d, const std::string& log) {
        // act is called on every poll. It waits until the log shows the download has begun, and
        // the flag then limits the test to a single close request.
        if (asked || log.find("Downloading Radio Browser data.") == std::string::npos) return;
        asked = true;
        d->GetDialogWx()->Close();  // the close box
        // Still modal after Close() has returned: the close request was turned into a cancel and
        // the dialog stayed open.
        EXPECT_TRUE(d->GetDialogWx()->IsModal());
    });
    const std::vector<std::string> log = Lines(m_log);
    EXPECT_TRUE(InOrder(log, {"Downloading Radio Browser data.", "Attempting to cancel update.", "Canceling download.",
                              "Building Stations failed.", "Radio Database Update failed."}))
        << m_log;
    EXPECT_EQ(log.back(), "Radio Database Update failed.");
    // The fixture's database starts empty, so an empty one here means that nothing of the
    // cancelled download was stored.
    EXPECT_TRUE(m_doc->m_rbDb.m_stations.IsEmpty());
}

TEST_F(RadioDialogs, ARetryInTheSameDialogAsksTheServerAgain) {
    // The first press finds no station list (404), the second finds it.
    const std::string server = Https().Url("");
    m_doc->m_strRbServerUrl = radiotest::W(server);
    std::string firstLog, log;
    int presses = 0;
    // RunUpdate closes the dialog after the first run, so this test has its own sequence that
    // presses Update twice in one dialog.
    OnNextDialog(
        [&](CDialog* d) {
            Click(d, 1056);
            ++presses;
            PollDialog([&](CDialog* dd) {
                if (!Enabled(dd, 1056)) return false;
                // Reached with presses at 1 when the first run has ended. The list is created on
                // the server, Update is pressed again and polling goes on. This relies on the
                // click disabling Update at once; otherwise the next poll would take the first
                // failure for the end of the second run.
                if (presses == 1) {
                    firstLog = Text(dd, 1061);
                    radiotest::WriteFile(m_root / "xml" / "stations", radiotest::PlausibleList());
                    Click(dd, 1056);
                    ++presses;
                    return false;
                }
                log = Text(dd, 1061);
                Click(dd, 1);
                return true;
            });
        },
        true);
    korvocmd::UpdateRadioDatabase(m_doc.get());
    EXPECT_TRUE(
        InOrder(Lines(firstLog), {"Connecting to Radio Browser server.", "Download Failed: Error HTTP error 404",
                                  "Building Stations failed.", "Radio Database Update failed."}))
        << firstLog;
    const std::vector<std::string> lines = Lines(log);
    // The log is kept across presses, so the first failure is still in it. Wanting that line first
    // forces the success lines to come from the second attempt.
    EXPECT_TRUE(InOrder(lines, {"Radio Database Update failed.", "Connecting to Radio Browser server.",
                                "Download complete.", "Radio Station Database update successfull."}))
        << log;
    EXPECT_EQ(log.find("bad/illegal"), std::string::npos) << log;
    // The document must hold the same server URL after two runs as before them, as a retry starts
    // from it again.
    EXPECT_EQ(m_doc->m_strRbServerUrl.ToUtf8(), server);
    EXPECT_EQ(m_doc->m_rbDb.m_stations.GetSize(), 20000);
}

TEST_F(RadioDialogs, WithoutAMainWindowCancelRestoresTheButtonsAndEscNeverCloses) {
    // Set after SetUp has stored the handle, so just this test runs the dialog without a main
    // window.
    m_app->m_hMainWnd = nullptr;
    m_doc->m_strRbServerUrl = u"https://127.0.0.1:1";
    std::string running, restored, afterEsc, log;
    OnNextDialog(
        [&](CDialog* d) {
            Click(d, 1056);  // nothing can start
            running = Buttons(d);
            // The key is sent as a synthetic char hook event, the event in which wxWidgets offers
            // a dialog Esc before normal key handling. ProcessEvent runs the handlers before it
            // returns.
            wxKeyEvent esc(wxEVT_CHAR_HOOK);
            esc.m_keyCode = WXK_ESCAPE;
            esc.SetEventObject(d->GetDialogWx());
            d->GetDialogWx()->GetEventHandler()->ProcessEvent(esc);  // Cancel is enabled: it is pressed
            PollDialog([&](CDialog* dd) {
                if (!Enabled(dd, 1056)) return false;
                restored = Buttons(dd);
                // Idle: Esc and the close box still only ask to cancel.
                wxKeyEvent again(wxEVT_CHAR_HOOK);
                again.m_keyCode = WXK_ESCAPE;
                again.SetEventObject(dd->GetDialogWx());
                dd->GetDialogWx()->GetEventHandler()->ProcessEvent(again);
                dd->GetDialogWx()->Close();
                EXPECT_TRUE(dd->GetDialogWx()->IsModal());
                afterEsc = Buttons(dd);
                log = Text(dd, 1061);
                Click(dd, 1);
                return true;
            });
        },
        true);
    korvocmd::UpdateRadioDatabase(m_doc.get());
    EXPECT_EQ(running, "-C-");
    EXPECT_EQ(restored, "U-X");
    EXPECT_EQ(afterEsc, "U-X");
    const std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Attempting to cancel update.");
    // No thread handle may remain in the document after the dialog has gone.
    EXPECT_EQ(m_doc->m_hRbThread, nullptr);
}

namespace {
// A small station database: three countries, states, two used languages, tags.
void MakeFixture(CRadioBrowseDb& db) {
    // Countries, states, languages and tags are filled in directly, without the index steps of an
    // update. The search test checks these names literally and in this order, so a changed row
    // here changes its expected lists.
    auto country = [&](const char* name, const char* code) {
        CCountryCode c;
        c.m_strName = name;
        c.m_strCode = code;
        db.m_countries.Add(c);
    };
    country("Austria", "AT");
    country("Germany", "DE");
    country("The United States Of America", "US");
    // The US state named by a single space is there to be left out: the search dialog is expected
    // to offer just "Ohio" for that country.
    for (auto [name, code] : {std::pair{"Bavaria", "DE"}, {"Berlin", "DE"}, {" ", "US"}, {"Ohio", "US"}}) {
        CState s;
        s.m_strName = name;
        s.m_strCountryCode = code;
        db.m_states.Add(s);
    }
    // Basque has a use count of 0 and must not appear in the dialog's language list.
    for (auto [name, code, used] : {std::tuple{"English", "en", 1}, {"German", "de", 1}, {"Basque", "eu", 0}}) {
        CLanguageCode l;
        l.m_strName = name;
        l.m_strCode = code;
        l.m_nUsed = used;
        db.m_languages.Add(l);
    }
    for (const char* t : {"jazz", "news", "rock"}) {
        CTag tag;
        tag.m_strTag = t;
        db.m_tags.Add(tag);
    }
    // The rows are chosen for the searches below. Germany has three stations with votes 5, 9 and
    // 7, out of order so that sorting shows. "jazz" or "rock" matches three stations. Of the two
    // with "rock" in the name, Ohio Rock has 0 votes and drops out at a minimum of 1.
    const struct {
        const char *name, *cc, *state, *lang, *tags;
        int votes, clicks;
    } stations[] = {
        {"Jazz Berlin", "DE", "Berlin", "de", "jazz", 5, 50},  {"Bavaria News", "DE", "Bavaria", "de", "news", 9, 10},
        {"Ohio Rock", "US", "Ohio", "en", "rock,news", 0, 70}, {"!!Playlist: Mix", "AT", "", "de", "", 2, 20},
        {"Berlin Rock", "DE", "Berlin", "de", "rock", 7, 30},
    };
    for (const auto& s : stations) {
        CStation st;
        st.m_strName = s.name;
        st.m_strUrl = CString(u"http://127.0.0.1/") + CString(s.name);
        st.m_strCountryCode = s.cc;
        st.m_strState = s.state;
        st.m_strLanguage = s.lang;
        st.m_strTags = s.tags;
        st.m_nVotes = s.votes;
        st.m_nClicks = s.clicks;
        db.m_stations.Add(st);
    }
}
// Reads the cells as displayed, from the top row down, so the result shows the sort order as well
// as the content.
std::vector<std::string> Column(CDialog* d, int col) {
    auto* pList = dlgutil::Item<wxListCtrl>(d, 1077);
    std::vector<std::string> out;
    for (int i = 0; i < pList->GetItemCount(); ++i) out.push_back(pList->GetItemText(i, col).utf8_string());
    return out;
}
// Serves list boxes and combo boxes alike: the branch whose typed lookup gives a pointer fills the
// result, and with neither the result is empty. Ids count per dialog: 1061 is the log in the
// update dialog but the state list in the search dialog.
std::vector<std::string> Entries(CDialog* d, int id) {
    std::vector<std::string> out;
    if (auto* pList = dlgutil::Item<wxListBox>(d, id))
        for (unsigned i = 0; i < pList->GetCount(); ++i) out.push_back(pList->GetString(i).utf8_string());
    if (auto* pCombo = dlgutil::Item<wxComboBox>(d, id))
        for (unsigned i = 0; i < pCombo->GetCount(); ++i) out.push_back(pCombo->GetString(i).utf8_string());
    return out;
}
void ClickColumn(CDialog* d, int col) {
    auto* pList = dlgutil::Item<wxListCtrl>(d, 1077);
    // A header click is simulated by an event carrying the list's id and object, so handlers bound
    // by id can match it, and the column is set by hand.
    wxListEvent event(wxEVT_LIST_COL_CLICK, pList->GetId());
    event.SetEventObject(pList);
    event.m_col = col;
    pList->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

TEST_F(RadioDialogs, SearchCriteriaListsSortingAndImport) {
    MakeFixture(m_doc->m_rbDb);
    // Has to exist before the command starts so that it catches the boxes raised inside the
    // dialog. Its texts are compared after the command has returned.
    CMessageBoxRecorder boxes;
    OnNextDialog([&](CDialog* d) {
        // The tag functions called further down belong to CRbSearchDlg, so the base pointer is not
        // enough.
        auto* s = dynamic_cast<CRbSearchDlg*>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Title(d), "Search Radio Stations");
        // As fitted, the controls keep a margin on the right as wide as the one on their left.
        wxWindow* pScroll = d->GetDialogWx()->FindWindow("scroll");
        ASSERT_NE(pScroll, nullptr);
        // left starts at the full width and shrinks to the leftmost child edge, right grows to the
        // rightmost. GetRight() is the last pixel inside the rectangle, hence the + 1. One pixel
        // of difference is tolerated: width 400, left 10 and right 391 leave 9, which still
        // passes.
        int left = pScroll->GetClientSize().x, right = 0;
        for (wxWindow* pChild : pScroll->GetChildren()) {
            left = std::min(left, pChild->GetRect().x);
            right = std::max(right, pChild->GetRect().GetRight() + 1);
        }
        EXPECT_GE(pScroll->GetClientSize().x - right, left - 1) << "left margin " << left;
        EXPECT_EQ(Entries(d, 1059),
                  (std::vector<std::string>{"No Country", "Austria", "Germany", "The United States Of America"}));
        EXPECT_EQ(Entries(d, 1080), (std::vector<std::string>{"No Language", "English", "German"}));
        EXPECT_EQ(Entries(d, 1061), (std::vector<std::string>{"No State"}));
        EXPECT_EQ(Entries(d, 1060), (std::vector<std::string>{"jazz", "news", "rock"}));
        EXPECT_EQ(Text(d, 1078), "Imported Media");
        EXPECT_EQ(Text(d, 1071), "Search Results");
        EXPECT_FALSE(d->GetDialogWx()->FindWindow(wxID_OK)->IsShown());  // the hidden "Ok"

        // Raises the first of the two recorded message boxes, because no criterion has been chosen
        // yet.
        Click(d, 1066);  // nothing set
        dlgtest::Choose(d, 1059, "The United States Of America");
        EXPECT_EQ(Entries(d, 1061), (std::vector<std::string>{"No State", "Ohio"}));
        dlgtest::Choose(d, 1059, "Germany");
        EXPECT_EQ(Entries(d, 1061), (std::vector<std::string>{"No State", "Bavaria", "Berlin"}));
        Click(d, 1066);
        EXPECT_EQ(Text(d, 1071), "Found 3 Stations");
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Jazz Berlin", "Bavaria News", "Berlin Rock"}));

        // The sort direction alternates with every click, whichever column.
        ClickColumn(d, 1);
        // The first click sorts ascending by votes. The next one, on the name column, is therefore
        // descending: Jazz, Berlin, Bavaria.
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"5", "7", "9"}));
        ClickColumn(d, 0);
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Jazz Berlin", "Berlin Rock", "Bavaria News"}));
        ClickColumn(d, 3);  // URL: nothing
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Jazz Berlin", "Berlin Rock", "Bavaria News"}));

        // Maximum results.
        dlgtest::SetText(d, 1072, "2");
        Click(d, 1066);
        EXPECT_EQ(Text(d, 1071), "Showing 2 of 3 Stations found");
        EXPECT_EQ(Column(d, 0).size(), 2u);
        dlgtest::SetText(d, 1072, "100");
        Click(d, 1066);
        EXPECT_EQ(Text(d, 1071), "Showing 3 of 3 Stations found");
        Click(d, 1070);  // only the rows go; the results and the label stay
        EXPECT_TRUE(Column(d, 0).empty());
        EXPECT_EQ(Text(d, 1071), "Showing 3 of 3 Stations found");
        EXPECT_EQ(m_doc->m_rbDb.m_results.GetSize(), 3);

        // Tags: two tags match a station having either.
        Click(d, 1069);
        EXPECT_EQ(Text(d, 1072), "0");
        EXPECT_EQ(Entries(d, 1061), (std::vector<std::string>{"No State"}));
        dlgtest::Choose(d, 1060, "jazz");
        dlgtest::Choose(d, 1060, "rock");
        EXPECT_EQ(Entries(d, 1074), (std::vector<std::string>{"jazz", "rock"}));
        // The tag added last is the selected one, which is why EditTag below opens with "rock".
        EXPECT_EQ(dlgutil::Item<wxListBox>(d, 1074)->GetSelection(), 1);
        Click(d, 1066);
        // Jazz Berlin matches through "jazz", Ohio Rock and Berlin Rock through "rock".
        EXPECT_EQ(Text(d, 1071), "Found 3 Stations");

        // Editing the tag list through the tag dialog.
        OnNextDialog([](CDialog* t) {
            EXPECT_EQ(Title(t), "Edit Tag");
            EXPECT_EQ(Text(t, 1075), "rock");
            dlgtest::SetText(t, 1075, "news");
            Click(t, 1);
        });
        s->EditTag();
        OnNextDialog([](CDialog* t) {
            EXPECT_EQ(Title(t), "Add Tag");
            EXPECT_EQ(Text(t, 1075), "");
            dlgtest::SetText(t, 1075, "pop");
            Click(t, 1);
        });
        s->AddNewTag();
        // The edited tag keeps its place in the list, while the new one is appended.
        EXPECT_EQ(Entries(d, 1074), (std::vector<std::string>{"jazz", "news", "pop"}));
        s->DeleteTag();  // the last: the one before is selected
        EXPECT_EQ(Entries(d, 1074), (std::vector<std::string>{"jazz", "news"}));
        EXPECT_EQ(dlgutil::Item<wxListBox>(d, 1074)->GetSelection(), 1);
        // The list must be empty before the text searches below, or its tags would still count as
        // criteria.
        s->ClearTagList();
        EXPECT_TRUE(Entries(d, 1074).empty());

        // No result; then min votes 1 excludes the station with none.
        dlgtest::SetText(d, 1057, "nothing like this");
        Click(d, 1066);
        // With no match the label gives the number of stations searched, here the whole fixture.
        EXPECT_EQ(Text(d, 1071), "No results in 5 Stations searched");
        dlgtest::SetText(d, 1057, "rock");
        dlgtest::SetText(d, 1058, "1");
        Click(d, 1066);
        // "rock" matches Ohio Rock with 0 votes and Berlin Rock with 7; the minimum of 1 leaves
        // the second.
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"Berlin Rock"}));

        // Import: an empty topic is refused, then the results go into the topic.
        dlgtest::SetText(d, 1078, "");
        // Raises the second recorded box. The results survive the refusal, so the next press can
        // import them.
        Click(d, 1067);
        dlgtest::SetText(d, 1078, "Radio Hits");
        Click(d, 1067);
        EXPECT_EQ(Text(d, 1071), "1 Stations imported to Radio Hits Topic.");
        EXPECT_TRUE(Column(d, 0).empty());
        // F1 opens our page on the station search.
        std::vector<std::string> opened;
        // The replacement launcher records the URL and starts no browser. It refers to the local
        // vector, so it must be removed again before this function ends.
        korvocmd::SetBrowserLauncher([&](const CString& url) {
            opened.push_back(url.ToUtf8());
            return true;
        });
        // wxWidgets reports F1 as a help event, so sending one directly stands for the key press.
        wxHelpEvent help(wxEVT_HELP, d->GetDialogWx()->GetId());
        help.SetEventObject(d->GetDialogWx());
        d->GetDialogWx()->GetEventHandler()->ProcessEvent(help);
        korvocmd::SetBrowserLauncher(nullptr);
        EXPECT_EQ(opened,
                  (std::vector<std::string>{"file://" + korvocmd::HelpFolder().ToUtf8() + "/RadioStationDB.html"}));
        Click(d, 2);  // Done
    });
    korvocmd::SearchRadioStations(m_doc.get());
    // The whole list is compared, so an additional message box anywhere in the sequence would fail
    // the test too.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please set one or more search criteria.",
                                                       "Please enter a Topic name to import results into."}));
    // The count is asserted before element 0 is read. The refused import must not have created a
    // topic of its own, so there is exactly one.
    ASSERT_EQ(m_doc->m_Contents.m_Topics.GetSize(), 1);
    EXPECT_EQ(m_doc->m_Contents.m_Topics[0].GetName().ToUtf8(), "Radio Hits");
    ASSERT_EQ(m_doc->m_Contents.m_Topics[0].m_Media.GetSize(), 1);
    EXPECT_EQ(m_doc->m_Contents.m_Topics[0].m_Media[0].m_nType, MT_AUDU);
    EXPECT_EQ(m_doc->m_bModified, 1);
}

TEST_F(RadioDialogs, CheckForUpdatesNewerSameOlderMalformed) {
    CKorvoSettings::Instance().Set(kSettingDownloadServer, radiotest::W(Http().Url("")));
    CKorvoSettings::Instance().Set(kSettingWebAddress, u"https://korvo.example");
    CString version;
    ASSERT_TRUE(m_app->GetFileVersionString(version));
    // Seven characters means four single digits with dots between them, the form on which the
    // edits of the first and last character below depend.
    ASSERT_EQ(version.GetLength(), 7);
    std::string newer = version.ToUtf8();
    newer.back() = static_cast<char>(newer.back() + 1);
    std::string older = version.ToUtf8();
    older[0] = older[0] == '0' ? '0' : static_cast<char>(older[0] - 1);
    if (older == version.ToUtf8()) older = "0.0.0.0";
    // Each row pairs the content of the version file with the expected message. An older version
    // on the server counts as up to date. The last two rows are malformed: one has a letter among
    // the numbers, the other lacks the colon after the name.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"Korvo:" + newer + "\r\n", "A newer version, " + newer + ", is available at: https://korvo.example"},
        {"Korvo:" + version.ToUtf8() + "\r\n", "You have the latest version."},
        {"Korvo:" + older + "\r\n", "You have the latest version."},
        {"Korvo:1.0.x.0\r\n", "Check for updates failed"},
        {"Korvo1.0.0.0\r\n", "Check for updates failed"},
    };
    for (const auto& c : cases) {
        // Rewritten for each case, so a check has to read the file from the server again to give
        // the expected answer.
        radiotest::WriteFile(m_root / "korvo" / "SourceCode" / "version.dat", c.file);
        // A fresh recorder for each case keeps earlier messages out. Just the last box is
        // compared, and the assertion that there is one must come first because back() needs a
        // non-empty list.
        CMessageBoxRecorder boxes;
        korvocmd::CheckForUpdates(m_doc.get());
        ASSERT_FALSE(boxes.Texts().empty()) << c.file;
        EXPECT_EQ(boxes.Texts().back(), c.message) << c.file;
    }
}
