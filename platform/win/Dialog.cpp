/*
 * Turns XRC templates into working dialogs and moves data between their controls and the program's
 * variables. AfxLoadResources has to load the templates first; DoModal and Create then call
 * LoadTemplate, which numbers the controls, fits them to the font, attaches the window and routes
 * its buttons. UpdateData makes one CDataExchange and passes it to DoDataExchange, whose DDX_ and
 * DDV_ calls share its direction, failure flag and last control id. After a failure the remaining
 * helpers return at once, and OnOK leaves the dialog open.
 */
#include "platform/win/Dialog.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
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
    // Load stands before any in the || so that every file is loaded, even after one has succeeded.
    for (const wxString& file : files) any = wxXmlResource::Get()->Load(file) || any;
    return any;
}

void ApplyTemplateIds(wxWindow* pRoot) {
    for (wxWindow* pChild : pRoot->GetChildren()) {
        const wxString name = pChild->GetName();
        long id = 0;
        // A name such as "1001" becomes the id; a non-numeric, zero or negative one leaves the id
        // as it was.
        if (!name.empty() && name.ToLong(&id) && id > 0) pChild->SetId(static_cast<int>(id));
        ApplyTemplateIds(pChild);
    }
}

void CDataExchange::Fail(int nIDC) {
    m_bFailed = true;
    if (wxWindow* pCtl = m_pDlgWnd->GetDlgItemWx(nIDC)) pCtl->SetFocus();
}

namespace {
// Scales the rectangles of the windows the template placed itself (not those a sizer places).
void ScaleTemplateRects(wxWindow* pParent, double rx, double ry) {
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel()) continue;
        if (!pChild->GetContainingSizer()) {
            const wxRect r = pChild->GetRect();
            const int x = static_cast<int>(r.x * rx + 0.5), y = static_cast<int>(r.y * ry + 0.5);
            // Edges are scaled and rounded, and the size is taken from them, so neighbours still
            // meet: at 1.5, x 5 with width 5 becomes 8 to 15, and a neighbour at 10 starts at 15.
            // Scaling the width alone would give 8 and overlap by a pixel.
            const int right = static_cast<int>((r.x + r.width) * rx + 0.5);
            const int bottom = static_cast<int>((r.y + r.height) * ry + 0.5);
            pChild->SetSize(x, y, right - x, bottom - y);
        }
        ScaleTemplateRects(pChild, rx, ry);
    }
}

// A one-line label the font made wider than its place grows to its text, to the right.
void WidenCutLabels(wxWindow* pParent) {
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (auto* pText = dynamic_cast<wxStaticText*>(pChild)) {
            const wxSize size = pText->GetSize();
            const int need = pText->GetTextExtent(pText->GetLabelText()).x;
            const bool oneLine = size.y < 2 * pText->GetCharHeight() && !pText->GetLabelText().Contains('\n');
            if (oneLine && size.x < need) {
                // The minimum size keeps a sizer from shrinking the label again at its next
                // layout.
                pText->SetMinSize(wxSize(need, -1));
                pText->SetSize(need, size.y);
            }
        }
        WidenCutLabels(pChild);
    }
}
}  // namespace

wxSize ContentExtent(wxWindow* pParent) {
    wxSize full(0, 0);
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel()) continue;
        const wxRect r = pChild->GetRect();
        // GetRight is the last pixel inside, hence the 1: x 10 and width 20 give 29, so the extent
        // is 30.
        full.x = std::max(full.x, r.GetRight() + 1);
        full.y = std::max(full.y, r.GetBottom() + 1);
    }
    return full;
}

