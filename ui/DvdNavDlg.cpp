/*
 * Shows the player's current DVD position and turns the two combo boxes into jumps. Refresh pulls
 * texts and numbers from the player into the members and then into the controls; it runs once at
 * opening and again on each UM_DVD_INFO. The dialog's handle sits in the application object from
 * OnInitDialog until OnOK, so closing has to go through OnOK. Commands reach the player only while
 * PlaysDvd holds.
 */
#include "ui/DvdNavDlg.h"

#include <wx/combobox.h>

#include "app/KorvoApp.h"
#include "platform/core/Message.h"
#include "playback/LavPlayer.h"

using dlgutil::Item;
using dlgutil::Wx;

BEGIN_MESSAGE_MAP(CDvdNavDlg, CDialog)
ON_COMMAND(1048, OnGoTo)
ON_COMMAND(1051, OnShowTitleMenu)
ON_COMMAND(1052, OnShowRootMenu)
ON_MESSAGE(UM_DVD_INFO, OnDvdInfo)
END_MESSAGE_MAP()

void CDvdNavDlg::DoDataExchange(CDataExchange* pDX) {
    // Runs in both directions of UpdateData, so the combo pointers are looked up again each time
    // and may be null if the template lacks them.
    m_cbTitle = Item<wxComboBox>(this, 1049);
    m_cbChapter = Item<wxComboBox>(this, 1050);
    DDX_Text(pDX, 1046, m_strChapterText);
    DDX_Text(pDX, 1047, m_strDomainText);
    DDX_Text(pDX, 1045, m_strTitleText);
    DDX_Text(pDX, 1005, m_strLengthText);
}

BOOL CDvdNavDlg::OnInitDialog() {
    UpdateData(TRUE);  // finds the combo boxes and keeps the template's texts until Refresh
    if (m_cbTitle) {
        // Some toolkits report no close-up for a read-only list: a choice counts as one too.
        m_cbTitle->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { OnTitleCloseUp(); });
        m_cbTitle->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTitleCloseUp(); });
    }
    if (m_pPlayer) {
        // Registered only when there is a player; OnOK takes the handle back.
        if (CKorvoApp* pApp = GetKorvoApp()) pApp->m_hwndDvdDlg = m_hWnd;
        Refresh();
    }
    return TRUE;
}

// Guards the player calls below: false without a player and also once its graph is no longer a
// DVD's.
bool CDvdNavDlg::PlaysDvd() const { return m_pPlayer && m_pPlayer->IsDvdGraph(); }

// Fills the list with 1 to nCount and returns the index of nSelect. With nCount 3 and nSelect 2
// the entries are 1, 2, 3 and the result is 1; a number outside the range gives -1 and leaves
// nothing selected.
int CDvdNavDlg::FillNumbers(wxComboBox* pCombo, unsigned nCount, unsigned nSelect) {
    if (!pCombo) return -1;
    pCombo->Clear();
    int nFound = -1;
    for (unsigned i = 1; i <= nCount; ++i) {
        CString text;
        text.Format(u"%d", static_cast<int>(i));
        const int n = pCombo->Append(Wx(text));
        if (i == nSelect) nFound = n;
    }
    pCombo->SetSelection(nFound);
    return nFound;
}

void CDvdNavDlg::Refresh() {
    if (!PlaysDvd()) return;
    m_strTitleText.Format(u"Current Title: %u", m_pPlayer->GetDvdTitle());
    m_strChapterText.Format(u"Current Chapter: %u", m_pPlayer->GetDvdChapter());
    m_strLengthText.Format(u"Title Duration: %s", m_pPlayer->FormatDvdTitleLength());
    m_strDomainText.Format(u"Current Domain: %s", m_pPlayer->GetDvdDomainName());
    m_nTitleSel = FillNumbers(m_cbTitle, m_pPlayer->GetDvdTitleCount(), m_pPlayer->GetDvdTitle());
    m_nChapterSel = FillNumbers(m_cbChapter, m_pPlayer->GetDvdChapterCount(), m_pPlayer->GetDvdChapter());
    // Last, because it writes the texts formatted above into the controls.
    UpdateData(FALSE);
}

void CDvdNavDlg::OnTitleCloseUp() {
    if (!m_cbTitle || !m_cbChapter) return;
    const int nSel = m_cbTitle->GetSelection();
    // One choice can arrive as both a close-up and a selection event; the second finds the index
    // unchanged and stops here.
    if (nSel == m_nTitleSel) return;
    m_nTitleSel = nSel;
    // Chapter 1 stands in the list until the player tells a count, and stays there if the count is
    // 0.
    m_cbChapter->Clear();
    m_cbChapter->Append("1");
    m_cbChapter->SetSelection(0);
    if (!PlaysDvd() || nSel < 0) return;
    // List indexes start at 0, DVD titles at 1: index 2 asks for title 3.
    const ULONG nChapters = m_pPlayer->DvdGetChapterCount(static_cast<ULONG>(nSel + 1));
    if (nChapters != 0) FillNumbers(m_cbChapter, nChapters, 1);
}

void CDvdNavDlg::OnGoTo() {
    UpdateData(TRUE);
    if (!PlaysDvd() || !m_cbTitle || !m_cbChapter) return;
    const int nTitle = m_cbTitle->GetSelection(), nChapter = m_cbChapter->GetSelection();
    if (nTitle < 0 || nChapter < 0) return;
    m_pPlayer->DvdPlayChapterInTitle(static_cast<ULONG>(nTitle + 1), static_cast<ULONG>(nChapter + 1));
}

void CDvdNavDlg::OnShowTitleMenu() {
    if (PlaysDvd()) m_pPlayer->DvdShowMenu(DVD_MENU_Title);
}

void CDvdNavDlg::OnShowRootMenu() {
    if (PlaysDvd()) m_pPlayer->DvdShowMenu(DVD_MENU_Root);
}

LRESULT CDvdNavDlg::OnDvdInfo(WPARAM, LPARAM) {
    // The disc ended or was stopped: nothing is left to navigate.
    if (m_pPlayer && !PlaysDvd()) {
        OnOK();
        return 0;
    }
    Refresh();
    return 0;
}

void CDvdNavDlg::OnOK() {
    if (CKorvoApp* pApp = GetKorvoApp()) pApp->m_hwndDvdDlg = nullptr;
    CDialog::OnOK();
}

void CDvdNavDlg::OnCancel() {
    // Esc and the close box close it as Close does: the player must not post to a closed dialog.
    OnOK();
}
