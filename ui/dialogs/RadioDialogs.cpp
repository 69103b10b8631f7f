/*
 * Runs two dialogs on the document's radio station database: one updates it and logs progress, the
 * other searches it and imports the hits into a topic. The update dialog starts the work through
 * the document and then reacts to UM_ messages, which drive its log, gauge and buttons. The search
 * dialog gathers criteria from its controls, copies them into the database object, calls Search
 * and lists m_results. Sorting and importing work on those same results, so the database, not the
 * list control, holds the truth. Criteria must be read with UpdateData(TRUE) before they are used.
 */
#include "ui/dialogs/RadioDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dialogs/DialogLogic.h"
#include "ui/dialogs/DlgUtil.h"
#include "ui/dialogs/ExportImportDlg.h"
#include "ui/dialogs/LibraryDialogs.h"

using dlgutil::Item;
using dlgutil::Ks;
using dlgutil::Wx;

// ---- Update Radio Station Database

BEGIN_MESSAGE_MAP(CRadioBrowseUpdateDlg, CDialog)
ON_COMMAND(1056, OnUpdate)
ON_MESSAGE(UM_STATUS_TEXT, OnStatusText)
ON_MESSAGE(UM_PROGRESS_POS, OnProgressPos)
ON_MESSAGE(UM_PROGRESS_RANGE, OnProgressRange)
ON_MESSAGE(UM_UPDATE_FINISHED, OnUpdateFinished)
END_MESSAGE_MAP()

void CRadioBrowseUpdateDlg::DoDataExchange(CDataExchange* pDX) {
    // Cancel and Close carry the standard wx ids, so they are found through the wx window and not
    // by a template number. Close is the OK button, which is why OnOK only ends the dialog.
    m_btnUpdate = Item<wxButton>(this, 1056);
    m_btnCancel = dynamic_cast<wxButton*>(GetDialogWx()->FindWindow(wxID_CANCEL));
    m_btnClose = dynamic_cast<wxButton*>(GetDialogWx()->FindWindow(wxID_OK));
    m_editLog = Item<wxTextCtrl>(this, 1061);
    m_progress = Item<wxGauge>(this, 1060);
    DDX_Text(pDX, 1061, m_strLog);
}

// The base call fills the control pointers used below. The gauge gets a first range here, which
// UM_PROGRESS_RANGE can replace later.
BOOL CRadioBrowseUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_strLog.Format(u"Press the Update button to begin.\r\nUpdates are obtained from:\r\n  %s.", m_strServerUrl);
    if (m_progress) {
        m_progress->SetRange(40);
        m_progress->SetValue(0);
    }
    if (m_btnCancel) m_btnCancel->Disable();
    // Esc asks to cancel like the Cancel button, even while that is disabled; the toolkit
    // would otherwise press Close.
    GetDialogWx()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            event.Skip();
    });
    UpdateData(FALSE);
    return TRUE;
}

// m_strLog holds the whole log and is written to the control in full each time. That resets the
// view, so the last line is scrolled back into sight.
void CRadioBrowseUpdateDlg::AppendLog(const CString& text) {
    m_strLog += u"\r\n";
    m_strLog += text;
    UpdateData(FALSE);
    if (m_editLog) m_editLog->ShowPosition(m_editLog->GetLastPosition());
}

// The window handle goes along with the request, and the buttons switch to the running state: only
// Cancel is usable. OnUpdateFinished switches them back.
void CRadioBrowseUpdateDlg::OnUpdate() {
    if (m_pDoc) m_pDoc->StartRbUpdate(m_hWnd);
    if (m_btnUpdate) m_btnUpdate->Disable();
    if (m_btnClose) m_btnClose->Disable();
    if (m_btnCancel) m_btnCancel->Enable();
}

void CRadioBrowseUpdateDlg::OnOK() { EndDialog(IDOK); }

// Only asks the document to stop; the dialog stays open so that later messages can still reach the
// log. Close becomes usable again when UM_UPDATE_FINISHED arrives.
void CRadioBrowseUpdateDlg::OnCancel() {
    if (!m_pDoc) return;
    AppendLog(u"Attempting to cancel update.");
    m_pDoc->CancelRbUpdate();
}