void FitTemplateToFont(wxWindow* pDlg) {
    // The toolkit converts dialog units with the font's approximate character width; the
    // templates were drawn for dialog units measured on the letters themselves (the average
    // width of A-Z and a-z, and the font's height), which are wider with most fonts.
    int cx = 0, cy = 0;
    pDlg->GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &cx, &cy);
    const wxSize toolkit = pDlg->ConvertDialogToPixels(wxSize(4, 8));
    // The integer steps round the average letter width: 390 pixels for the 52 letters give 15,
    // then 16 / 2 = 8. If the toolkit used 7, rx is 8/7 and a client width of 350 becomes 400.
    const double baseX = (cx / 26 + 1) / 2, baseY = cy;
    const double rx = toolkit.x > 0 ? baseX / toolkit.x : 1, ry = toolkit.y > 0 ? baseY / toolkit.y : 1;
    const wxSize client = pDlg->GetClientSize();
    if (rx > 0 && ry > 0 && (rx != 1 || ry != 1)) {
        ScaleTemplateRects(pDlg, rx, ry);
        if (!pDlg->GetSizer())
            pDlg->SetClientSize(static_cast<int>(client.x * rx + 0.5), static_cast<int>(client.y * ry + 0.5));
    }
    // Comes after the scaling, which would undo it, and before ContentExtent, which has to count
    // the widened labels.
    WidenCutLabels(pDlg);
    if (!pDlg->GetSizer()) {
        // never smaller than what it holds
        wxSize need = ContentExtent(pDlg);
        need.IncTo(pDlg->GetClientSize());
        if (need != pDlg->GetClientSize()) pDlg->SetClientSize(need);
    }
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
    FitTemplateToFont(pDlg);
    Attach(pDlg);
    HWND hWnd = m_hWnd;
    // Both the toolkit's and the numeric ids for OK and Cancel are accepted, since
    // ApplyTemplateIds may have replaced the former. Other buttons go to OnCmdMsg and are skipped
    // on when it declines them.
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
    // The event is not skipped, so closing the window does just what OnCancel does; an override
    // that returns without EndDialog keeps the dialog open.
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

// A modal dialog only leaves its loop here, and DoModal destroys the window once ShowModal
// returns; a modeless one is destroyed at once.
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
    // Values exchanged before a failing field are already stored when this returns FALSE.
    return !dx.m_bFailed;
}

BOOL CDialog::OnInitDialog() { return UpdateData(FALSE); }

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {
// Records the id for a DDV_ check that follows. Null means a missing control or one of another
// type, and the callers then have nothing to exchange.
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
    // A static text exchanges its label, as the class library's does.
    if (auto* pStatic = dynamic_cast<wxStaticText*>(pDX->m_pDlgWnd->GetDlgItemWx(nIDC))) {
        if (pDX->m_bSaveAndValidate)
            value = Ks(pStatic->GetLabel());
        else
            pStatic->SetLabel(Wx(value));
        return;
    }
    auto* pText = Control<wxTextCtrl>(pDX, nIDC);
    if (!pText) return;
    // ChangeValue, unlike SetValue, sends no text event while the dialog is being filled.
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
    // Empty text needs its own test, as strtol would stop at the terminator and yield 0. "12a"
    // fails at the a, and a number beyond int fails the range; value then keeps its old content.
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
        // The group is a run of consecutive ids that ends at a missing or different control or at
        // the next wxRB_GROUP button; i > 0 lets the first carry that style. With ids 1010 to 1012
        // and 1011 checked, value becomes 1.
        if (!pRadio || (i > 0 && (pRadio->GetWindowStyle() & wxRB_GROUP))) break;
        if (pDX->m_bSaveAndValidate) {
            if (pRadio->GetValue()) value = i;
        } else {
            pRadio->SetValue(i == value);
        }
    }
    // The loop left the id of its last probe here; a failing DDV_ check has to focus the group's
    // first button.
    pDX->m_nLastIDC = nIDC;
}

// Has to follow its DDX_Text directly, because m_nLastIDC names the control to focus. A length
// equal to nChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || value.GetLength() <= nChars) return;
    CString text;
    text.Format(u"Please enter no more than %d characters.", nChars);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail(pDX->m_nLastIDC);
}

// Both limits are allowed: for 1 to 10, 10 passes and 11 fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString text;
    text.Format(u"Please enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail(pDX->m_nLastIDC);
}
