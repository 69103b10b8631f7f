// The main window on a prepared Contents: start-up, menus, title, the tree and list panes,
// the splitter's left pane, the controls bar's rules and layout, the exit prompt.

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <fstream>
#include <tuple>

#include <X11/keysym.h>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "files/MediaRecordFormat.h"
#include "platform/core/Message.h"
#include "platform/win/FontWx.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoSplitterView.h"
#include "ui/KorvoTreeView.h"
#include "ui/TextWidthBound.h"

namespace {
using Msg = std::tuple<UINT, WPARAM, LPARAM>;

// While alive, messages posted to one window are recorded instead of delivered; the rest
// go their normal way.
class CPostProbe {
public:
    // The hook is a plain function pointer without an object argument, so the target and the list
    // sit in statics. Keep one probe alive at a time: a second one would take over both and save
    // Record itself as the previous function, which would then forward to itself without end.
    explicit CPostProbe(HWND target) {
        s_target = target;
        s_got = &got;
        s_previous = SetPostMessageImpl(&Record);
    }
    // The previous function goes back in first, so no further post reaches Record once the list it
    // writes to is about to die.
    ~CPostProbe() {
        SetPostMessageImpl(s_previous);
        s_got = nullptr;
    }
    std::vector<Msg> got;

private:
    static BOOL Record(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (hWnd == s_target && s_got) {
            s_got->emplace_back(message, wParam, lParam);
            // TRUE tells the sender that the post succeeded, although the target window will not
            // see the message. This lets a test check a request without the frame acting on it.
            return TRUE;
        }
        return s_previous(hWnd, message, wParam, lParam);
    }
    static inline HWND s_target = nullptr;
    static inline std::vector<Msg>* s_got = nullptr;
    static inline PostMessageFn s_previous = nullptr;
};

std::string Label(wxWindow* w) { return w->GetLabel().utf8_string(); }

// Reads the direct children of the tree's root in display order. Deeper topics are left out, so
// with the default Contents \"Jazz\", which lies under \"Radio\", does not appear.
std::vector<std::string> TreeRootTexts(wxTreeCtrl* tree) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (auto it = tree->GetFirstChild(tree->GetRootItem(), cookie); it.IsOk();
         it = tree->GetNextChild(tree->GetRootItem(), cookie))
        out.push_back(tree->GetItemText(it).utf8_string());
    return out;
}

std::vector<std::string> ListColumn(wxListCtrl* list, int col) {
    std::vector<std::string> out;
    for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, col).utf8_string());
    return out;
}

// Compares the whole text, case included, and returns the first match. Without a match the id is
// invalid, so callers test IsOk before they use it.
wxTreeItemId FindRoot(wxTreeCtrl* tree, const char* text) {
    wxTreeItemIdValue cookie;
    for (auto it = tree->GetFirstChild(tree->GetRootItem(), cookie); it.IsOk();
         it = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (tree->GetItemText(it) == text) return it;
    return {};
}

// Moves the real pointer, so the window must be on the screen and uncovered at its centre. The
// pump between the move and the click lets the window notice the pointer first. Nothing is pumped
// after the click, so callers wait for its effect with PumpUntil.
void ClickAt(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxPoint centre = w->GetScreenPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2);
    sim.MouseMove(centre);
    Pump();
    sim.MouseClick();
}
}  // namespace

TEST_F(ShellFixture, StartShowsTheLibraryWithTitleMenusAndBars) {
    CMainFrame* frame = Frame();
    EXPECT_EQ(frame->GetFrameWx()->GetTitle(), "KORVO");
    // menus carry the program's command ids and texts
    const std::pair<UINT, const char*> menu[] = {
        {57601, "&Open Media File...\tCtrl+O"},
        {32774, "Open Media URL"},
        {32781, "Save Contents"},
        {32779, "Export"},
        {32780, "Import"},
        {32783, "Font - Left Pane..."},
        {32784, "Font - Right Pane..."},
        {32791, "Folder Locations..."},
        {32782, "LAV Setup..."},
        {32790, "Check For Updates"},
        {32787, "Update Radio Station Database"},
        {32788, "Search For Radio Stations"},
        {32785, "DVD Navigation"},
        {32793, "Play DVD"},
        {32795, "Play CD"},
        {32786, "Korvo Help"},
        {59393, "&Status Bar"},
    };
    for (const auto& [id, text] : menu) EXPECT_EQ(frame->GetMenuText(id).ToUtf8(), text) << id;
    // Check For Updates is in the Setup menu
    std::string setupMenuOfUpdates;
    // Searches each popup for the command id and keeps the title of the popup that holds it. If
    // the item were missing, the string would stay empty and the comparison would fail.
    for (const CMenuPopupDef& popup : frame->MenuBar())
        for (const CMenuItemDef& item : popup.items)
            if (item.nID == 32790) setupMenuOfUpdates = popup.strText.ToUtf8();
    EXPECT_EQ(setupMenuOfUpdates, "Setup");
    // the status bar starts hidden and the View menu shows it
    ASSERT_NE(frame->m_pStatusBar, nullptr);
    EXPECT_FALSE(frame->m_pStatusBar->GetWx()->IsShown());
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(1).ToUtf8(), "") << "Caps Lock is off";
    frame->ExecuteCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->m_pStatusBar->GetWx()->IsShown());
    // the registration slots
    ASSERT_NE(app->m_pSplitterView, nullptr);
    EXPECT_TRUE(IsWindow(app->m_hwndTreeView));
    EXPECT_TRUE(IsWindow(app->m_hwndListView));
    EXPECT_EQ(app->m_hwndRightPane, app->m_hwndListView);
    EXPECT_EQ(app->m_hwndVideoView, nullptr);
    EXPECT_EQ(app->m_hwndControlsBar, Bar().m_hWnd);
    // the tree: Favorites, then the root topics; the list starts on the favourites
    auto* tree = static_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView))->GetTreeCtrl();
    // The fixture's five items name two root topics, Radio and Films. Favorites is the view's own
    // entry and comes before them.
    EXPECT_EQ(TreeRootTexts(tree), (std::vector<std::string>{"Favorites", "Radio", "Films"}));
    auto* list = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
    // Of the five items only Jazz FM and Trip are made with the favourite flag 1. They come from
    // different topics, so the list gathers across the whole tree.
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Jazz FM", "Trip"}));
    EXPECT_EQ(ListColumn(list, 3), (std::vector<std::string>{"yes", "yes"}));
    // the bar: only Hide Left is enabled while nothing plays
    PumpFor(50);
    EXPECT_TRUE(Bar().m_btnHideLeft->IsEnabled());
    for (wxWindow* w : {static_cast<wxWindow*>(Bar().m_btnStop), static_cast<wxWindow*>(Bar().m_btnPause),
                        static_cast<wxWindow*>(Bar().m_btnMute), static_cast<wxWindow*>(Bar().m_sldProgress),
                        static_cast<wxWindow*>(Bar().m_sldVolume)})
        EXPECT_FALSE(w->IsEnabled()) << w->GetName();
    EXPECT_EQ(Label(Bar().m_btnMute), "Mute");
}

