#pragma once
// The Export and Import dialogs: format and option boxes that act on each other, a path
// with a Browse button, and the checks of OK.

#include "app/KorvoDoc.h"
#include "ui/dialogs/DialogLogic.h"
#include "ui/dialogs/DlgUtil.h"

class CExportDlg : public CResDialog {
public:
    explicit CExportDlg(CWnd* pParent = nullptr) : CResDialog("IDD_138", pParent) {}
    int m_bDat = 0;
    int m_bMrf = 0;
    int m_bM3u = 0;
    int m_bExcludeDisc = 0;
    int m_bWriteAliases = 0;
    int m_bUnicode = 0;
    CString m_strPath;
    CString m_strInitialDir;
    CString m_strTitle = u"Export Contents Media";
    int m_bNoDat = 0;

    /// What the document's export needs.
    CKorvoDoc::ExportOptions GetOptions() const;
    /// The boxes as they are on screen.
    dlglogic::ExportChecks ReadChecks() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnBrowse();
    void OnFormatClicked(dlglogic::ExportBox box);
    void WriteChecks(const dlglogic::ExportChecks& checks);
    DECLARE_MESSAGE_MAP()
};

class CImportDlg : public CResDialog {
public:
    explicit CImportDlg(CWnd* pParent = nullptr) : CResDialog("IDD_139", pParent) {}
    int m_bDat = 0;
    int m_bMrf = 0;
    int m_bPls = 0;
    int m_bM3u = 0;
    int m_bOverwrite = 0;
    int m_bPlace = 0;
    CString m_strTopic;
    CString m_strPath;
    CString m_strInitialDir;

    CKorvoDoc::ImportOptions GetOptions() const;
    dlglogic::ImportChecks ReadChecks() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnBrowse();
    void OnBoxClicked(dlglogic::ImportBox box);
    void WriteChecks(const dlglogic::ImportChecks& checks);
    DECLARE_MESSAGE_MAP()
};

/// Makes the dialog's content window scroll vertically once the dialog is lower than at start.
void EnableVerticalScrolling(CDialog* pDlg, int nGrowID = 0);
