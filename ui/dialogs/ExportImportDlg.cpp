/*
 * Runs the Export and Import dialogs. On each click the boxes are read into a plain struct,
 * dlglogic works out the linked changes, and the whole struct is written back, so the controls
 * themselves hold the state between clicks. The member variables are a second copy that OnOK
 * refreshes through UpdateData, and GetOptions reads only those, so it is meant to be called after
 * OK. A separate helper lets a dialog with a scroll area be made lower than its content.
 */
#include "ui/dialogs/ExportImportDlg.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <vector>

#include "platform/core/MessageBox.h"
#include "ui/dialogs/DlgUtil.h"

using dlglogic::CheckState;
using dlgutil::Item;
using dlgutil::Ks;
using dlgutil::Wx;

namespace {
// A control the template lacks reads as clear and enabled, and WriteBox skips it.
CheckState ReadBox(const CDialog* pDlg, int nID) {
    CheckState s;
    if (auto* p = Item<wxCheckBox>(pDlg, nID)) {
        s.bChecked = p->GetValue();
        s.bEnabled = p->IsEnabled();
    }
    return s;
}
void WriteBox(const CDialog* pDlg, int nID, const CheckState& s) {
    if (auto* p = Item<wxCheckBox>(pDlg, nID)) {
        // Setting the value from code sends no wxEVT_CHECKBOX, so writing the boxes back does not
        // start another round of click handling.
        p->SetValue(s.bChecked);
        p->Enable(s.bEnabled);
    }
}
void OnClick(CDialog* pDlg, int nID, std::function<void()> fn) {
    // The handler keeps its own copy of fn, but whatever fn captures must live as long as the box
    // can be clicked.
    if (auto* p = Item<wxCheckBox>(pDlg, nID)) p->Bind(wxEVT_CHECKBOX, [fn](wxCommandEvent&) { fn(); });
}
// The content and, right of it and below it, the margins the template leaves left and above.
wxSize ContentWithMargins(wxWindow* pParent) {
    const wxSize extent = ContentExtent(pParent);
    // Starts at the full extent and shrinks to the smallest left and top position among the
    // children. With an extent of 300 x 200 and the nearest child at 10, 8 the result is 310 x
    // 208.
    wxSize margin = extent;
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (pChild->IsTopLevel()) continue;
        margin.DecTo(wxSize(pChild->GetRect().x, pChild->GetRect().y));
    }
    // A child placed at a negative position must not make the result smaller than the content.
    margin.IncTo(wxSize(0, 0));
    return extent + margin;
}
}  // namespace

// Works on a dialog whose controls already exist and whose scroll area is named "scroll"; without
// one it changes nothing. nGrowID names the control that takes up extra room, and 0 means there is
// none.
void EnableVerticalScrolling(CDialog* pDlg, int nGrowID) {
    wxDialog* pDialog = pDlg->GetDialogWx();
    auto* pScroll = dynamic_cast<wxScrolledWindow*>(pDialog->FindWindow("scroll"));
    if (!pScroll) return;
    // The content keeps the size the template gives it; a lower window scrolls over the rest.
    const wxSize full = ContentWithMargins(pScroll);
    pScroll->SetVirtualSize(full);
    // The zero turns horizontal scrolling off. A vertical step is a hundredth of the height, but
    // at least one pixel: a height of 640 gives 6, a height of 80 gives 1.
    pScroll->SetScrollRate(0, std::max(1, full.y / 100));
    // The window may be made lower than its content; the scroll bar covers the rest.
    pScroll->SetMinSize(wxSize(-1, 1));
    pDialog->SetMinSize(wxSize(std::min(full.x, 200), 60));
    // It opens showing all of it, as far as the screen allows.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(pDialog) == wxNOT_FOUND
                                        ? 0u
                                        : static_cast<unsigned>(wxDisplay::GetFromWindow(pDialog)))
                              .GetClientArea();
    // What title bar and borders add around the client area.
    const wxSize frame = pDialog->GetSize() - pDialog->GetClientSize();
    wxSize open = full;
    // Cuts each side to what the screen can hold, with 40 pixels of height to spare. A work area
    // of 1366 x 728 and a frame of 2 x 30 allow a client area of at most 1364 x 658.
    open.DecTo(wxSize(screen.width, screen.height) - frame - wxSize(0, 40));
    pDialog->SetClientSize(open);
    pDialog->Layout();
    // Shown, the window takes its minimum size: that is the content's until it is on the
    // screen, then it may be made lower.
    const wxSize least = pDialog->GetMinSize();
    // This replaces the minimum size, which is why the lower one was read into least beforehand.
    pDialog->SetMinClientSize(open);
    pDialog->Bind(wxEVT_SHOW, [pDialog, least](wxShowEvent& event) {
        event.Skip();
        // CallAfter puts the change off until the show event has been handled. Hiding the window
        // sends the same event and is ignored.
        if (event.IsShown()) pDialog->CallAfter([pDialog, least] { pDialog->SetMinSize(least); });
    });
    wxWindow* pGrow = nGrowID ? pDialog->FindWindow(nGrowID) : nullptr;
    if (!pGrow) return;
    // Larger than the content: the grow control takes the extra room, what lies below it moves down.
    std::vector<std::pair<wxWindow*, wxRect>> below;
    // The positions are taken once, before any resizing. The handler works from these and not from
    // the current ones, so repeated resizing does not add up.
    const wxRect base = pGrow->GetRect();
    for (wxWindow* pChild : pScroll->GetChildren())
        if (pChild != pGrow && pChild->GetRect().y >= base.GetBottom()) below.emplace_back(pChild, pChild->GetRect());
    // Everything is captured by value because the handler runs long after this function has
    // returned.
    pScroll->Bind(wxEVT_SIZE, [pScroll, pGrow, base, full, below](wxSizeEvent& event) {
        event.Skip();
        const wxSize client = pScroll->GetClientSize();
        // With a content of 400 x 300, a client area of 500 x 350 gives 100 x 50 extra. One of 380
        // x 200 gives 0 x 0, so the template's layout returns and the rest is scrolled.
        const wxSize extra(std::max(0, client.x - full.x), std::max(0, client.y - full.y));
        pGrow->SetSize(base.x, base.y, base.width + extra.x, base.height + extra.y);
        for (const auto& [pChild, rect] : below) pChild->Move(rect.x, rect.y + extra.y);
        // The virtual size grows with the controls, so the scroll range still matches what is laid
        // out.
        pScroll->SetVirtualSize(full + extra);
    });
}

