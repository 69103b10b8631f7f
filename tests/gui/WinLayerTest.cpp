// The window layer on real wx windows: handles, posted and sent messages, message tables,
// timers, the message box dialog, native window ids and dialog data exchange.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <vector>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "platform/core/MessageBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxStyle.h"
#include "platform/win/Wnd.h"

namespace {
using Msg = std::tuple<UINT, WPARAM, LPARAM>;

// Keeps a record of each message, timer tick and command that reaches it, so a test can compare
// what arrived with what was sent. The two message handlers return different values, 42 and 7, so
// the result of a send shows which one ran.
class CProbeWnd : public CWnd {
public:
    std::vector<Msg> got;
    std::vector<UINT_PTR> ticks;
    int commands = 0;
    // These two flags make OnTimer act on its own timer or window while the tick is still being
    // handled.
    bool killInTick = false;
    bool destroyInTick = false;

    LRESULT OnStop(WPARAM w, LPARAM l) {
        got.emplace_back(UM_STOP, w, l);
        return 42;
    }
    LRESULT OnPause(WPARAM w, LPARAM l) {
        got.emplace_back(UM_TOGGLE_PAUSE, w, l);
        return 7;
    }
    void OnTimer(UINT_PTR nIDEvent) {
        // The tick is recorded before the timer or window goes, so a test sees exactly one entry
        // even when the window is destroyed in this call. The probe is a local of the test body
        // and outlives its window.
        ticks.push_back(nIDEvent);
        if (killInTick) KillTimer(nIDEvent);
        if (destroyInTick) DestroyWindow();
    }
    void OnHelp() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_MESSAGE(UM_STOP, OnStop)
ON_MESSAGE(UM_TOGGLE_PAUSE, OnPause)
ON_WM_TIMER()
ON_COMMAND(32786, OnHelp)
END_MESSAGE_MAP()

// A subclass replaces one handler and inherits the rest of the table.
class CDerivedProbe : public CProbeWnd {
public:
    LRESULT OnStopDerived(WPARAM w, LPARAM l) {
        // The offset of 1000 marks the entry as coming from this handler; with the result 43
        // instead of 42 it tells the two classes apart.
        got.emplace_back(UM_STOP + 1000, w, l);
        return 43;
    }
    DECLARE_MESSAGE_MAP()
};

// The second argument names the table searched next: UM_TOGGLE_PAUSE has no entry here, so it is
// found in CProbeWnd's table and runs OnPause.
BEGIN_MESSAGE_MAP(CDerivedProbe, CProbeWnd)
ON_MESSAGE(UM_STOP, OnStopDerived)
END_MESSAGE_MAP()

class WinLayer : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "layer test", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
        Pump();
    }
    void TearDown() override {
        // A wx top-level window is deleted later from the event loop, not inside Destroy, so the
        // Pump after it is what really removes the frame before the next test.
        frame->Destroy();
        Pump();
    }
    template <class T>
    T* Make(T& wnd) {
        // The panel is a child of the frame, so wx owns it and the probe is only attached to it.
        // Attaching is also what gives the probe its m_hWnd.
        wnd.Attach(new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 100)));
        return &wnd;
    }
    wxFrame* frame = nullptr;
};
}  // namespace

TEST_F(WinLayer, PostQueuesToTheLoopAndRefusesWindowsThatAreGone) {
    CProbeWnd wnd;
    Make(wnd);
    // A copy is needed because m_hWnd is cleared when the window goes, and the checks below use
    // the handle after that.
    HWND h = wnd.m_hWnd;
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(PostMessage(h, UM_STOP, 1, 2));
    EXPECT_TRUE(wnd.got.empty()) << "posted, not sent";
    ASSERT_TRUE(PumpUntil([&] { return !wnd.got.empty(); }));
    EXPECT_EQ(wnd.got, (std::vector<Msg>{{UM_STOP, 1, 2}}));

    // posted, then the window goes before the loop runs: dropped, no crash
    EXPECT_TRUE(PostMessage(h, UM_STOP, 3, 4));
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, UM_STOP, 5, 6));
    // A send to a dead handle gives 0, not the 42 that OnStop would return.
    EXPECT_EQ(SendMessage(h, UM_STOP, 0, 0), 0);
    PumpFor(50);
    // Still only the first message: neither the one queued before the window went nor the later
    // attempts reached the handler.
    EXPECT_EQ(wnd.got.size(), 1u);
    EXPECT_FALSE(PostMessage(nullptr, UM_STOP, 0, 0));
}