// The message carries no text; it only says that one may be waiting in the application object. If
// GetStatusText returns false, the log stays unchanged.
LRESULT CRadioBrowseUpdateDlg::OnStatusText(WPARAM, LPARAM) {
    CString text;
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->GetStatusText(text)) AppendLog(text);
    return 0;
}

// A position past the end is cut to the range, since wxGauge does not accept more: with range 40,
// position 55 shows as 40. Negative positions are ignored.
LRESULT CRadioBrowseUpdateDlg::OnProgressPos(WPARAM, LPARAM lParam) {
    if (m_progress && lParam >= 0)
        m_progress->SetValue(std::min<int>(static_cast<int>(lParam), m_progress->GetRange()));
    return 0;
}

// Zero and negative ranges are dropped, and the gauge keeps the range it has.
LRESULT CRadioBrowseUpdateDlg::OnProgressRange(WPARAM, LPARAM lParam) {
    if (m_progress && lParam > 0) m_progress->SetRange(static_cast<int>(lParam));
    return 0;
}

LRESULT CRadioBrowseUpdateDlg::OnUpdateFinished(WPARAM, LPARAM) {
    if (m_btnUpdate) m_btnUpdate->Enable();
    if (m_btnClose) m_btnClose->Enable();
    if (m_btnCancel) m_btnCancel->Disable();
    return 0;
}

// ---- Search Radio Stations

namespace {
constexpr int kMenuEditTag = 1, kMenuAddTag = 2, kMenuDeleteTag = 3, kMenuClearList = 4;
}

BEGIN_MESSAGE_MAP(CRbSearchDlg, CDialog)
ON_COMMAND(1069, OnClearCriteria)
ON_COMMAND(1066, OnSearch)
ON_COMMAND(1070, OnClearResults)
ON_COMMAND(1067, OnImport)
END_MESSAGE_MAP()

CRbSearchDlg::~CRbSearchDlg() = default;

// Points into the document and owns nothing, so it must not be deleted or kept beyond the
// document's life. It is null without a document, and callers test for that.
CRadioBrowseDb* CRbSearchDlg::Db() const { return m_pDoc ? &m_pDoc->m_rbDb : nullptr; }

void CRbSearchDlg::DoDataExchange(CDataExchange* pDX) {
    m_cbLanguage = Item<wxComboBox>(this, 1080);
    m_cbCountry = Item<wxComboBox>(this, 1059);
    m_cbState = Item<wxComboBox>(this, 1061);
    m_cbTags = Item<wxComboBox>(this, 1060);
    m_lcResults = Item<wxListCtrl>(this, 1077);
    m_lbTags = Item<wxListBox>(this, 1074);
    m_editMinVotes = Item<wxTextCtrl>(this, 1058);
    m_editMinClicks = Item<wxTextCtrl>(this, 1062);
    m_editMaxResults = Item<wxTextCtrl>(this, 1072);
    m_editTopic = Item<wxTextCtrl>(this, 1078);
    m_stResults = Item<wxStaticText>(this, 1071);
    // These three combos are exchanged by their text. The tag combo is left out because it only
    // feeds m_tags through OnTagChosen.
    const std::pair<wxComboBox*, CString*> combos[] = {
        {m_cbCountry, &m_strCountry}, {m_cbLanguage, &m_strLanguage}, {m_cbState, &m_strState}};
    for (const auto& [pCombo, pText] : combos) {
        if (!pCombo) continue;
        if (pDX->m_bSaveAndValidate)
            *pText = Ks(pCombo->GetValue());
        else
            pCombo->SetValue(Wx(*pText));
    }
    DDX_Text(pDX, 1057, m_strWords);
    DDX_Text(pDX, 1078, m_strTopic);
    // Each range check directly follows the exchange of its own field, the order MFC expects so
    // that a failure points to the right control. A value outside 0 to 2000000000 makes UpdateData
    // fail, though the combo texts above have been copied by then.
    DDX_Text(pDX, 1062, m_nMinClicks);
    DDV_MinMaxInt(pDX, m_nMinClicks, 0, 2000000000);
    DDX_Text(pDX, 1058, m_nMinVotes);
    DDV_MinMaxInt(pDX, m_nMinVotes, 0, 2000000000);
    DDX_Text(pDX, 1072, m_nMaxResults);
    DDV_MinMaxInt(pDX, m_nMaxResults, 0, 2000000000);
}