// ---- Export

BEGIN_MESSAGE_MAP(CExportDlg, CDialog)
ON_COMMAND(1011, OnBrowse)
END_MESSAGE_MAP()

void CExportDlg::DoDataExchange(CDataExchange* pDX) {
    // These control ids appear again in ReadChecks and WriteChecks, and the three lists have to
    // agree.
    DDX_Check(pDX, 1036, m_bDat);
    DDX_Check(pDX, 1014, m_bMrf);
    DDX_Check(pDX, 1018, m_bM3u);
    DDX_Check(pDX, 1035, m_bExcludeDisc);
    DDX_Check(pDX, 1039, m_bWriteAliases);
    DDX_Check(pDX, 1038, m_bUnicode);
    DDX_Text(pDX, 1010, m_strPath);
}

BOOL CExportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // The box stays disabled through later clicks, because ReadChecks picks up the enabled state
    // and ExportFormatClicked changes only the ticks of the format boxes.
    if (m_bNoDat)
        if (wxWindow* p = GetDlgItemWx(1036)) p->Disable();
    OnClick(this, 1036, [this] { OnFormatClicked(dlglogic::exportDat); });
    OnClick(this, 1014, [this] { OnFormatClicked(dlglogic::exportMrf); });
    OnClick(this, 1018, [this] { OnFormatClicked(dlglogic::exportM3u); });
    return TRUE;
}

// Reads the controls and not the members, which are out of date between a click and the next
// UpdateData.
dlglogic::ExportChecks CExportDlg::ReadChecks() const {
    dlglogic::ExportChecks c;
    c.dat = ReadBox(this, 1036);
    c.mrf = ReadBox(this, 1014);
    c.m3u = ReadBox(this, 1018);
    c.exclude = ReadBox(this, 1035);
    c.aliases = ReadBox(this, 1039);
    c.unicode = ReadBox(this, 1038);
    return c;
}

void CExportDlg::WriteChecks(const dlglogic::ExportChecks& c) {
    WriteBox(this, 1036, c.dat);
    WriteBox(this, 1014, c.mrf);
    WriteBox(this, 1018, c.m3u);
    WriteBox(this, 1035, c.exclude);
    WriteBox(this, 1039, c.aliases);
    WriteBox(this, 1038, c.unicode);
}

void CExportDlg::OnFormatClicked(dlglogic::ExportBox box) {
    dlglogic::ExportChecks c = ReadChecks();
    dlglogic::ExportFormatClicked(c, box);
    WriteChecks(c);
}

void CExportDlg::OnBrowse() {
    dlgutil::PickRequest request;
    request.nKind = dlgutil::PickRequest::saveFile;
    request.strInitialDir = m_strInitialDir;
    dlglogic::ExportBrowseFilter(ReadChecks(), request.strDefaultExt, request.strFilter);
    CStringArray paths;
    if (!dlgutil::PickFiles(this, request, paths)) return;
    // The first path exists, since PickFiles returns true only for a list that is not empty.
    if (auto* pEdit = Item<wxTextCtrl>(this, 1010)) pEdit->ChangeValue(Wx(paths[0]));
}