TEST_F(WinLayer, HandlesAreNeverReusedAndDieWithTheirWxWindow) {
    CProbeWnd a, b;
    Make(a);
    HWND first = a.m_hWnd;
    a.DestroyWindow();
    // Made only after the first window is gone, when its handle value would be free to come up
    // again.
    Make(b);
    EXPECT_NE(b.m_hWnd, first);
    HWND hb = b.m_hWnd;
    // This goes past DestroyWindow, so the probe has to learn from the wx side that its window
    // died and clear its handle.
    delete b.GetWx();  // the wx side goes first (a parent destroying its children)
    EXPECT_EQ(b.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hb));
}

TEST_F(WinLayer, PostsFromWorkerThreadsArriveInOrderPerThread) {
    CProbeWnd wnd;
    Make(wnd);
    HWND h = wnd.m_hWnd;
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t] {
            // wParam carries the thread and lParam a running number, which lets the check below
            // follow each thread's sequence on its own. No order between threads is expected.
            for (int i = 0; i < kEach; ++i) PostMessage(h, UM_STOP, static_cast<WPARAM>(t), i);
        });
    // The loop does not run during these joins, so a post must return without waiting for the
    // handler. All 4 * 200 = 800 messages are then waiting when the pumping starts.
    for (auto& th : threads) th.join();
    ASSERT_TRUE(PumpUntil([&] { return wnd.got.size() == kThreads * kEach; }));
    // Starting from -1 makes 0 the first number expected. After 0 and 1 only a 2 passes, so a
    // lost, doubled or swapped message fails.
    std::vector<LPARAM> last(kThreads, -1);
    for (const Msg& m : wnd.got) {
        const auto t = std::get<1>(m);
        EXPECT_EQ(std::get<2>(m), last[t] + 1) << "thread " << t;
        last[t] = std::get<2>(m);
    }
}

TEST_F(WinLayer, SendRunsTheHandlerAtOnceAndReturnsItsResult) {
    CProbeWnd wnd;
    Make(wnd);
    // Nothing is pumped between the send and the checks, so the handler must have run inside the
    // call.
    EXPECT_EQ(SendMessage(wnd.m_hWnd, UM_TOGGLE_PAUSE, 9, 8), 7);
    EXPECT_EQ(wnd.got, (std::vector<Msg>{{UM_TOGGLE_PAUSE, 9, 8}}));
    // from a worker the handler still runs on this thread, and the worker gets the result
    std::atomic<LRESULT> result{-1};
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread worker([&] { result = SendMessage(wnd.m_hWnd, UM_STOP, 0, 0); });
    // The worker's send needs this thread's loop to run the handler, so the pumping comes before
    // the join; joining first would leave both threads waiting for each other. The starting -1
    // means no result yet, as OnStop returns 42.
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(std::this_thread::get_id(), uiThread);
    EXPECT_EQ(wnd.got.size(), 2u);
}

TEST_F(WinLayer, MessageTablesChainToTheBaseClass) {
    CDerivedProbe wnd;
    Make(wnd);
    EXPECT_EQ(wnd.SendMessage(UM_STOP, 1, 1), 43);         // replaced in the subclass
    EXPECT_EQ(wnd.SendMessage(UM_TOGGLE_PAUSE, 2, 2), 7);  // inherited
    EXPECT_EQ(wnd.SendMessage(UM_SEEK_DRAG, 3, 3), 0);     // no entry: default
    // UM_SEEK_DRAG leaves no trace here, since neither table has an entry for it.
    EXPECT_EQ(wnd.got, (std::vector<Msg>{{UM_STOP + 1000, 1, 1}, {UM_TOGGLE_PAUSE, 2, 2}}));
    EXPECT_TRUE(wnd.OnCmdMsg(32786));
    EXPECT_FALSE(wnd.OnCmdMsg(32787));
    EXPECT_EQ(wnd.SendMessage(WM_COMMAND, 32786, 0), 1);
    // One run came from OnCmdMsg and one from WM_COMMAND, which carries the command id in wParam.
    // The unknown id 32787 ran nothing.
    EXPECT_EQ(wnd.commands, 2);
}