BOOL CRbSearchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRadioBrowseDb* pDb = Db();
    // a database whose list told nothing of the directory's checks has nothing to narrow by
    if (wxCheckBox* pOnlyWorking = Item<wxCheckBox>(this, 1095)) pOnlyWorking->Enable(pDb && pDb->m_checks.IsKnown());
    if (m_cbTags) {
        m_cbTags->Clear();
        if (pDb)
            for (const CTag& tag : pDb->m_tags) m_cbTags->Append(Wx(tag.m_strTag));
        // No tag starts out selected, because the combo is a source for the tag list and not a
        // criterion itself.
        m_cbTags->SetSelection(wxNOT_FOUND);
        m_cbTags->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTagChosen(); });
    }
    if (m_cbCountry) {
        m_cbCountry->Append("No Country");
        if (pDb)
            for (const CCountryCode& c : pDb->m_countries) m_cbCountry->Append(Wx(c.m_strName));
        m_cbCountry->SetSelection(0);
        m_cbCountry->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnCountryChanged(); });
    }
    // Must be set before FillStates, which reads this member and not the combo.
    m_strCountry = u"No Country";
    FillStates();
    if (m_cbLanguage) {
        // The first entry stands for no choice, and OnSearch compares with exactly this text. Only
        // languages whose m_nUsed is 1 follow it.
        m_cbLanguage->Append("No Language");
        if (pDb)
            for (const CLanguageCode& l : pDb->m_languages)
                if (l.m_nUsed == 1) m_cbLanguage->Append(Wx(l.m_strName));
        m_cbLanguage->SetSelection(0);
    }
    if (m_stResults) m_stResults->SetLabel("Search Results");
    if (m_lcResults) {
        // The width is shared in sixths as 2, 1, 1 and 2: 600 pixels give columns of 200, 100, 100
        // and 200.
        const int w = m_lcResults->GetClientSize().x / 6;
        m_lcResults->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 2 * w);
        m_lcResults->InsertColumn(1, "Votes", wxLIST_FORMAT_LEFT, w);
        m_lcResults->InsertColumn(2, "Clicks", wxLIST_FORMAT_LEFT, w);
        m_lcResults->InsertColumn(3, "URL", wxLIST_FORMAT_LEFT, 2 * w);
        m_lcResults->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
    }
    if (m_lbTags) {
        // The tag selection lasts only while the list has the focus. The event is skipped on so
        // that wx can finish its own focus handling.
        m_lbTags->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            if (m_lbTags->GetSelection() != wxNOT_FOUND) m_lbTags->Deselect(m_lbTags->GetSelection());
            e.Skip();
        });
        m_lbTags->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
            const int sel = m_lbTags->GetSelection();
            wxPoint pt = e.GetPosition();
            // A menu opened from the keyboard has no position, so the list's top left corner is
            // used; a mouse position comes in screen coordinates and is converted.
            pt = pt == wxDefaultPosition ? wxPoint(0, 0) : m_lbTags->ScreenToClient(pt);
            // Edit and Delete need a selected entry and a point that lies on some entry. They then
            // act on the selected one.
            const bool onEntry = sel != wxNOT_FOUND && m_lbTags->HitTest(pt) != wxNOT_FOUND;
            wxMenu menu;
            if (onEntry) menu.Append(kMenuEditTag, "Edit Tag");
            menu.Append(kMenuAddTag, "Add New Tag");
            if (onEntry) menu.Append(kMenuDeleteTag, "Delete Tag");
            menu.Append(kMenuClearList, "Clear List");
            switch (PopupMenuChoice(m_lbTags, menu, pt)) {
                case kMenuEditTag: EditTag(); break;
                case kMenuAddTag: AddNewTag(); break;
                case kMenuDeleteTag: DeleteTag(); break;
                case kMenuClearList: ClearTagList(); break;
                default: break;
            }
        });
    }
    // An emptied number field reads as 0.
    for (wxTextCtrl* pEdit : {m_editMinVotes, m_editMinClicks, m_editMaxResults})
        if (pEdit)
            pEdit->Bind(wxEVT_KILL_FOCUS, [pEdit](wxFocusEvent& e) {
                // ChangeValue sets the text without sending a text event. The pointer is captured
                // by value, so each handler keeps its own field.
                if (pEdit->GetValue().empty()) pEdit->ChangeValue("0");
                e.Skip();
            });
    // The Help key opens our page on the station search.
    GetDialogWx()->Bind(wxEVT_HELP, [](wxHelpEvent& e) {
        korvocmd::OpenHelpPage(u"RadioStationDB.html");
        e.Skip();
    });
    EnableVerticalScrolling(this, 1077);  // the results list grows with the window
    return TRUE;
}

