/*
 * Works a modal dialog from inside its own event loop, because the test itself is blocked in
 * DoModal until the dialog ends. A queued script or a repeating timer looks up the innermost
 * dialog and passes it on, and the control helpers then change a control and send its event by
 * hand, since setting a value in wx does not notify handlers as a user's click would. Problems are
 * recorded as test failures, and a dialog that would block the test is cancelled so that DoModal
 * returns.
 */
#include "DialogHarness.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include <wx/frame.h>

#include "app/KorvoDoc.h"
#include "platform/core/Message.h"

namespace dlgtest {

// The handlers call straight into the document through a plain pointer, so the document must
// outlive this window.
BEGIN_MESSAGE_MAP(CTestMainWnd, CWnd)
ON_MESSAGE(UM_STATIONS_BUILT, OnStationsBuilt)
ON_MESSAGE(UM_STATIONS_FAILED, OnStationsFailed)
END_MESSAGE_MAP()

CTestMainWnd::CTestMainWnd(CKorvoDoc* pDoc) : m_pDoc(pDoc) { Attach(new wxFrame(nullptr, wxID_ANY, "Korvo test")); }
CTestMainWnd::~CTestMainWnd() { DestroyWindow(); }
LRESULT CTestMainWnd::OnStationsBuilt(WPARAM, LPARAM) {
    m_pDoc->OnRbUpdateSucceeded();
    return 0;
}
LRESULT CTestMainWnd::OnStationsFailed(WPARAM, LPARAM) {
    m_pDoc->OnRbUpdateFailed();
    return 0;
}

CDialog* ActiveDialog() {
    CDialog* found = nullptr;
    // wx appends top-level windows as they are created, so the last match is the innermost dialog
    // and the loop must not stop at the first. Modal dialogs without a CDialog wrapper are passed
    // over.
    for (wxWindow* pTop : wxTopLevelWindows) {
        auto* pDlg = dynamic_cast<wxDialog*>(pTop);
        if (!pDlg || !pDlg->IsModal()) continue;
        if (auto* p = dynamic_cast<CDialog*>(CWnd::FromWx(pDlg))) found = p;
    }
    return found;
}

void OnNextDialog(std::function<void(CDialog*)> script, bool bContinues) {
    // Captured by value, since the script runs after this function has returned.
    wxTheApp->CallAfter([script, bContinues] {
        CDialog* pDlg = ActiveDialog();
        if (!pDlg) {
            ADD_FAILURE() << "no dialog is open";
            return;
        }
        // The script may end the dialog, and pDlg may then no longer be valid. The handle is taken
        // first so that the check below can look the window up again before it touches pDlg.
        const HWND hWnd = pDlg->GetSafeHwnd();
        script(pDlg);
        if (!bContinues && CWnd::FromHandle(hWnd) == pDlg && pDlg->GetDialogWx() && pDlg->GetDialogWx()->IsModal()) {
            ADD_FAILURE() << "the script left the dialog open";
            pDlg->GetDialogWx()->EndModal(IDCANCEL);
        }
    });
}

namespace {
class CPollTimer : public wxTimer {
public:
    CPollTimer(std::function<bool(CDialog*)> step, int timeoutMs)
        : m_step(std::move(step)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    void Notify() override {
        CDialog* pDlg = ActiveDialog();
        if (!pDlg) {
            ADD_FAILURE() << "no dialog is open";
        } else if (!m_step(pDlg)) {
            // The step runs before the deadline is tested, so a late tick still gets one more try.
            // Returning here leaves the timer running.
            if (std::chrono::steady_clock::now() < m_deadline) return;
            ADD_FAILURE() << "the dialog did not reach the expected state in time";
            // Uses pDlg after the step, so a step that returns false must have left the dialog
            // alive.
            pDlg->GetDialogWx()->EndModal(IDCANCEL);
        }
        Stop();
        // Deletion waits for the event loop because this object's own method is still running.
        // Nothing else holds the timer, so it has to free itself.
        wxTheApp->CallAfter([this] { delete this; });
    }

private:
    std::function<bool(CDialog*)> m_step;
    std::chrono::steady_clock::time_point m_deadline;
};
}  // namespace

void PollDialog(std::function<bool(CDialog*)> step, int timeoutMs) {
    auto* pTimer = new CPollTimer(std::move(step), timeoutMs);
    pTimer->Start(20);
}

static wxWindow* Find(CDialog* pDlg, int nID) {
    if (nID == 1) nID = wxID_OK;
    if (nID == 2) nID = wxID_CANCEL;
    wxWindow* p = pDlg->GetDialogWx()->FindWindow(nID);
    // A missing control is recorded but does not stop the script, so callers must handle null.
    EXPECT_NE(p, nullptr) << "control " << nID;
    return p;
}

void Click(CDialog* pDlg, int nID) {
    wxWindow* p = Find(pDlg, nID);
    if (!p) return;
    // An event sent by hand would reach the handler even if the button were disabled, so the state
    // is checked first.
    ASSERT_TRUE(p->IsEnabled()) << "button " << nID << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, p->GetId());
    event.SetEventObject(p);
    // The handler runs within this call, so the dialog may already be closed on return.
    p->GetEventHandler()->ProcessEvent(event);
}

void Tick(CDialog* pDlg, int nID, bool bChecked) {
    auto* p = dynamic_cast<wxCheckBox*>(Find(pDlg, nID));
    if (!p) return;
    ASSERT_TRUE(p->IsEnabled()) << "check box " << nID << " is disabled";
    p->SetValue(bChecked);
    wxCommandEvent event(wxEVT_CHECKBOX, p->GetId());
    event.SetEventObject(p);
    event.SetInt(bChecked ? 1 : 0);
    p->GetEventHandler()->ProcessEvent(event);
}

bool Checked(CDialog* pDlg, int nID) {
    auto* p = dynamic_cast<wxCheckBox*>(Find(pDlg, nID));
    return p && p->GetValue();
}

bool Enabled(CDialog* pDlg, int nID) {
    wxWindow* p = Find(pDlg, nID);
    return p && p->IsEnabled();
}

void SetText(CDialog* pDlg, int nID, const std::string& text) {
    wxWindow* p = Find(pDlg, nID);
    // ChangeValue sends no text event, so handlers for typing do not run. A control that is
    // neither a text field nor a combo box is left unchanged.
    if (auto* pText = dynamic_cast<wxTextCtrl*>(p))
        pText->ChangeValue(wxString::FromUTF8(text));
    else if (auto* pCombo = dynamic_cast<wxComboBox*>(p))
        pCombo->SetValue(wxString::FromUTF8(text));
}

std::string Text(CDialog* pDlg, int nID) {
    wxWindow* p = Find(pDlg, nID);
    if (auto* pText = dynamic_cast<wxTextCtrl*>(p)) return pText->GetValue().utf8_string();
    if (auto* pCombo = dynamic_cast<wxComboBox*>(p)) return pCombo->GetValue().utf8_string();
    return p ? p->GetLabel().utf8_string() : std::string();
}

void Choose(CDialog* pDlg, int nID, const std::string& text) {
    auto* p = dynamic_cast<wxComboBox*>(Find(pDlg, nID));
    if (!p) return;
    // The match is case-sensitive, so the text must be spelled as in the list.
    const int i = p->FindString(wxString::FromUTF8(text), true);
    ASSERT_NE(i, wxNOT_FOUND) << text;
    p->SetSelection(i);
    wxCommandEvent event(wxEVT_COMBOBOX, p->GetId());
    event.SetEventObject(p);
    event.SetInt(i);
    event.SetString(p->GetString(i));
    p->GetEventHandler()->ProcessEvent(event);
}

std::string Title(CDialog* pDlg) { return pDlg->GetDialogWx()->GetTitle().utf8_string(); }

fs::path TempDir() {
    static std::atomic<int> counter{0};
    // Null outside a running test, so TempDir must be called from a test or its fixture.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("korvo-dlg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + info->name());
    // Process ids are reused, so a folder left by an earlier run may have the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the content can be read back at
    // once.
    std::ofstream(p, std::ios::binary) << s;
}

}  // namespace dlgtest
