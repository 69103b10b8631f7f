/*
 * Declares two forms that work through a document pointer set by the caller, without owning it.
 * The wx pointers are set by DoDataExchange and belong to the dialog window, so they are null
 * before the first exchange. The update form is driven by messages once OnUpdate has started the
 * work, while the search form keeps its criteria in members that UpdateData refreshes before use.
 */
#pragma once
// The station database update dialog (log, progress, Update/Cancel/Close) and the station
// search dialog.

#include "platform/core/Array.h"
#include "ui/dialogs/DlgUtil.h"

class CKorvoDoc;
class CRadioBrowseDb;
class wxButton;
class wxComboBox;
class wxGauge;
class wxListBox;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

class CRadioBrowseUpdateDlg : public CResDialog {
public:
    explicit CRadioBrowseUpdateDlg(CWnd* pParent = nullptr) : CResDialog("IDD_153", pParent) {}
    wxButton* m_btnUpdate = nullptr;
    wxButton* m_btnCancel = nullptr;
    wxButton* m_btnClose = nullptr;
    wxTextCtrl* m_editLog = nullptr;
    wxGauge* m_progress = nullptr;
    // Holds the complete log; AppendLog extends it and the exchange writes all of it to the edit.
    CString m_strLog;
    CKorvoDoc* m_pDoc = nullptr;
    // Shown in the opening log text, so it must be set before the dialog starts.
    CString m_strServerUrl;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    /// Cancel, Esc and the close box only ask the update to stop.
    void OnCancel() override;
    void OnUpdate();
    LRESULT OnStatusText(WPARAM, LPARAM);
    LRESULT OnProgressPos(WPARAM, LPARAM);
    LRESULT OnProgressRange(WPARAM, LPARAM);
    LRESULT OnUpdateFinished(WPARAM, LPARAM);
    void AppendLog(const CString& text);
    DECLARE_MESSAGE_MAP()
};

class CRbSearchDlg : public CResDialog {
public:
    explicit CRbSearchDlg(CWnd* pParent = nullptr) : CResDialog("IDD_152", pParent) {}
    ~CRbSearchDlg() override;
    wxComboBox* m_cbLanguage = nullptr;
    wxComboBox* m_cbCountry = nullptr;
    wxComboBox* m_cbState = nullptr;
    wxComboBox* m_cbTags = nullptr;
    wxListCtrl* m_lcResults = nullptr;
    wxListBox* m_lbTags = nullptr;
    wxTextCtrl* m_editMinVotes = nullptr;
    wxTextCtrl* m_editMinClicks = nullptr;
    wxTextCtrl* m_editMaxResults = nullptr;
    wxTextCtrl* m_editTopic = nullptr;
    wxStaticText* m_stResults = nullptr;
    CString m_strCountry, m_strLanguage, m_strState;
    CString m_strWords;
    CString m_strTopic = u"Imported Media";
    // For each of these 0 means no limit: no minimum clicks, no minimum votes, and all results
    // listed.
    int m_nMinClicks = 0, m_nMinVotes = 0, m_nMaxResults = 0;
    CKorvoDoc* m_pDoc = nullptr;
    // The tags to search for, in the order of the list box. Change this array first and then call
    // FillTagList.
    CStringArray m_tags;
    // Direction of the next sort, shared by all columns and flipped by SortByColumn.
    int m_bSortAscending = 1;

    // Tag list commands (also the pop-up menu's).
    void EditTag();
    void AddNewTag();
    void DeleteTag();
    void ClearTagList();
    /// The column click of the result list.
    void SortByColumn(int nColumn);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnClearCriteria();
    void OnSearch();
    void OnClearResults();
    void OnImport();
    void OnCountryChanged();
    void OnTagChosen();
    // Depends on m_strCountry, which must be current before the call.
    void FillStates();
    void FillResults();
    void FillTagList(int nSelect);
    CRadioBrowseDb* Db() const;
    DECLARE_MESSAGE_MAP()
};