namespace {
// Records what the toolkit complains about (its criticals and warnings) from before the main
// window is made until it is on the screen with its menu bar.
class QuietStart : public ShellFixture {
protected:
    // The handler goes in before the base SetUp because the window is created there, and
    // complaints raised during creation would otherwise be missed. The lambda captures nothing, as
    // the C interface needs a plain function, and gets the list through the user data pointer.
    void SetUp() override {
        m_handler = g_log_set_handler(
            "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer logged) {
                static_cast<std::vector<std::string>*>(logged)->push_back(message);
            },
            &m_logged);
        ShellFixture::SetUp();
    }
    void TearDown() override {
        // Removed before the base class closes the window, so messages from the shutdown are not
        // collected and the handler cannot outlive m_logged, which it writes to.
        g_log_remove_handler("Gtk", m_handler);
        ShellFixture::TearDown();
    }
    std::vector<std::string> m_logged;
    guint m_handler = 0;
};
}  // namespace

TEST_F(QuietStart, TheWindowComesUpWithItsMenuBarAndNoToolkitComplaint) {
    wxFrame* frame = Frame()->GetFrameWx();
    GtkWidget* bar = frame->GetMenuBar()->GetHandle();
    ASSERT_TRUE(
        PumpUntil([&] { return gtk_widget_get_mapped(frame->GetHandle()) && gtk_widget_get_visible(bar); }, 3000));
    // Being mapped does not mean that the layout has settled. The extra time lets the menu bar get
    // its final size, and lets late complaints arrive, before both are checked.
    PumpFor(200);
    GtkAllocation a;
    gtk_widget_get_allocation(bar, &a);
    EXPECT_EQ(a.width, frame->GetClientSize().x);
    EXPECT_GT(a.height, 10);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // messages themselves.
    EXPECT_EQ(m_logged, std::vector<std::string>{});
}

// Menus opened by key: the update handlers run as the menu opens, so a command without a
// handler is greyed out and the View menu's check mark follows the status bar.
TEST_F(ShellFixture, OpeningAMenuRunsItsUpdateHandlers) {
    wxFrame* wxf = Frame()->GetFrameWx();
    wxMenuBar* bar = wxf->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenuItem* playDvd = bar->FindItem(WxIdFromCommand(32793));
    wxMenuItem* statusBar = bar->FindItem(WxIdFromCommand(ID_VIEW_STATUS_BAR));
    wxMenuItem* exportItem = bar->FindItem(WxIdFromCommand(32779));
    ASSERT_TRUE(playDvd && statusBar && exportItem);
    ASSERT_TRUE(playDvd->IsEnabled());  // as created: nothing has asked the handlers yet
    wxf->Raise();
    wxf->SetFocus();
    PumpFor(100);
    wxUIActionSimulator sim;
    // The condition is polled while the menu is open, since that is when the update handlers run.
    // Escape is sent whether or not the condition came true, so a failed check does not leave a
    // menu open that would swallow the next key.
    const auto openAndClose = [&](char mnemonic, const std::function<bool()>& updated) {
        sim.Char(mnemonic, wxMOD_ALT);
        const bool ok = PumpUntil(updated, 3000);
        sim.Char(WXK_ESCAPE);
        PumpFor(100);
        return ok;
    };
    EXPECT_TRUE(openAndClose('c', [&] {
        return !playDvd->IsEnabled() && !bar->FindItem(WxIdFromCommand(32795))->IsEnabled() &&
               !bar->FindItem(WxIdFromCommand(32785))->IsEnabled();
    }));
    EXPECT_TRUE(exportItem->IsEnabled());
    // the check mark is set only by the update pass
    Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR);
    // The command has shown the bar, yet the check mark is still off. This starting point makes
    // the next step meaningful: the mark can only come from opening the menu.
    ASSERT_TRUE(Frame()->m_pStatusBar->GetWx()->IsShown());
    ASSERT_FALSE(statusBar->IsChecked());
    EXPECT_TRUE(openAndClose('v', [&] { return statusBar->IsChecked(); }));
    // a command without a handler does nothing when run
    EXPECT_TRUE(Frame()->ExecuteCommand(32793));
}

// Right-click menus driven by real input: keys typed once the popup is up choose an entry by
// its place, so these pin the entries' order and that the chosen row runs.
TEST_F(ShellFixture, ContextMenusOfTheTreeAndTheListRunTheirRows) {
    // The timer is started before the right click because an open popup can hold up the code that
    // follows. It fires after 400 ms from within the running loop and types the keys into the
    // popup. The timer and the keys are locals captured by reference, so the 600 ms pump at the
    // end must outlast the 400 ms delay.
    const auto rightClickThenKeys = [](const wxPoint& screen, std::vector<unsigned long> keys) {
        wxTimer typist;
        typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (unsigned long key : keys) realinput::Key(key);
        });
        typist.StartOnce(400);
        realinput::RightClick(screen);
        PumpFor(600);
    };
    // the favourites view: a favourite's only entry is "Remove From Favorites"
    auto* list = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
    ASSERT_EQ(list->GetItemCount(), 2);
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    // The first Down highlights the first entry and Return runs it. The click lands 20 pixels into
    // the row at half its height, converted from list to screen coordinates.
    rightClickThenKeys(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)), {XK_Down, XK_Return});
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }));
    // the tree: Edit..., then Delete..., which asks first
    auto* tree = static_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView))->GetTreeCtrl();
    const wxTreeItemId films = FindRoot(tree, "Films");
    ASSERT_TRUE(films.IsOk());
    wxRect text;
    // The last argument asks for the rectangle of the text alone, not the full row, so the click 5
    // pixels in hits the label itself.
    ASSERT_TRUE(tree->GetBoundingRect(films, text, true));
    CMessageBoxRecorder rec;
    // The answer is queued before the menu opens, because the question comes up while the keys are
    // still being handled and there is no later moment to supply it.
    rec.PushAnswer(IDNO);
    rightClickThenKeys(tree->ClientToScreen(text.GetPosition() + wxPoint(5, text.height / 2)),
                       {XK_Down, XK_Down, XK_Return});
    ASSERT_TRUE(PumpUntil([&] { return !rec.Boxes().empty(); }));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Delete selected Topic?"});
    EXPECT_TRUE(FindRoot(tree, "Films").IsOk()) << "No keeps the topic";
}