TEST_F(WinLayer, TimersTickWithTheirIdsUntilKilled) {
    CProbeWnd wnd;
    Make(wnd);
    EXPECT_EQ(wnd.SetTimer(1, 20), 1u);
    EXPECT_EQ(wnd.SetTimer(7, 20), 7u);
    ASSERT_TRUE(PumpUntil([&] {
        return std::count(wnd.ticks.begin(), wnd.ticks.end(), 1u) >= 2 &&
               std::count(wnd.ticks.begin(), wnd.ticks.end(), 7u) >= 2;
    }));
    EXPECT_TRUE(wnd.KillTimer(1));
    // Killing reports whether there was a running timer: timer 1 has just been stopped, and timer
    // 3 was never set.
    EXPECT_FALSE(wnd.KillTimer(1));
    EXPECT_FALSE(wnd.KillTimer(3));
    EXPECT_FALSE(wnd.IsTimerRunning(1));
    EXPECT_TRUE(wnd.IsTimerRunning(7));
    wnd.KillTimer(7);
    // Lets anything already queued arrive before the count is taken, so that a late tick is not
    // mistaken for a timer that still runs.
    Pump();
    const size_t count = wnd.ticks.size();
    PumpFor(80);
    EXPECT_EQ(wnd.ticks.size(), count);
}

TEST_F(WinLayer, TimerMayKillItselfOrDestroyItsWindowInItsTick) {
    CProbeWnd once;
    Make(once);
    once.killInTick = true;
    once.SetTimer(1, 10);
    ASSERT_TRUE(PumpUntil([&] { return !once.ticks.empty(); }));
    // Six periods of the 10 ms timer, enough for one that survived its own kill to show up as a
    // second tick.
    PumpFor(60);
    EXPECT_EQ(once.ticks.size(), 1u);

    CProbeWnd gone;
    Make(gone);
    gone.destroyInTick = true;
    gone.SetTimer(2, 10);
    ASSERT_TRUE(PumpUntil([&] { return !gone.ticks.empty(); }));
    PumpFor(60);
    EXPECT_EQ(gone.ticks.size(), 1u);
    EXPECT_EQ(gone.m_hWnd, nullptr);
}

TEST(MessageBoxStyle, FlagsGiveButtonsAndIcons) {
    struct Row {
        UINT type;
        long style;
    };
    // Buttons and icon are translated separately and then combined: MB_YESNOCANCEL gives both
    // wxYES_NO and wxCANCEL, and a type without an icon gives wxICON_NONE explicitly.
    const Row rows[] = {
        {MB_OK, wxOK | wxICON_NONE},
        {MB_YESNO | MB_ICONINFORMATION, wxYES_NO | wxICON_INFORMATION},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, wxOK | wxCANCEL | wxICON_WARNING},
        {MB_YESNOCANCEL | MB_ICONQUESTION, wxYES_NO | wxCANCEL | wxICON_QUESTION},
        {MB_OK | MB_ICONERROR, wxOK | wxICON_ERROR},
    };
    for (const Row& r : rows) EXPECT_EQ(MessageBoxStyleFromType(r.type), r.style) << r.type;
    EXPECT_EQ(MessageBoxResultFromWx(wxID_YES), IDYES);
    EXPECT_EQ(MessageBoxResultFromWx(wxID_NO), IDNO);
    EXPECT_EQ(MessageBoxResultFromWx(wxID_OK), IDOK);
    EXPECT_EQ(MessageBoxResultFromWx(wxID_CANCEL), IDCANCEL);
}

