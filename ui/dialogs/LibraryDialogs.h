/*
 * Each class is a form whose public members are both its input and its result: the caller sets
 * them, runs the dialog and reads them after IDOK. DoDataExchange moves the values to and from the
 * controls and also sets the wx pointers, which stay null until the first exchange. Those controls
 * belong to the dialog window, so the pointers must not be deleted or used after it is gone.
 */
#pragma once
// The small library dialogs: About, Edit MediaItem, New Topic, Set Folder Paths, Import
// Playlist, LAV Filters Setup and the tag editor of the station search.

#include "model/MediaItem.h"
#include "ui/dialogs/DlgUtil.h"

class CKorvoDoc;
class wxComboBox;

class CAboutDlg : public CResDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr) : CResDialog("IDD_100", pParent) {}
    CString m_strText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CEditMediaItemDlg : public CResDialog {
public:
    explicit CEditMediaItemDlg(CWnd* pParent = nullptr) : CResDialog("IDD_136", pParent) {}
    wxComboBox* m_cbType = nullptr;
    CString m_strName;
    CString m_strUrl;
    int m_bFavorite = 0;
    // Set by OnOK apart from m_bFieldsChanged, so a caller can tell a changed favorite from a
    // changed type, name or address.
    int m_bFavoriteChanged = 0;
    int m_bFieldsChanged = 0;
    CKorvoDoc* m_pDoc = nullptr;
    // The dialog's own copy of the item; OnOK writes the accepted values here, and the caller has
    // to carry them further.
    CMediaItem m_Item;
    CString m_strTitle = u"Edit MediaItem";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CNewTopicDlg : public CResDialog {
public:
    explicit CNewTopicDlg(CWnd* pParent = nullptr) : CResDialog("IDD_137", pParent) {}
    wxComboBox* m_cbType = nullptr;
    wxComboBox* m_cbName = nullptr;
    CString m_strName;
    CKorvoDoc* m_pDoc = nullptr;
    // 0 leaves the type open to choice. Any other value is preselected, and locked unless the
    // title is "Edit Topic".
    int m_nType = 0;
    CString m_strTitle = u"New Topic";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CFoldersDlg : public CResDialog {
public:
    explicit CFoldersDlg(CWnd* pParent = nullptr) : CResDialog("IDD_156", pParent) {}
    CString m_strVideoFolder;
    CString m_strContentsFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBrowseVideo();
    void OnBrowseContents();
    DECLARE_MESSAGE_MAP()
};

class CImportPlaylistDlg : public CResDialog {
public:
    explicit CImportPlaylistDlg(CWnd* pParent = nullptr) : CResDialog("IDD_155", pParent) {}
    int m_bDeletePlaylistItem = 0;
    CString m_strTopic;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CLavSetupDlg : public CResDialog {
public:
    explicit CLavSetupDlg(CWnd* pParent = nullptr) : CResDialog("IDD_144", pParent) {}
    int m_bWma2 = TRUE;
    int m_bWmaPro = TRUE;
    int m_bWmaLossless = TRUE;
    int m_bStereo = TRUE;
    // Becomes TRUE on a box click or the defaults command and is never set back here, so it says
    // nothing about whether OK was pressed.
    int m_bChanged = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefaults();
    DECLARE_MESSAGE_MAP()
};

class CRbTagDlg : public CResDialog {
public:
    explicit CRbTagDlg(CWnd* pParent = nullptr) : CResDialog("IDD_154", pParent) {}
    CString m_strTag;
    CString m_strTitle;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