TEST_F(ShellFixture, SelectingATopicRefillsTheListAndTopicRowsOpenTopics) {
    auto* treeView = static_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView));
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    wxTreeCtrl* tree = treeView->GetTreeCtrl();
    wxListCtrl* list = listView->GetListCtrl();
    const wxTreeItemId radio = FindRoot(tree, "Radio");
    ASSERT_TRUE(radio.IsOk());
    EXPECT_TRUE(tree->ItemHasChildren(radio)) << "a placeholder gives the expand button";
    tree->SelectItem(radio);
    Pump();
    EXPECT_EQ(Doc()->m_CurrentTopic.GetName().ToUtf8(), "Radio");
    // Items come in the order they were added, followed by the child topics. Jazz FM is absent
    // because it belongs to Radio, Jazz and not to Radio itself. Other tests rely on this order
    // when they address rows 0 to 3.
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Talk", "News", "List", "Jazz"}));
    EXPECT_EQ(ListColumn(list, 1), (std::vector<std::string>{"Audio Stream", "Audio Stream", "Audio Stream", ""}));
    EXPECT_EQ(ListColumn(list, 2)[3], "Radio") << "a topic row names the current topic";
    // the last row is the child topic: double-clicking it opens it in both panes
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(3, rect));
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
    Pump();
    sim.MouseDblClick();
    // The double click is handled through the event loop, so the document's topic is the signal to
    // wait for. The checks after it then show that both panes followed.
    ASSERT_TRUE(PumpUntil([&] { return Doc()->m_CurrentTopic.GetName() == u"Jazz"; }));
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Jazz FM"}));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Jazz");
    // back to the favourites
    tree->SelectItem(FindRoot(tree, "Favorites"));
    Pump();
    EXPECT_EQ(Doc()->m_bShowingFavorites, 1);
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Jazz FM", "Trip"}));
}

TEST_F(ShellFixture, PlaylistRowsAreRefusedWithTheImportHint) {
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    CNodeArray radio;
    radio.Add(CNodeItem(u"Radio", 0));
    ASSERT_TRUE(Doc()->ShowTopic(radio));
    CMessageBoxRecorder rec;
    // Rows count from 0 in the order Talk, News, List, Jazz, so row 2 is the playlist. The call
    // goes straight to the view, and the message is already recorded when it returns.
    listView->PlayRow(2, FALSE);  // "List", an .m3u URL
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Cannot play. Right-click to import."});
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_ICONINFORMATION));
    // The refusal comes before the frame takes the item up: its media path is still empty.
    EXPECT_TRUE(Frame()->m_strMediaPath.IsEmpty());
}

TEST_F(ShellFixture, DeletingListRowsAsksFirst) {
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    wxListCtrl* list = listView->GetListCtrl();
    CNodeArray radio;
    radio.Add(CNodeItem(u"Radio", 0));
    ASSERT_TRUE(Doc()->ShowTopic(radio));
    list->SetFocus();
    // Row 1 is News, an ordinary item, so the question speaks of a single selection.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    {
        CMessageBoxRecorder rec;
        rec.PushAnswer(IDNO);
        wxUIActionSimulator sim;
        sim.MouseMove(list->GetScreenPosition() + wxPoint(50, 60));
        Pump();
        sim.Char(WXK_DELETE);
        ASSERT_TRUE(PumpUntil([&] { return !rec.Boxes().empty(); }));
        EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Delete single selection?"});
        // The four rows are the three items and the child topic Jazz.
        EXPECT_EQ(list->GetItemCount(), 4) << "No keeps the row";
    }
    // a topic row among the selection is refused
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The selection now also holds row 3, the topic Jazz. One topic is enough to refuse the whole
    // deletion, and the text shown is a notice instead of the question.
    CMessageBoxRecorder rec;
    wxUIActionSimulator sim;
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return !rec.Boxes().empty(); }));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"Topics can only be delete from the Contents Pane."});
}

TEST_F(ShellFixture, SplitterStartsAtAQuarterAndHideLeftRestoresTheWidth) {
    CKorvoSplitterView* splitter = app->m_pSplitterView;
    wxSplitterWindow* wx = splitter->m_wndSplitter.GetSplitterWx();
    CRect client;
    splitter->GetClientRect(&client);
    // a quarter of the first layout's width; the window manager may trim the frame a little later
    EXPECT_NEAR(wx->GetSashPosition(), client.Width() / 4, 3);
    EXPECT_FALSE(splitter->IsLeftPaneHidden());
    // The position is remembered as measured rather than computed from the quarter, so the
    // comparison after showing the pane again can be exact.
    const int before = wx->GetSashPosition();

    ClickAt(Bar().m_btnHideLeft);  // the mouse: the bar posts to the frame, the frame to the splitter
    ASSERT_TRUE(PumpUntil([&] { return splitter->IsLeftPaneHidden(); }));
    EXPECT_EQ(Label(Bar().m_btnHideLeft), "Show Left");
    ClickAt(Bar().m_btnHideLeft);
    ASSERT_TRUE(PumpUntil([&] { return !splitter->IsLeftPaneHidden(); }));
    EXPECT_EQ(wx->GetSashPosition(), before);
    EXPECT_EQ(Label(Bar().m_btnHideLeft), "Hide Left");

    // a tree dragged narrower than 150 comes back 150 wide
    wx->SetSashPosition(100);
    Pump();
    // Sent straight to the splitter, so it takes effect before the call returns. The last
    // parameter is 1 to hide the pane and 0 to show it.
    splitter->SendMessage(UM_SHOW_LEFT_PANE, 1, 1);
    EXPECT_TRUE(splitter->IsLeftPaneHidden());
    splitter->SendMessage(UM_SHOW_LEFT_PANE, 1, 0);
    // The sash stood at 100 when the pane was hidden. Showing it again raises that to the minimum
    // of 150, while a wider position, as in the first half of this test, returns unchanged.
    EXPECT_EQ(wx->GetSashPosition(), 150);

    // the dragged width survives a resize of the main window
    wx->SetSashPosition(300);
    Pump();
    Frame()->GetFrameWx()->SetSize(1200, 800);
    PumpFor(50);
    EXPECT_EQ(wx->GetSashPosition(), 300);
}

