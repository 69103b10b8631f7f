#pragma once
// DVD Navigation (template 151): the playing DVD's title, chapter, length and domain, lists of
// its titles and chapters with "Go To", and the title and root menus. Modal; the player's
// chapter starts refresh it through UM_DVD_INFO while it is open.

#include "ui/dialogs/DlgUtil.h"

class CLavPlayer;
class wxComboBox;

class CDvdNavDlg : public CResDialog {
public:
    explicit CDvdNavDlg(CWnd* pParent = nullptr) : CResDialog("IDD_151", pParent) {}

    CLavPlayer* m_pPlayer = nullptr;
    wxComboBox* m_cbTitle = nullptr;
    wxComboBox* m_cbChapter = nullptr;
    CString m_strChapterText;
    CString m_strDomainText;
    CString m_strTitleText;
    CString m_strLengthText;
    int m_nTitleSel = -1;
    int m_nChapterSel = -1;

    /// Texts and lists from the player.
    void Refresh();
    void OnTitleCloseUp();
    void OnGoTo();
    void OnShowTitleMenu();
    void OnShowRootMenu();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT OnDvdInfo(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    bool PlaysDvd() const;
    static int FillNumbers(wxComboBox* pCombo, unsigned nCount, unsigned nSelect);
};
