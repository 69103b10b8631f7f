#pragma once
// Driving real modal dialogs: a script runs inside the dialog's own modal loop (queued before
// the dialog opens), clicks and ticks controls through their events, and must close the
// dialog; a dialog left open fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/String.h"
#include "platform/win/Dialog.h"

class CKorvoDoc;

namespace dlgtest {

/// The program's main window as far as the dialogs need one: a top-level window that hands
/// the update worker's last message to the document, as the frame does.
class CTestMainWnd : public CWnd {
public:
    explicit CTestMainWnd(CKorvoDoc* pDoc);
    ~CTestMainWnd() override;
    LRESULT OnStationsBuilt(WPARAM, LPARAM);
    LRESULT OnStationsFailed(WPARAM, LPARAM);
    CKorvoDoc* m_pDoc;
    DECLARE_MESSAGE_MAP()
};

namespace fs = std::filesystem;

/// Runs the script on the modal dialog that is open once the loop runs (the innermost). The
/// script must close the dialog, unless bContinues (it has handed on to PollDialog).
void OnNextDialog(std::function<void(CDialog*)> script, bool bContinues = false);
/// Runs step on the open dialog every 20 ms until it returns true (it may close the dialog);
/// after timeoutMs the test fails and the dialog is cancelled.
void PollDialog(std::function<bool(CDialog*)> step, int timeoutMs = 60000);
/// The innermost open modal dialog of ours, or null.
CDialog* ActiveDialog();

/// A push button's click (wxID_OK / wxID_CANCEL for 1 and 2).
void Click(CDialog* pDlg, int nID);
/// Sets a check box as a click of the user would, with its notification.
void Tick(CDialog* pDlg, int nID, bool bChecked);
bool Checked(CDialog* pDlg, int nID);
bool Enabled(CDialog* pDlg, int nID);
void SetText(CDialog* pDlg, int nID, const std::string& text);
std::string Text(CDialog* pDlg, int nID);
/// Chooses an entry of a combo box with its notification.
void Choose(CDialog* pDlg, int nID, const std::string& text);
std::string Title(CDialog* pDlg);

/// A fresh folder for one test.
fs::path TempDir();
inline CString W(const std::string& s) { return CString::FromUtf8(s); }
inline CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }
std::string ReadAll(const fs::path& p);
void WriteAll(const fs::path& p, const std::string& s);

}  // namespace dlgtest