TEST_F(ShellFixture, FrameRepostsShowLeftPaneAndStopWhileIdleOnlyMovesTheFocus) {
    // The frame answers 1 at once but passes the request on as a post, so the splitter changes
    // only when the loop runs. That is why a wait follows here and none is needed when the
    // splitter is addressed directly.
    EXPECT_EQ(Frame()->SendMessage(UM_SHOW_LEFT_PANE, 1, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return app->m_pSplitterView->IsLeftPaneHidden(); }));
    Frame()->SendMessage(UM_SHOW_LEFT_PANE, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return !app->m_pSplitterView->IsLeftPaneHidden(); }));

    ::SetFocus(app->m_hwndTreeView);
    // With nothing playing, a stop still moves the focus from the tree to the list. The title
    // stays plain and timer 1 is not left running.
    Frame()->SendMessage(UM_STOP, 0, 0);
    Pump();
    EXPECT_EQ(GetFocus(), app->m_hwndListView);
    EXPECT_EQ(Frame()->GetFrameWx()->GetTitle(), "KORVO");
    EXPECT_FALSE(Frame()->IsTimerRunning(1));
}

TEST(ControlsBarTime, FormatTime) {
    // The rows sit on both sides of each carry: 59 and 60, 3599 and 3600. For 3725 the parts are 1
    // hour, 2 minutes and 5 seconds. Hours do not wrap at a day, and from 100 on the field simply
    // grows wider.
    const std::pair<int, const char*> rows[] = {
        {0, "00:00:00"},    {59, "00:00:59"},   {60, "00:01:00"},    {61, "00:01:01"},      {3599, "00:59:59"},
        {3600, "01:00:00"}, {3725, "01:02:05"}, {36000, "10:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [s, text] : rows) EXPECT_EQ(CControlsBar::FormatTime(s).ToUtf8(), text) << s;
}

TEST_F(ShellFixture, BarFollowsTheFramesAnswers) {
    CControlsBar& bar = Bar();
    // SendMessage runs the bar's handler before it returns, so the checks in this test need no
    // pumping. Started enables the controls and sets the slider's range to 1000, which the
    // progress message below depends on.
    bar.SendMessage(UM_BAR_STARTED);
    EXPECT_TRUE(bar.m_sldProgress->IsEnabled());
    EXPECT_EQ(bar.m_sldProgress->GetMax(), 1000);
    EXPECT_EQ(Label(bar.m_stcProgress), "00:00:00");
    EXPECT_EQ(Label(bar.m_stcVolume), "50 %");
    EXPECT_EQ(bar.m_sldVolume->GetValue(), 50);
    // The first parameter is the time in seconds, the second the position in thousandths. The
    // slider stops at its maximum of 1000, but the stored position keeps the 1500 it was given.
    bar.SendMessage(UM_BAR_PROGRESS, 3725, 1500);
    EXPECT_EQ(bar.m_sldProgress->GetValue(), 1000) << "clamped";
    EXPECT_EQ(bar.m_nProgressPos, 1500);
    EXPECT_EQ(Label(bar.m_stcProgress), "01:02:05");
    bar.SendMessage(UM_BAR_PAUSED, 0, 1);
    // The button names what a click would do next, not the present state: Play while paused, Pause
    // while running.
    EXPECT_EQ(Label(bar.m_btnPause), "Play");
    bar.SendMessage(UM_BAR_PAUSED, 0, 0);
    EXPECT_EQ(Label(bar.m_btnPause), "Pause");
    bar.SendMessage(UM_BAR_MUTED, 0, 1);
    EXPECT_EQ(Label(bar.m_btnMute), "Unmute");
    bar.SendMessage(UM_BAR_VOLUME, 0, 70);
    EXPECT_EQ(Label(bar.m_stcVolume), "70 %");
    bar.m_bDragging = TRUE;  // while dragging only the label and the stored position move
    // The thumb belongs to the user during a drag, so the slider stays at 1000 and does not jump
    // to 300. The time label still follows.
    bar.SendMessage(UM_BAR_PROGRESS, 10, 300);
    EXPECT_EQ(bar.m_sldProgress->GetValue(), 1000);
    EXPECT_EQ(Label(bar.m_stcProgress), "00:00:10");
    bar.m_bDragging = FALSE;
    // After a stop the labels return to their captions and the volume slider drops to 0. Hide Left
    // stays enabled because it does not depend on playback.
    bar.SendMessage(UM_BAR_STOPPED);
    EXPECT_EQ(Label(bar.m_stcProgress), "Progress");
    EXPECT_EQ(Label(bar.m_stcVolume), "Volume");
    EXPECT_EQ(bar.m_sldVolume->GetValue(), 0);
    EXPECT_FALSE(bar.m_btnPause->IsEnabled());
    EXPECT_TRUE(bar.m_btnHideLeft->IsEnabled());
}

TEST_F(ShellFixture, SliderRulesFollowThePlayersState) {
    CControlsBar& bar = Bar();
    CLavPlayer& player = Frame()->m_player;
    CPostProbe probe(Frame()->m_hWnd);  // what the bar asks of the frame
    bar.SendMessage(UM_BAR_STARTED);
    // The bar only reads these; no graph exists and the frame never sees the requests.
    player.m_nState = PS_RUNNING;
    // The duration counts in units of 100 ns, so this stands for 600 seconds. A duration above 0
    // is what makes the bar treat the file as one that can be sought in.
    player.m_rtDuration = 600LL * 10000000;

    struct Row {
        int start, code;
        UINT msg;
        LPARAM target;
    };
    // A page is 200 and a line is 50, as 500 to 300 and 500 to 550 show. Results are kept between
    // 3 and 997: a page down from 900 would give 1100 and becomes 997, and a line up from 20 would
    // give -30 and becomes 3. TB_TOP goes to 5 rather than to 3.
    const Row rows[] = {
        {900, TB_PAGEDOWN, UM_SEEK_STEP, 997}, {20, TB_LINEUP, UM_SEEK_STEP, 3},
        {500, TB_TOP, UM_SEEK_STEP, 5},        {500, TB_BOTTOM, UM_SEEK_STEP, 997},
        {500, TB_PAGEUP, UM_SEEK_STEP, 300},   {500, TB_LINEDOWN, UM_SEEK_STEP, 550},
    };
    for (const Row& r : rows) {
        probe.got.clear();
        // Steps count from this stored position and not from where the slider's thumb happens to
        // be, so it is set anew for each row.
        bar.m_nProgressPos = r.start;
        bar.OnProgressScroll(r.code);
        ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); })) << r.code;
        EXPECT_EQ(probe.got[0], (Msg{r.msg, 0, r.target})) << "from " << r.start << " code " << r.code;
    }
    // dragging to the very left sends 1, never 0
    probe.got.clear();
    bar.m_sldProgress->SetValue(0);
    bar.OnProgressScroll(TB_THUMBTRACK);
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    // The middle value is 1 while the thumb is held and 0 when it is released, which is how the
    // frame tells the two apart. The slider itself is corrected to 1 as well.
    EXPECT_EQ(probe.got[0], (Msg{UM_SEEK_DRAG, 1, 1}));
    EXPECT_EQ(bar.m_sldProgress->GetValue(), 1);
    // The thumb report above began a drag. It has to end here, or the paused case below would
    // start as if the thumb were still held.
    bar.m_bDragging = FALSE;

    // paused: a click into the track puts the thumb back and asks nothing
    player.m_nState = PS_PAUSED;
    probe.got.clear();
    bar.m_nProgressPos = 400;
    // The toolkit has already moved the thumb to 600 by the time the bar hears of the click. The
    // bar therefore has to set it back to the stored 400 by itself.
    bar.m_sldProgress->SetValue(600);
    bar.OnProgressScroll(TB_PAGEDOWN);
    EXPECT_EQ(bar.m_sldProgress->GetValue(), 400);
    // releasing the thumb while paused resumes at the shown position
    bar.m_bDragging = TRUE;
    bar.OnReleasedCaptureProgress();
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    EXPECT_EQ(probe.got[0], (Msg{UM_SEEK_DRAG, 0, 400}));
    EXPECT_FALSE(bar.m_bDragging);

    // a live stream keeps the slider at 0
    player.m_nState = PS_RUNNING;
    // A duration of 0 marks a live stream, where there is no position to go to. Both the slider
    // and the stored position return to 0, so a later step cannot start from 300.
    player.m_rtDuration = 0;
    bar.m_sldProgress->SetValue(300);
    bar.OnProgressScroll(TB_THUMBTRACK);
    EXPECT_EQ(bar.m_sldProgress->GetValue(), 0);
    EXPECT_EQ(bar.m_nProgressPos, 0);

    // muted: the volume slider does not move; unmuted it posts from the stored percent
    player.m_bMuted = TRUE;
    // The slider says 80 and the stored percent says 40. While muted the stored value wins and the
    // slider goes back to 40. Once unmuted, the same move is accepted and 80 is posted.
    bar.m_nVolumePos = 40;
    bar.m_sldVolume->SetValue(80);
    bar.OnVolumeScroll(TB_THUMBTRACK);
    EXPECT_EQ(bar.m_sldVolume->GetValue(), 40);
    player.m_bMuted = FALSE;
    probe.got.clear();
    bar.m_sldVolume->SetValue(80);
    bar.OnVolumeScroll(TB_THUMBTRACK);
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    EXPECT_EQ(probe.got[0], (Msg{UM_SET_VOLUME, 1, 80}));
    EXPECT_EQ(Label(bar.m_stcVolume), "80 %");
    // the wheel steps by 2 from the stored percent
    probe.got.clear();
    bar.m_bWheel = TRUE;
    // The stored percent is 80 from the step before. The expected 82 is 80 + 2, not 79 + 2, so the
    // slider's own reading is not the base of the step. The middle value is 0 here, where a thumb
    // move posts 1.
    bar.m_sldVolume->SetValue(79);
    bar.OnVolumeScroll(TB_THUMBTRACK);
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    EXPECT_EQ(probe.got[0], (Msg{UM_SET_VOLUME, 0, 82}));

    // The faked state is taken back before the teardown, which would otherwise meet a player that
    // claims to run without having a graph.
    player.m_nState = PS_CLOSED;
    player.m_rtDuration = 0;
}

