#pragma once
// Dialogs from XRC templates (res/*.xrc, placed in dialog units, controls named by their
// numeric ids) with the class library's data exchange: DoDataExchange with DDX_/DDV_ helpers.

#include "platform/core/Array.h"
#include "platform/win/Wnd.h"

#include <wx/gdicmn.h>

class wxDialog;
class wxWindow;

/// Loads every .xrc file of a folder into the resource table; false when none could be read.
bool AfxLoadResources(const CString& folder);
/// Gives every control whose XRC name is a number that number as its id.
void ApplyTemplateIds(wxWindow* pRoot);

class CDialog;

/// Places a loaded template for its font: dialog units measured on the font's letters, no
/// one-line label cut, and (without a sizer) a window at least as large as its content.
void FitTemplateToFont(wxWindow* pDlg);
/// The bounding box of a window's children, in its client coordinates.
wxSize ContentExtent(wxWindow* pParent);

/// The state of one UpdateData pass.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlg, BOOL bSaveAndValidate) : m_pDlgWnd(pDlg), m_bSaveAndValidate(bSaveAndValidate) {}
    /// Marks the pass as failed (a message has been shown) and focuses the control.
    void Fail(int nIDC);
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    bool m_bFailed = false;
    int m_nLastIDC = 0;
};

class CDialog : public CWnd {
public:
    /// lpszTemplateName is the XRC object name of the dialog ("IDD_123").
    explicit CDialog(const char* lpszTemplateName, CWnd* pParent = nullptr);
    ~CDialog() override;

    /// Shows the dialog modally; IDOK, IDCANCEL, or -1 when the template cannot be loaded.
    virtual INT_PTR DoModal();
    /// Creates the dialog modeless (shown); FALSE when the template cannot be loaded.
    BOOL Create();
    void EndDialog(int nResult);
    /// Runs DoDataExchange: TRUE reads controls into members (and validates), FALSE fills them.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    wxWindow* GetDlgItemWx(int nID) const;
    wxDialog* GetDialogWx() const;
    /// The result given to EndDialog.
    int GetResult() const { return m_nResult; }

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
    virtual void OnOK();
    virtual void OnCancel();

    const char* m_lpszTemplateName;
    CWnd* m_pParentWnd;
    bool m_bModal = false;
    int m_nResult = 0;

private:
    bool LoadTemplate();
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
/// Radio group starting at nIDC: the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