void CExportDlg::OnOK() {
    // Must come before the check, as it brings the typed path into m_strPath. If it fails, the
    // dialog stays open.
    if (!UpdateData(TRUE)) return;
    const CString message = dlglogic::ValidateExport(ReadChecks(), m_strPath);
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

CKorvoDoc::ExportOptions CExportDlg::GetOptions() const {
    CKorvoDoc::ExportOptions o;
    // The first ticked format wins, in the order Contents, text, playlist; with none ticked the
    // format is none.
    o.nFormat = m_bDat ? o.dat : m_bMrf ? o.mrf : m_bM3u ? o.m3u : o.none;
    o.bExcludeDisc = m_bExcludeDisc;
    o.bWriteAliases = m_bWriteAliases;
    o.bUnicode = m_bUnicode;
    o.strPath = m_strPath;
    return o;
}

// ---- Import

BEGIN_MESSAGE_MAP(CImportDlg, CDialog)
ON_COMMAND(1011, OnBrowse)
END_MESSAGE_MAP()

void CImportDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 1036, m_bDat);
    DDX_Check(pDX, 1037, m_bMrf);
    DDX_Check(pDX, 1017, m_bPls);
    DDX_Check(pDX, 1018, m_bM3u);
    DDX_Check(pDX, 1016, m_bOverwrite);
    DDX_Check(pDX, 1022, m_bPlace);
    DDX_Text(pDX, 1021, m_strTopic);
    DDX_Text(pDX, 1010, m_strPath);
}

BOOL CImportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::pair<int, dlglogic::ImportBox> boxes[] = {
        {1036, dlglogic::importDat}, {1037, dlglogic::importMrf},       {1017, dlglogic::importPls},
        {1018, dlglogic::importM3u}, {1016, dlglogic::importOverwrite}, {1022, dlglogic::importPlace}};
    // The box value is copied into the handler, because the table is gone once OnInitDialog
    // returns.
    for (const auto& [id, box] : boxes) OnClick(this, id, [this, b = box] { OnBoxClicked(b); });
    EnableVerticalScrolling(this);
    return TRUE;
}

dlglogic::ImportChecks CImportDlg::ReadChecks() const {
    dlglogic::ImportChecks c;
    c.dat = ReadBox(this, 1036);
    c.mrf = ReadBox(this, 1037);
    c.pls = ReadBox(this, 1017);
    c.m3u = ReadBox(this, 1018);
    c.overwrite = ReadBox(this, 1016);
    c.place = ReadBox(this, 1022);
    // The topic field travels with the boxes, since a click may fill, empty, enable or disable it.
    if (auto* pEdit = Item<wxTextCtrl>(this, 1021)) {
        c.strTopic = Ks(pEdit->GetValue());
        c.bTopicEnabled = pEdit->IsEnabled();
    }
    return c;
}

void CImportDlg::WriteChecks(const dlglogic::ImportChecks& c) {
    WriteBox(this, 1036, c.dat);
    WriteBox(this, 1037, c.mrf);
    WriteBox(this, 1017, c.pls);
    WriteBox(this, 1018, c.m3u);
    WriteBox(this, 1016, c.overwrite);
    WriteBox(this, 1022, c.place);
    if (auto* pEdit = Item<wxTextCtrl>(this, 1021)) {
        // ChangeValue sets the text without sending a text event.
        pEdit->ChangeValue(Wx(c.strTopic));
        pEdit->Enable(c.bTopicEnabled);
    }
}

void CImportDlg::OnBoxClicked(dlglogic::ImportBox box) {
    dlglogic::ImportChecks c = ReadChecks();
    dlglogic::ImportBoxClicked(c, box);
    WriteChecks(c);
}

void CImportDlg::OnBrowse() {
    const dlglogic::ImportChecks c = ReadChecks();
    // The file filter depends on the source, so one must be ticked before the picker opens. The
    // Export dialog has no such check.
    const CString message = dlglogic::ImportBrowseCheck(c);
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    dlgutil::PickRequest request;
    request.nKind = dlgutil::PickRequest::openFile;
    request.strInitialDir = m_strInitialDir;
    dlglogic::ImportBrowseFilter(c, request.strDefaultExt, request.strFilter);
    CStringArray paths;
    if (!dlgutil::PickFiles(this, request, paths)) return;
    if (auto* pEdit = Item<wxTextCtrl>(this, 1010)) pEdit->ChangeValue(Wx(paths[0]));
}

void CImportDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // The boxes and the topic come straight from the controls and the path from the member just
    // refreshed, so all of them are current.
    const CString message = dlglogic::ValidateImport(ReadChecks(), m_strPath);
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

CKorvoDoc::ImportOptions CImportDlg::GetOptions() const {
    CKorvoDoc::ImportOptions o;
    // The sources are tried in a fixed order and the first ticked one wins. Overwrite, place and
    // topic are passed on as they stand, without another check.
    o.nSource = m_bDat ? o.dat : m_bMrf ? o.mrf : m_bPls ? o.pls : m_bM3u ? o.m3u : o.none;
    o.bOverwrite = m_bOverwrite;
    o.bPlace = m_bPlace;
    o.strTopic = m_strTopic;
    o.strPath = m_strPath;
    return o;
}