TEST_F(ShellFixture, ButtonsPostWithTheKeyboardFlag) {
    CControlsBar& bar = Bar();
    CPostProbe probe(Frame()->m_hWnd);
    // The buttons are disabled while nothing plays, and a disabled button takes neither clicks nor
    // focus. This message enables them without a real file.
    bar.SendMessage(UM_BAR_STARTED);
    PumpFor(30);

    ClickAt(bar.m_btnPause);  // the mouse
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    // The first parameter tells how the button was used: 0 for the mouse, 1 for the keyboard.
    EXPECT_EQ(probe.got[0], (Msg{UM_TOGGLE_PAUSE, 0, 0}));

    wxUIActionSimulator sim;
    probe.got.clear();
    bar.m_btnMute->SetFocus();
    Pump();
    sim.Char(WXK_RETURN);  // Enter clicks the focused button and says so
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    EXPECT_EQ(probe.got[0], (Msg{UM_TOGGLE_MUTE, 1, 0}));
    // The flag covers a single click. If it stayed set, the next mouse click would be reported as
    // coming from the keyboard.
    EXPECT_FALSE(bar.m_bEnterKey);

    probe.got.clear();
    bar.m_btnStop->SetFocus();
    Pump();
    sim.Char(' ');  // Space toggles pause instead of clicking Stop
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    PumpFor(50);
    // The whole list is compared, after a further 50 ms, so that a second message would show up. A
    // Space that also clicked the focused Stop button would add one.
    EXPECT_EQ(probe.got, (std::vector<Msg>{{UM_TOGGLE_PAUSE, 1, 0}}));

    // a held Space repeats its press: only the first one toggles, the next press does again
    probe.got.clear();
    // Several presses without a release between them imitate the keyboard's repeat. The release
    // re-arms the key, so the later Space brings the list to two entries.
    sim.KeyDown(WXK_SPACE);
    sim.KeyDown(WXK_SPACE);
    sim.KeyDown(WXK_SPACE);
    sim.KeyUp(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return !probe.got.empty(); }));
    PumpFor(100);
    EXPECT_EQ(probe.got, (std::vector<Msg>{{UM_TOGGLE_PAUSE, 1, 0}}));
    sim.Char(' ');
    ASSERT_TRUE(PumpUntil([&] { return probe.got.size() == 2; }));
}