namespace {
// Filled by AnswerNo while MessageBox blocks the test, and read after it returns.
struct SeenDialog {
    std::string text, title;
    int messageType = -1;
    bool hasYes = false, hasNo = false, hasOk = false;
    int tries = 0;
};

// Answers the first visible GTK message dialog with No, noting what it showed.
gboolean AnswerNo(gpointer data) {
    auto* seen = static_cast<SeenDialog*>(data);
    GList* windows = gtk_window_list_toplevels();
    bool answered = false;
    for (GList* l = windows; l && !answered; l = l->next) {
        if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
        GtkDialog* dlg = GTK_DIALOG(l->data);
        gchar* text = nullptr;
        GtkMessageType type = GTK_MESSAGE_OTHER;
        // The text comes back as a new copy that must be freed, while the title read below stays
        // the window's own.
        g_object_get(dlg, "text", &text, "message-type", &type, nullptr);
        seen->text = text ? text : "";
        g_free(text);
        seen->title = gtk_window_get_title(GTK_WINDOW(dlg)) ? gtk_window_get_title(GTK_WINDOW(dlg)) : "";
        seen->messageType = type;
        seen->hasYes = gtk_dialog_get_widget_for_response(dlg, GTK_RESPONSE_YES) != nullptr;
        seen->hasNo = gtk_dialog_get_widget_for_response(dlg, GTK_RESPONSE_NO) != nullptr;
        seen->hasOk = gtk_dialog_get_widget_for_response(dlg, GTK_RESPONSE_OK) != nullptr;
        // Comes after all the reading, because the response ends the dialog.
        gtk_dialog_response(dlg, GTK_RESPONSE_NO);
        answered = true;
    }
    // Frees the list only; the windows in it belong to GTK.
    g_list_free(windows);
    // Runs again until a dialog was answered or the 201st tick without one. At the 20 ms interval
    // the test uses, that is about four seconds.
    return answered || ++seen->tries > 200 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}
}  // namespace

TEST(MessageBoxDialog, ShowsTextCaptionIconAndYesNo) {
    InstallWxMessageBoxHandler();
    SeenDialog seen;
    // Set up before the box opens, since MessageBox does not return until the dialog is answered;
    // the timeout fires from the dialog's own loop.
    g_timeout_add(20, &AnswerNo, &seen);
    const int answer = MessageBox(nullptr, u"Save Changes to Contents?", u"Korvo", MB_YESNO | MB_ICONINFORMATION);
    InstallUnexpectedBoxHandler();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.text, "Save Changes to Contents?");
    EXPECT_EQ(seen.title, "Korvo");
    EXPECT_EQ(seen.messageType, GTK_MESSAGE_INFO);
    EXPECT_TRUE(seen.hasYes);
    EXPECT_TRUE(seen.hasNo);
    EXPECT_FALSE(seen.hasOk);
}

namespace {
// Returns null when no message dialog shows, and the last one in GTK's list when several do. The
// pointer is borrowed and is looked up anew for each use, as the dialog may close in between.
GtkDialog* VisibleMessageDialog() {
    GtkDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next)
        if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_DIALOG(l->data);
    g_list_free(windows);
    return found;
}
}  // namespace

