#include "platform/win/Dialog.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

bool AfxLoadResources(const CString& folder) {
    static bool handlersReady = false;
    if (!handlersReady) {
        wxXmlResource::Get()->InitAllHandlers();
        handlersReady = true;
    }
    const wxString dir = wxString::FromUTF8(folder.ToUtf8());
    if (!wxDir::Exists(dir)) return false;
    wxArrayString files;
    wxDir::GetAllFiles(dir, &files, "*.xrc", wxDIR_FILES);
    bool any = false;
    for (const wxString& file : files) any = wxXmlResource::Get()->Load(file) || any;
    return any;
}

void ApplyTemplateIds(wxWindow* pRoot) {
    for (wxWindow* pChild : pRoot->GetChildren()) {
        const wxString name = pChild->GetName();
        long id = 0;
        if (!name.empty() && name.ToLong(&id) && id > 0) pChild->SetId(static_cast<int>(id));
        ApplyTemplateIds(pChild);
    }
}

void CDataExchange::Fail(int nIDC) {
    m_bFailed = true;
    if (wxWindow* pCtl = m_pDlgWnd->GetDlgItemWx(nIDC)) pCtl->SetFocus();
}

CDialog::CDialog(const char* lpszTemplateName, CWnd* pParent)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParent) {}

CDialog::~CDialog() = default;

wxDialog* CDialog::GetDialogWx() const { return static_cast<wxDialog*>(GetWx()); }

wxWindow* CDialog::GetDlgItemWx(int nID) const { return GetWx() ? GetWx()->FindWindow(nID) : nullptr; }

bool CDialog::LoadTemplate() {
    wxWindow* pParent = m_pParentWnd ? m_pParentWnd->GetWx() : nullptr;
    auto* pDlg = new wxDialog;
    if (!wxXmlResource::Get()->LoadDialog(pDlg, pParent, m_lpszTemplateName)) {
        delete pDlg;
        return false;
    }
    ApplyTemplateIds(pDlg);
    Attach(pDlg);
    HWND hWnd = m_hWnd;
    pDlg->Bind(wxEVT_BUTTON, [hWnd](wxCommandEvent& event) {
        auto* p = dynamic_cast<CDialog*>(CWnd::FromHandle(hWnd));
        if (!p) return event.Skip();
        const int id = event.GetId();
        if (id == wxID_OK || id == IDOK)
            p->OnOK();
        else if (id == wxID_CANCEL || id == IDCANCEL)
            p->OnCancel();
        else if (!p->OnCmdMsg(static_cast<UINT>(id)))
            event.Skip();
    });
    pDlg->Bind(wxEVT_CLOSE_WINDOW, [hWnd](wxCloseEvent&) {
        if (auto* p = dynamic_cast<CDialog*>(CWnd::FromHandle(hWnd))) p->OnCancel();
    });
    return true;
}

BOOL CDialog::Create() {
    if (!LoadTemplate()) return FALSE;
    m_bModal = false;
    if (!OnInitDialog()) {
        DestroyWindow();
        return FALSE;
    }
    GetWx()->Show();
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!LoadTemplate()) return -1;
    m_bModal = true;
    wxDialog* pDlg = GetDialogWx();
    if (!OnInitDialog()) {
        DestroyWindow();
        return IDCANCEL;
    }
    const int result = pDlg->ShowModal();
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int nResult) {
    m_nResult = nResult;
    if (!GetDialogWx()) return;
    if (m_bModal && GetDialogWx()->IsModal())
        GetDialogWx()->EndModal(nResult);
    else if (!m_bModal)
        DestroyWindow();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

BOOL CDialog::OnInitDialog() { return UpdateData(FALSE); }

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {
template <class T>
T* Control(CDataExchange* pDX, int nIDC) {
    pDX->m_nLastIDC = nIDC;
    return dynamic_cast<T*>(pDX->m_pDlgWnd->GetDlgItemWx(nIDC));
}
wxString Wx(const CString& s) { return wxString::FromUTF8(s.ToUtf8()); }
CString Ks(const wxString& s) { return CString::FromUtf8(s.utf8_string()); }
}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bFailed) return;
    auto* pText = Control<wxTextCtrl>(pDX, nIDC);
    if (!pText) return;
    if (pDX->m_bSaveAndValidate)
        value = Ks(pText->GetValue());
    else
        pText->ChangeValue(Wx(value));
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) return;
    auto* pText = Control<wxTextCtrl>(pDX, nIDC);
    if (!pText) return;
    if (!pDX->m_bSaveAndValidate) {
        pText->ChangeValue(wxString::Format("%d", value));
        return;
    }
    const std::string text = pText->GetValue().Strip(wxString::both).utf8_string();
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
        AfxMessageBox(u"Please enter an integer.", MB_ICONEXCLAMATION);
        pDX->Fail(nIDC);
        return;
    }
    value = static_cast<int>(parsed);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) return;
    auto* pCheck = Control<wxCheckBox>(pDX, nIDC);
    if (!pCheck) return;
    if (pDX->m_bSaveAndValidate)
        value = pCheck->GetValue() ? 1 : 0;
    else
        pCheck->SetValue(value != 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    for (int i = 0;; ++i) {
        auto* pRadio = Control<wxRadioButton>(pDX, nIDC + i);
        if (!pRadio || (i > 0 && (pRadio->GetWindowStyle() & wxRB_GROUP))) break;
        if (pDX->m_bSaveAndValidate) {
            if (pRadio->GetValue()) value = i;
        } else {
            pRadio->SetValue(i == value);
        }
    }
    pDX->m_nLastIDC = nIDC;
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || value.GetLength() <= nChars) return;
    CString text;
    text.Format(u"Please enter no more than %d characters.", nChars);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail(pDX->m_nLastIDC);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format(u"Please enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail(pDX->m_nLastIDC);
}