TEST_F(ShellFixture, BarLayoutOneRowTwoRowsAndFlipped) {
    CControlsBar& bar = Bar();
    // The widths come from the bar's own initial rectangles, so the expected positions hold for
    // any font or theme. Indices 0 to 3 make up the slider group and 4 to 7 the button group, with
    // a spacing of 6 between controls.
    auto W = [&](int i) { return bar.m_rcInitial[i].Width(); };
    // the Record toggle goes with the buttons
    const int S = W(0) + W(1) + W(2) + W(3) + 24, B = W(4) + W(5) + W(6) + W(7) + 30 + bar.m_rcRecord.Width() + 6,
              H = bar.m_rcInitial[0].Height();
    auto x = [](wxWindow* w) { return w->GetPosition().x; };
    auto y = [](wxWindow* w) { return w->GetPosition().y; };

    // Ten pixels more than both groups need, so everything fits in one row. LayoutControls writes
    // the height it needs into the bottom of the rectangle, which is why the 10 passed in does not
    // matter.
    CRect wide{0, 0, S + B + 10, 10};
    bar.LayoutControls(wide);
    EXPECT_EQ(x(bar.m_sldVolume) + W(0), S + B + 10 - 6) << "right-aligned";
    EXPECT_LT(x(bar.m_btnHideLeft), x(bar.m_btnStop));
    EXPECT_EQ(x(bar.m_btnRecord) + bar.m_rcRecord.Width() + 6, x(bar.m_btnHideLeft)) << "left of Hide Left";
    EXPECT_GE(x(bar.m_btnRecord), 6) << "inside the bar";
    EXPECT_EQ(y(bar.m_btnHideLeft), bar.m_rcInitial[7].top);
    EXPECT_EQ(y(bar.m_btnRecord), bar.m_rcInitial[7].top);
    EXPECT_EQ(wide.bottom, bar.m_rcInitial[7].bottom + 6);

    // Ten pixels too few for one row, but enough for each group alone. The buttons move down by
    // the height H of one control, and the reported bottom grows by the same amount.
    CRect medium{0, 0, S + B - 10, 10};  // two rows, buttons right-aligned below
    bar.LayoutControls(medium);
    EXPECT_EQ(y(bar.m_btnHideLeft), bar.m_rcInitial[7].top + H);
    EXPECT_EQ(x(bar.m_btnMute) + W(4), S + B - 10 - 6);
    EXPECT_EQ(medium.bottom, bar.m_rcInitial[7].bottom + H + 6);

    // One pixel narrower than the button group, the first width at which right alignment would
    // push a button past the left edge.
    CRect narrow{0, 0, B - 1, 10};  // narrower than the buttons: left-aligned, order flipped
    bar.LayoutControls(narrow);
    EXPECT_EQ(x(bar.m_btnHideLeft), 6);
    EXPECT_LT(x(bar.m_btnHideLeft), x(bar.m_btnStop));
    EXPECT_LT(x(bar.m_btnStop), x(bar.m_btnPause));
    EXPECT_LT(x(bar.m_btnPause), x(bar.m_btnMute));
    EXPECT_EQ(x(bar.m_btnRecord), x(bar.m_btnMute) + W(4) + 6) << "after Mute";
    EXPECT_EQ(y(bar.m_btnRecord), y(bar.m_btnMute));
    EXPECT_EQ(x(bar.m_stcProgress), 6);
    EXPECT_LT(x(bar.m_stcProgress), x(bar.m_sldProgress));

    // docked, the bar takes the frame's width and the laid-out height
    const CSize docked = bar.CalcDynamicLayout(-1, LM_HORZDOCK);
    CRect frameRect;
    Frame()->GetClientRect(&frameRect);
    EXPECT_EQ(docked.cx, frameRect.Width());
    EXPECT_EQ(docked.cy, bar.m_rcInitial[7].bottom + 6);
    EXPECT_EQ(bar.CalcDynamicLayout(0, LM_MRUWIDTH), bar.m_sizeDefault);
}

TEST_F(ShellFixture, ExitAsksToSaveAfterAChangeOnly) {
    {
        CMessageBoxRecorder rec;
        // Saving clears the modified flag, so closing finds nothing to ask about. An unexpected
        // question would end up in the recorder and fail the last check.
        Frame()->ExecuteCommand(32781);  // Save Contents
        EXPECT_EQ(Doc()->m_bModified, 0);
        EXPECT_TRUE(Frame()->GetFrameWx()->Close());
        PumpFor(30);
        EXPECT_TRUE(rec.Boxes().empty());
    }
}

TEST_F(ShellFixture, ExitPromptAfterAChange) {
    CMessageBoxRecorder rec;
    rec.PushAnswer(IDNO);
    Doc()->m_bModified = 1;
    Frame()->GetFrameWx()->Close();
    // The toolkit destroys a top-level window later, from the event loop, so the frame is gone
    // only after pumping.
    PumpFor(30);
    ASSERT_EQ(rec.Texts(), std::vector<std::string>{"Save Changes to Contents?"});
    EXPECT_EQ(rec.Boxes()[0].nType, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    // No discards the changes but does not stop the exit, so the window closes all the same.
    EXPECT_EQ(GetMainFrame(), nullptr);
}

TEST_F(ShellFixture, TheNameHeadingSortsTheTopicBothWays) {
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    wxListCtrl* list = listView->GetListCtrl();
    auto clickName = [&] {
        // The heading click is built by hand and given straight to the list's handlers. It needs
        // no pointer position, and the sort is finished when ProcessEvent returns.
        wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
        click.SetEventObject(list);
        click.m_col = 0;
        list->GetEventHandler()->ProcessEvent(click);
    };
    // the favourites view is never sorted
    clickName();
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Jazz FM", "Trip"}));
    // The favourites are gathered from many topics and have no stored order of their own to
    // change. The click must therefore leave the document unmodified, or the exit would ask to
    // save.
    EXPECT_EQ(Doc()->m_bModified, 0);

    CNodeArray radio;
    radio.Add(CNodeItem(u"Radio", 0));
    ASSERT_TRUE(Doc()->ShowTopic(radio));
    clickName();  // "Talk" is not below "List": ascending
    // Only the items are sorted; the child topic Jazz stays last although it would come first by
    // name.
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"List", "News", "Talk", "Jazz"}));
    EXPECT_EQ(Doc()->m_bModified, 1) << "the Contents itself is sorted";
    clickName();
    // The direction follows from the present order and not from a remembered flag: List now stands
    // before Talk, so this click sorts downwards.
    EXPECT_EQ(ListColumn(list, 0), (std::vector<std::string>{"Talk", "News", "List", "Jazz"}));
}