// Rebuilds the state combo for m_strCountry, and has to run after each change of that member. When
// the country has states to offer, the first entry is selected and m_strState follows it.
void CRbSearchDlg::FillStates() {
    if (!m_cbState) return;
    m_cbState->Clear();
    CRadioBrowseDb* pDb = Db();
    if (!pDb) return;
    const CStringArray states = dlglogic::StatesForCountry(*pDb, m_strCountry);
    for (const CString& s : states) m_cbState->Append(Wx(s));
    if (!states.IsEmpty()) m_cbState->SetSelection(0);
    m_strState = states.IsEmpty() ? CString() : states[0];
}

// UpdateData saves what was typed elsewhere. The country is then taken from the chosen list entry,
// and this must happen before the states are filled from it.
void CRbSearchDlg::OnCountryChanged() {
    UpdateData(TRUE);
    if (m_cbCountry) m_strCountry = Ks(m_cbCountry->GetStringSelection());
    FillStates();
}

// m_tags is the master and the list box a copy in the same order, so an index in one is valid in
// the other; EditTag and DeleteTag depend on that. An nSelect of -1, or one past the end, leaves
// nothing selected.
void CRbSearchDlg::FillTagList(int nSelect) {
    if (!m_lbTags) return;
    m_lbTags->Clear();
    for (const CString& t : m_tags) m_lbTags->Append(Wx(t));
    if (nSelect >= 0 && nSelect < static_cast<int>(m_lbTags->GetCount())) m_lbTags->SetSelection(nSelect);
}

// The new tag goes to the end and is selected: with two tags present, the third gets index 2. A
// tag chosen twice is added twice.
void CRbSearchDlg::OnTagChosen() {
    if (!m_cbTags || m_cbTags->GetSelection() == wxNOT_FOUND) return;
    m_tags.Add(Ks(m_cbTags->GetStringSelection()));
    // The focus moves first, because the list drops its selection when it loses the focus.
    if (m_lbTags) m_lbTags->SetFocus();
    FillTagList(static_cast<int>(m_tags.GetSize()) - 1);
}

// Replaces the tag in its place, so the order and the selected index stay the same. Cancel changes
// nothing.
void CRbSearchDlg::EditTag() {
    const int sel = m_lbTags ? m_lbTags->GetSelection() : wxNOT_FOUND;
    if (sel == wxNOT_FOUND || sel >= m_tags.GetSize()) return;
    CRbTagDlg dlg(this);
    dlg.m_strTitle = u"Edit Tag";
    dlg.m_strTag = m_tags[sel];
    if (dlg.DoModal() != IDOK) return;
    m_tags[sel] = dlg.m_strTag;
    FillTagList(sel);
}