TEST(MessageBoxDialog, YesNoIsNotAnsweredByEscOrTheCloseBox) {
    InstallWxMessageBoxHandler();
    bool openAfterEsc = false, openAfterClose = false;
    // The steps run while MessageBox below blocks: Esc at 500 ms, a look and a close request at
    // 900, a second look and the Yes at 1400. Each look comes before the next action, so it shows
    // what the previous one did.
    realinput::After(500, [] { realinput::Key(XK_Escape); });
    realinput::After(900, [&] {
        openAfterEsc = VisibleMessageDialog() != nullptr;
        if (GtkDialog* dlg = VisibleMessageDialog()) realinput::CloseByWindowManager(dlg);
    });
    realinput::After(1400, [&] {
        openAfterClose = VisibleMessageDialog() != nullptr;
        if (GtkDialog* dlg = VisibleMessageDialog()) gtk_dialog_response(dlg, GTK_RESPONSE_YES);
    });
    // a last resort so a failing run cannot hang
    realinput::After(3000, [] {
        if (GtkDialog* dlg = VisibleMessageDialog()) gtk_dialog_response(dlg, GTK_RESPONSE_CANCEL);
    });
    const int answer = MessageBox(nullptr, u"Save Changes to Contents?", u"Korvo", MB_YESNO | MB_ICONINFORMATION);
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(answer, IDYES);
    // a box with only OK is still closed by Esc
    realinput::After(500, [] { realinput::Key(XK_Escape); });
    realinput::After(3000, [] {
        if (GtkDialog* dlg = VisibleMessageDialog()) gtk_dialog_response(dlg, GTK_RESPONSE_CANCEL);
    });
    const auto start = std::chrono::steady_clock::now();
    MessageBox(nullptr, u"Done.", u"Korvo", MB_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // Esc ends the box about 500 ms after the callbacks were set, which leaves some 2500 ms until
    // the last resort is due. Without this wait it would fire in a later test and could cancel
    // that test's dialog.
    PumpFor(2600);  // the last resort runs on an empty screen
    InstallUnexpectedBoxHandler();
}

TEST_F(WinLayer, NativeWindowIdForLiveWindowsOnly) {
    CProbeWnd wnd;
    Make(wnd);
    Pump();
    const std::uintptr_t xid = GetNativeWindowId(wnd.m_hWnd);
    EXPECT_NE(xid, 0u);
    EXPECT_EQ(GetNativeWindowId(wnd.m_hWnd), xid) << "stable";
    CProbeWnd other;
    Make(other);
    EXPECT_NE(GetNativeWindowId(other.m_hWnd), xid) << "each window its own";
    // Kept aside because the probe loses its handle in DestroyWindow, and the lookup must be tried
    // with the old value.
    HWND h = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_EQ(GetNativeWindowId(h), 0u);
}

namespace {
// The numeric names become the control ids that the DDX calls and GetDlgItemWx use, so they have
// to match the numbers in CDdxDialog.
const char* kTestXrc = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="IDD_TEST_DDX">
    <title>DDX</title>
    <object class="wxTextCtrl" name="1001"><pos>7,7d</pos><size>100,12d</size></object>
    <object class="wxTextCtrl" name="1002"><pos>7,24d</pos><size>40,12d</size></object>
    <object class="wxCheckBox" name="1003"><pos>7,41d</pos><size>60,10d</size><label>Check</label></object>
    <object class="wxButton" name="wxID_OK"><pos>7,60d</pos><size>50,14d</size><label>OK</label></object>
  </object>
</resource>)";

class CDdxDialog : public CDialog {
public:
    CDdxDialog() : CDialog("IDD_TEST_DDX") {}
    CString m_strName = u"start";
    int m_nCount = 5;
    int m_bFlag = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The same calls serve both directions, filling the controls from the members and reading
        // them back. Each DDV check follows the DDX line of its member, so on reading it tests the
        // value just taken from the control.
        DDX_Text(pDX, 1001, m_strName);
        DDV_MaxChars(pDX, m_strName, 8);
        DDX_Text(pDX, 1002, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 0, 100);
        DDX_Check(pDX, 1003, m_bFlag);
    }
};
}  // namespace

TEST(DialogDataExchange, FillsValidatesAndReportsWithTheStandardTexts) {
    // The process id keeps test runs going on at the same time from sharing the file.
    const auto path = std::filesystem::temp_directory_path() / ("korvo-ddx-" + std::to_string(::getpid()) + ".xrc");
    // The temporary stream closes at the end of this statement, so the whole template is on disk
    // before it is loaded.
    std::ofstream(path) << kTestXrc;
    ASSERT_TRUE(wxXmlResource::Get()->Load(path.string()));
    CDdxDialog dlg;
    ASSERT_TRUE(dlg.Create());
    auto* name = dynamic_cast<wxTextCtrl*>(dlg.GetDlgItemWx(1001));
    auto* count = dynamic_cast<wxTextCtrl*>(dlg.GetDlgItemWx(1002));
    auto* flag = dynamic_cast<wxCheckBox*>(dlg.GetDlgItemWx(1003));
    ASSERT_TRUE(name && count && flag) << "controls numbered from their template names";
    // No UpdateData call comes before these checks: Create itself has put the members' starting
    // values into the controls.
    EXPECT_EQ(name->GetValue(), "start");
    EXPECT_EQ(count->GetValue(), "5");
    EXPECT_TRUE(flag->GetValue());

    // Collects the validation messages, which the test then compares in order.
    CMessageBoxRecorder rec;
    name->SetValue("a name that is too long");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    // Valid again, so the next two failures can only come from the count: "12x" is not an integer,
    // and 101 is one but lies just above the limit of 100.
    name->SetValue("ok");
    count->SetValue("12x");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    count->SetValue("101");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(rec.Texts(),
              (std::vector<std::string>{"Please enter no more than 8 characters.", "Please enter an integer.",
                                        "Please enter an integer between 0 and 100."}));
    // Spaces around a number are accepted, unlike the trailing letter above.
    count->SetValue(" 42 ");
    flag->SetValue(false);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_strName, CString(u"ok"));
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_bFlag, 0);
    dlg.DestroyWindow();
    // The resource store is shared by the whole process, so the template is taken out again before
    // its file is deleted.
    wxXmlResource::Get()->Unload(path.string());
    std::filesystem::remove(path);
}