TEST_F(ShellFixture, TabFromTheBarsLastControlGoesToThePanes) {
    CControlsBar& bar = Bar();
    // Enables the volume slider, which could not take the focus while nothing plays.
    bar.SendMessage(UM_BAR_STARTED);
    wxUIActionSimulator sim;
    sim.MouseMove(bar.m_sldVolume->GetScreenPosition() + wxPoint(5, 5));
    bar.m_sldVolume->SetFocus();
    Pump();
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == app->m_hwndTreeView; }));
    // with the left pane hidden the list is next
    app->m_pSplitterView->SendMessage(UM_SHOW_LEFT_PANE, 1, 1);
    bar.m_sldVolume->SetFocus();
    Pump();
    sim.Char(WXK_TAB);
    // The hidden tree is skipped. Without this rule the focus would go to a pane that the user
    // cannot see.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == app->m_hwndListView; }));
    // Tab in the tree goes to the list
    ::SetFocus(app->m_hwndTreeView);
    app->m_pSplitterView->SendMessage(UM_SHOW_LEFT_PANE, 1, 0);
    Pump();
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == app->m_hwndListView; }));
    // and Tab in the list goes to the controls bar
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == app->m_hwndControlsBar; }));
}

TEST_F(ShellFixture, CopyAsTextPutsTheRecordLayoutOnTheClipboard) {
    const auto clipboard = [] {
        wxClipboardLocker lock;
        wxTextDataObject text;
        // A failed lock or an absent text gives \"(none)\", which cannot be mistaken for an empty
        // text on the clipboard.
        return !!lock && wxTheClipboard->GetData(text) ? text.GetText().utf8_string() : std::string("(none)");
    };
    const CMediaItem item = MakeItem(MT_AUDU, "Jazz FM", "http://127.0.0.1:9/jazz.mp3", {"Radio", "Jazz"}, 1);
    ASSERT_TRUE(CKorvoListView::CopyItemToClipboard(item));
    // Each field takes two lines, a number and then its value, and every line ends in CR LF. The
    // topic path is one value joined by a comma, and the favourite flag 1 is written as yes.
    EXPECT_EQ(clipboard(),
              "0\r\nAUDU\r\n6\r\nRadio,Jazz\r\n7\r\nyes\r\n10\r\nJazz FM\r\n11\r\nhttp://127.0.0.1:9/jazz.mp3\r\n");
    // a line break inside a value would split the record when it is pasted back
    const CMediaItem broken = MakeItem(MT_AUDU, "Two\r\nLines", "http://127.0.0.1:9/a\nb", {"Radio"}, 0);
    ASSERT_TRUE(CKorvoListView::CopyItemToClipboard(broken));
    EXPECT_EQ(clipboard(), MediaRecordClipboardText(broken).ToUtf8());
    EXPECT_EQ(clipboard().find("Two\r\nLines"), std::string::npos);
}

TEST_F(ShellFixture, TheControlsBarFloatsAndDocksAgain) {
    CControlsBar& bar = Bar();
    wxWindow* frameWx = Frame()->GetFrameWx();
    bar.Float(true);
    Pump();
    EXPECT_TRUE(bar.IsFloating());
    // Floating moves the bar to another parent window, so code must not assume that its parent is
    // the main frame. The controls move along with it and stay visible.
    EXPECT_NE(bar.GetWx()->GetParent(), frameWx);
    EXPECT_TRUE(bar.m_btnHideLeft->IsShown());
    // the right pane takes the bar's place at the top
    EXPECT_EQ(app->m_pSplitterView->GetWx()->GetPosition().y, 0);
    bar.Float(false);
    Pump();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetWx()->GetParent(), frameWx);
    // The splitter starts exactly where the docked bar ends, so the layout has been run again and
    // the space given up while floating is taken back.
    EXPECT_EQ(app->m_pSplitterView->GetWx()->GetPosition().y, bar.GetWx()->GetSize().y);
}

TEST_F(ShellFixture, FocusArrivingInAnEmptySelectionTakesTheFirstRow) {
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    listView->GetListCtrl()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    ::SetFocus(app->m_hwndTreeView);
    // The focus has to be really gone from the list before it returns. Otherwise no focus event
    // would arrive and the rule would not be exercised.
    Pump();
    ::SetFocus(app->m_hwndListView);
    ASSERT_TRUE(PumpUntil([&] { return listView->GetSelectedCount() == 1; }));
    EXPECT_EQ(listView->GetFirstSelected(), 0);
    // The view's own current row must agree with the selection shown, so both are checked.
    EXPECT_EQ(listView->m_nCurItem, 0);
}

TEST(MainFrameTitle, TitleForAPathWithoutAMediaName) {
    // A file path is cut after its last slash or backslash, and a name without either is used
    // whole. A URL keeps its full text despite its slashes. In the last row the separator is the
    // very first character, and the plain title is used.
    const std::pair<const char*, const char*> rows[] = {
        {"/home/me/music/a.mp3", "KORVO:  a.mp3"},
        {"C:\\Music\\a.mp3", "KORVO:  a.mp3"},
        {"http://h/x.mp3", "KORVO:  http://h/x.mp3"},
        {"a.mp3", "KORVO:  a.mp3"},
        {"\\a.mp3", "KORVO"},
    };
    for (const auto& [path, title] : rows)
        EXPECT_EQ(CMainFrame::TitleForPath(CString(path), u"KORVO:  %s", u"KORVO").ToUtf8(), title) << path;
}