void CRbSearchDlg::AddNewTag() {
    CRbTagDlg dlg(this);
    dlg.m_strTitle = u"Add Tag";
    if (dlg.DoModal() != IDOK) return;
    m_tags.Add(dlg.m_strTag);
    FillTagList(static_cast<int>(m_tags.GetSize()) - 1);
}

void CRbSearchDlg::DeleteTag() {
    const int sel = m_lbTags ? m_lbTags->GetSelection() : wxNOT_FOUND;
    if (sel == wxNOT_FOUND || sel >= m_tags.GetSize()) return;
    // The count is taken before the removal because SelectionAfterTagDelete expects the old one.
    const int before = static_cast<int>(m_tags.GetSize());
    m_tags.RemoveAt(sel);
    FillTagList(dlglogic::SelectionAfterTagDelete(sel, before));
}

void CRbSearchDlg::ClearTagList() {
    m_tags.RemoveAll();
    FillTagList(-1);
    if (m_cbTags) m_cbTags->SetSelection(wxNOT_FOUND);
}

// Works in two passes. The cleared numbers and words are first pushed to the controls; then the
// combos go back to their first entries, and UpdateData(TRUE) reads those texts into the members.
// The last step matters because OnSearch recognizes an unused combo by "No Country", "No State" or
// "No Language", not by an empty text.
void CRbSearchDlg::OnClearCriteria() {
    m_nMinClicks = m_nMinVotes = m_nMaxResults = 0;
    m_strWords.Empty();
    m_strLanguage.Empty();
    UpdateData(FALSE);
    if (m_cbState) {
        m_cbState->Clear();
        m_cbState->Append("No State");
        m_cbState->SetSelection(0);
    }
    m_tags.RemoveAll();
    FillTagList(-1);
    if (m_cbTags) m_cbTags->SetSelection(wxNOT_FOUND);
    if (m_cbCountry && m_cbCountry->GetCount()) m_cbCountry->SetSelection(0);
    if (m_cbLanguage && m_cbLanguage->GetCount()) m_cbLanguage->SetSelection(0);
    UpdateData(TRUE);
}

// Rebuilds the rows from m_results in order. A maximum of 0 means no limit: of 200 results, 50
// shows the first 50 rows and 0 shows all 200. Freeze and Thaw must stay paired, or the list would
// stop repainting.
void CRbSearchDlg::FillResults() {
    if (!m_lcResults) return;
    m_lcResults->Freeze();
    m_lcResults->DeleteAllItems();
    if (CRadioBrowseDb* pDb = Db()) {
        const int n = static_cast<int>(pDb->m_results.GetSize());
        for (int i = 0; i < n && (m_nMaxResults == 0 || i < m_nMaxResults); ++i) {
            const CStation& s = pDb->m_results[i];
            m_lcResults->InsertItem(i, Wx(s.m_strName));
            m_lcResults->SetItem(i, 1, wxString::Format("%d", s.m_nVotes));
            m_lcResults->SetItem(i, 2, wxString::Format("%d", s.m_nClicks));
            m_lcResults->SetItem(i, 3, Wx(s.m_strUrl));
        }
    }
    m_lcResults->Thaw();
    m_lcResults->Refresh();
}

void CRbSearchDlg::OnSearch() {
    CRadioBrowseDb* pDb = Db();
    if (!pDb) return;
    // The code below only switches criteria on, so it depends on this call to drop those of the
    // previous search.
    pDb->ClearSearch();
    if (!UpdateData(TRUE)) return;
    int n = 0;
    // The database is searched by country code, so the name is looked up first. A typed name that
    // is not in the list sets no criterion and does not raise n; the language below is handled the
    // same way.
    if (m_strCountry != u"No Country")
        for (const CCountryCode& c : pDb->m_countries)
            if (c.m_strName == m_strCountry) {
                pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_COUNTRY] = 1;
                pDb->m_strSearchText[CRadioBrowseDb::SEARCH_COUNTRY] = c.m_strCode;
                ++n;
                break;
            }
    if (m_strState != u"No State") {
        pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_STATE] = 1;
        pDb->m_strSearchText[CRadioBrowseDb::SEARCH_STATE] = m_strState;
        ++n;
    }
    if (m_strLanguage != u"No Language")
        for (const CLanguageCode& l : pDb->m_languages)
            if (l.m_strName == m_strLanguage) {
                pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_LANGUAGE] = 1;
                pDb->m_strSearchText[CRadioBrowseDb::SEARCH_LANGUAGE] = l.m_strCode;
                ++n;
                break;
            }
    if (!m_strWords.IsEmpty()) {
        pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_WORDS] = 1;
        pDb->m_strSearchText[CRadioBrowseDb::SEARCH_WORDS] = m_strWords;
        ++n;
    }
    // The tags are copied, so later edits of the list do not reach into the database's criteria.
    // All tags together count as one criterion.
    if (!m_tags.IsEmpty()) {
        pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_TAGS] = 1;
        pDb->m_searchTags.Copy(m_tags);
        ++n;
    }
    // 0 means that no minimum is asked for, here and for the votes.
    if (m_nMinClicks != 0) {
        pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_CLICKS] = 1;
        pDb->m_nMinClicks = m_nMinClicks;
        ++n;
    }
    if (m_nMinVotes != 0) {
        pDb->m_bSearchBy[CRadioBrowseDb::SEARCH_VOTES] = 1;
        pDb->m_nMinVotes = m_nMinVotes;
        ++n;
    }
    // A country and three tags give n = 2 and the search runs. The maximum number of results is
    // not counted, as it only limits the output.
    if (n == 0) {
        AfxMessageBox(u"Please set one or more search criteria.");
        return;
    }
    // not a criterion of its own: it narrows the others
    wxCheckBox* pOnlyWorking = Item<wxCheckBox>(this, 1095);
    // A disabled box counts as off even when it is ticked.
    pDb->m_bOnlyWorking = pOnlyWorking && pOnlyWorking->IsEnabled() && pOnlyWorking->GetValue();
    // The label receives the full number found along with the limit, while FillResults shows no
    // more rows than the limit allows.
    const int found = pDb->Search();
    FillResults();
    if (m_stResults)
        m_stResults->SetLabel(
            Wx(dlglogic::SearchResultsLabel(found, m_nMaxResults, static_cast<int>(pDb->m_stations.GetSize()))));
}

// Sorts the stored results and not only the visible rows, so with a limit of 50 other stations may
// move into view. The URL column, index 3, is ignored. The direction flips after each sort and is
// shared by the columns: a click on Name followed by one on Votes sorts the votes the opposite
// way.
void CRbSearchDlg::SortByColumn(int nColumn) {
    CRadioBrowseDb* pDb = Db();
    if (!pDb || pDb->m_results.IsEmpty() || nColumn < 0 || nColumn > 2) return;
    pDb->SortResults(m_bSortAscending, nColumn == 0, nColumn == 1, nColumn == 2);
    m_bSortAscending = !m_bSortAscending;
    FillResults();
}

// Empties only the rows on screen. The results stay in the database, so a click on a sortable
// column header lists them again.
void CRbSearchDlg::OnClearResults() {
    if (m_lcResults) m_lcResults->DeleteAllItems();
}

void CRbSearchDlg::OnImport() {
    CRadioBrowseDb* pDb = Db();
    if (!pDb || pDb->m_results.IsEmpty()) return;
    // Reads the topic and the limit as they are now, so a limit changed since the search applies
    // to the import.
    if (!UpdateData(TRUE)) return;
    if (m_strTopic.IsEmpty()) {
        AfxMessageBox(u"Please enter a Topic name to import results into.");
        if (m_editTopic) m_editTopic->SetFocus();
        return;
    }
    const int n = m_pDoc->ImportSearchResults(m_strTopic, m_nMaxResults);
    // The list is refilled because the limit may have changed since it was last drawn. A count of
    // 0 or less leaves the list and the label as they were.
    if (n > 0) {
        FillResults();
        CString text;
        text.Format(u"%d Stations imported to %s Topic.", n, m_strTopic);
        if (m_stResults) m_stResults->SetLabel(Wx(text));
    }
}