namespace {
// Starts on the default files that ship beside the program.
class StarterFixture : public ShellFixture {
protected:
    // Reads the shipped file in place of the small default library. SetUp then writes it out
    // again, so the test starts from a file that went through one reading and one writing.
    void FillContents(CKorvoDoc& doc) override {
        const std::filesystem::path bin = GetModuleFolder().ToUtf8();
        ASSERT_TRUE(doc.ReadContentsFile(CString::FromUtf8((bin / "KorvoContents.dat").string())));
    }
    static std::string Bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
}  // namespace

TEST_F(StarterFixture, FirstStartSeedsTheStarterLibraryAndShowsItsFavourites) {
    const std::filesystem::path data = root / "data" / "Korvo", bin = GetModuleFolder().ToUtf8();
    // The comparison is byte for byte, so reading and writing the Contents must preserve the file
    // exactly. Any change to the format's spelling, order or line ends shows up here.
    EXPECT_EQ(Bytes(data / "KorvoContents.dat"), Bytes(bin / "KorvoContents.dat"));
    EXPECT_EQ(Bytes(data / "RadioBrowse.dat"), Bytes(bin / "RadioBrowse.dat"));
    EXPECT_GT(Doc()->m_rbDb.m_stations.GetSize(), 50000);

    auto* tree = static_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView))->GetTreeCtrl();
    EXPECT_EQ(TreeRootTexts(tree), (std::vector<std::string>{"Favorites", "Radio", "News"}));
    CMediaArray favourites;
    CNodesArArray paths;
    int count = 0;
    // The expected names come from the document and not from a fixed list, so the starter library
    // can change without touching this check. The view must show them in the order in which they
    // are gathered.
    ASSERT_TRUE(Doc()->m_Contents.GatherFavorites(favourites, paths, count));
    std::vector<std::string> names;
    for (const CMediaItem& item : favourites) names.push_back(item.m_strName.ToUtf8());
    auto* list = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
    EXPECT_EQ(ListColumn(list, 0), names);
}

namespace {
// Favourites whose names and URLs are wide, narrow, kerned, joined by shaping or of scripts
// the width bound does not cover, in an order where later rows widen the columns again.
class WideRowsFixture : public ShellFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        const char* const names[] = {
            "Short",
            "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV",
            "WAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWAWA",
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
            "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
            "\u65e5\u672c\u8a9e\u306e\u5c40\u540d\u65e5\u672c\u8a9e\u306e\u5c40\u540d\u65e5\u672c\u8a9e",
            "\u041c\u043e\u0441\u043a\u0432\u0430 \u0420\u0430\u0434\u0438\u043e \u039a\u03bb\u03b1\u03c3\u03b9"
            "\u03ba\u03cc \u041c\u043e\u0441\u043a\u0432\u0430 \u041c\u043e\u0441\u043a\u0432\u0430",
            "Station MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
        };
        int i = 0;
        for (const char* name : names) {
            // Each URL is 8 letters longer than the one before, from 0 in the first row to 56 in
            // the eighth. A fit that stopped looking after the first wide row would come out too
            // narrow.
            const std::string url = "http://127.0.0.1:9/" + std::string(static_cast<size_t>(8 * i), 'W') + ".mp3";
            doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, name, url.c_str(), {"Radio", "Wide"}, 1), FALSE);
            ++i;
        }
        // An item without a topic still appears among the favourites and has an empty topic cell.
        // It is the ninth row.
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "No topic", "http://127.0.0.1:9/n", {}, 1), FALSE);
    }
};
}  // namespace

TEST_F(WideRowsFixture, ColumnFitMatchesMeasuringEveryRow) {
    auto* listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    wxListCtrl* list = listView->GetListCtrl();
    ASSERT_EQ(list->GetItemCount(), 9);
    wxClientDC dc(list);
    // The device context must carry the list's font, or the expected widths would be measured with
    // different letters from those the list draws.
    dc.SetFont(list->GetFont());
    CTextWidthBound bound(dc);
    auto exact = [&](const CString& s) { return bound.Exact(s); };
    // every row measured, as the fit is defined
    int widths[5] = {278, 126, 121, 83, 566};
    // Every cell gets the width of two capital X as padding, measured in the same font.
    const int p = exact(u"XX");
    for (CMediaItem item : listView->m_RowItems) {
        const int b = bound.Of(item.m_strName);
        // A negative bound means that the text is not covered and must be measured. Otherwise the
        // bound may be too large but not too small: a row whose bound seems to fit is only safely
        // skipped if its real width fits too.
        if (b >= 0) { EXPECT_GE(b, exact(item.m_strName)) << item.m_strName.ToUtf8(); }
        // The extra 32 is added to the result but is not part of the test, so the order of rows
        // matters. With a padding of 20, a name of 300 makes the column 352; a following name of
        // 320 needs 340 and changes nothing, while on its own it would give 372.
        if (exact(item.m_strName) + p > widths[0]) widths[0] = exact(item.m_strName) + p + 32;
        widths[1] = std::max(widths[1], exact(item.GetTypeName()) + p);
        widths[2] = std::max(widths[2], exact(item.GetTopicName()) + p);
        // This column depends on its heading alone, so the starting 83 is overwritten and not used
        // as a minimum.
        widths[3] = exact(u"Favorite") + p;
        widths[4] = std::max(widths[4], exact(item.m_strUrl) + p);
    }
    // The stored widths are emptied first, so the five found afterwards can only come from this
    // call.
    Doc()->m_ColumnWidths.RemoveAll();
    listView->AutoSizeColumns();
    ASSERT_EQ(Doc()->m_ColumnWidths.GetSize(), 5);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Doc()->m_ColumnWidths[c], widths[c]) << "column " << c;
    // Guards the test itself: if no row went beyond the starting widths, the comparison above
    // would pass without trying the widening.
    EXPECT_GT(widths[0], 278) << "the rows are wide enough to widen the name column";
    EXPECT_GT(widths[4], 566);
}

// The panes show the desktop's normal font until the user chooses one with the font commands.
TEST_F(ShellFixture, PanesUseTheDesktopsFontUntilTheUserChoosesOne) {
    wxTreeCtrl* tree = dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView))->GetTreeCtrl();
    wxListCtrl* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
    // Read from the system at run time, so the expectation follows whatever font the machine uses.
    const wxFont desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    EXPECT_EQ(tree->GetFont().GetPointSize(), desktop.GetPointSize());
    EXPECT_EQ(list->GetFont().GetPointSize(), desktop.GetPointSize());
    EXPECT_EQ(tree->GetFont().GetFaceName(), desktop.GetFaceName());
    // a chosen one, even of the same size as the built-in default, is the user's
    LOGFONTW chosen = DefaultPaneFont();
    // Only the face differs from the built-in default. The size stays equal, so a check by size
    // alone could not tell that the user has chosen a font.
    SetFaceName(chosen, u"Serif");
    Doc()->m_LeftPaneFont = chosen;
    Doc()->UpdateAllViews(nullptr, HINT_TREE_FONT);
    EXPECT_EQ(tree->GetFont().GetPointSize(), FontFromLogFont(chosen).GetPointSize());
    EXPECT_EQ(tree->GetFont().GetFaceName(), "Serif");
    // The left pane's font was the only one set and the hint names the tree, so the list must keep
    // the desktop's font.
    EXPECT_EQ(list->GetFont().GetPointSize(), desktop.GetPointSize());
}
