/*
 * Drives the library's small modal dialogs: about box, media item and topic editors, folder paths,
 * playlist import, decoder options and tag entry. CDialog::OnInitDialog runs the first
 * DoDataExchange, which also looks up the control pointers, so code that uses those pointers comes
 * after the base call. The two editors' OnOK reads the controls, asks dlglogic for a message and
 * closes with IDOK only when that message is empty. Callers put values into the members before the
 * dialog runs and read them back afterwards.
 */
#include "ui/dialogs/LibraryDialogs.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "desktop/SessionBus.h"
#include "net/NetSettings.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "ui/dialogs/DialogLogic.h"
#include "ui/dialogs/DlgUtil.h"

using dlgutil::Item;
using dlgutil::Ks;
using dlgutil::Wx;

// ---- About

BOOL CAboutDlg::OnInitDialog() {
    // The text is composed before the base call at the end, because that call copies m_strText
    // into the control.
    SetWindowText(u"About Korvo");
    CString version;
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pDoc) pApp->GetFileVersionString(version);
    RegisterNetDefaults();
    m_strText = dlglogic::AboutText(version, CKorvoSettings::Instance().Get(kSettingWebAddress));
    // the program's own icon, as the icon theme the build drew has it
    if (auto* pIcon = dynamic_cast<wxStaticBitmap*>(GetDlgItemWx(128))) {
        // wxImage takes ownership of the handler, and the check keeps a second opening of the
        // dialog from adding another.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        const CString png = PathJoin(PathJoin(GetIconThemeFolder(), u"32x32/apps"), CString(kDesktopAppId) + u".png");
        wxBitmap bitmap;
        // If the file is missing or cannot be loaded, the control keeps the picture it had.
        if (FileExists(png) && bitmap.LoadFile(wxString::FromUTF8(png.ToUtf8()), wxBITMAP_TYPE_PNG)) {
            pIcon->SetBitmap(bitmap);
            pIcon->SetSize(bitmap.GetSize());
        }
    }
    return CDialog::OnInitDialog();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, 1053, m_strText); }

// ---- Edit MediaItem

void CEditMediaItemDlg::DoDataExchange(CDataExchange* pDX) {
    // The pointer is looked up again on each exchange and is null when the control is missing or
    // of another class. The type has no DDX line: OnOK turns the combo's text into a number
    // itself.
    m_cbType = Item<wxComboBox>(this, 1028);
    DDX_Text(pDX, 1029, m_strName);
    DDX_Text(pDX, 1030, m_strUrl);
    DDX_Check(pDX, 1027, m_bFavorite);
}

// The base call comes first because it sets m_cbType. The item's values are loaded after it, so a
// second UpdateData(FALSE) is needed to show them.
BOOL CEditMediaItemDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // An invalid item is only ever edited as a new one.
    if (!m_pDoc || (!m_Item.IsValid() && m_strTitle != u"New Media Item")) return TRUE;
    dlgutil::FillTypeCombo(m_cbType);
    dlgutil::SelectString(m_cbType, m_Item.GetTypeName());
    m_strName = m_Item.m_strName;
    m_bFavorite = m_Item.m_bFavorite;
    m_strUrl = m_Item.m_strUrl;
    UpdateData(FALSE);
    return TRUE;
}

// Nothing is written to m_Item until the checks pass, so a refused OK leaves the item as it was.
// The two flags tell the caller whether the favorite mark, the other fields, or both differ.
void CEditMediaItemDlg::OnOK() {
    m_bFavoriteChanged = 0;
    m_bFieldsChanged = 0;
    if (!UpdateData(TRUE)) return;
    const int nType = dlglogic::TypeFromComboText(m_cbType ? Ks(m_cbType->GetValue()) : CString());
    const CString message = dlglogic::ValidateMediaItem(m_strName, m_strUrl, nType);
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    if (nType != m_Item.m_nType) {
        m_Item.m_nType = nType;
        m_bFieldsChanged = 1;
    }
    if (m_strName != m_Item.m_strName) {
        m_Item.m_strName = m_strName;
        m_bFieldsChanged = 1;
    }
    if (m_strUrl != m_Item.m_strUrl) {
        m_Item.m_strUrl = m_strUrl;
        m_bFieldsChanged = 1;
    }
    // Both sides are reduced to true or false first, so 1 against another non-zero value is no
    // change.
    if ((m_bFavorite != 0) != (m_Item.m_bFavorite != 0)) {
        m_Item.m_bFavorite = m_bFavorite;
        m_bFavoriteChanged = 1;
    }
    EndDialog(IDOK);
}

// ---- New Topic

void CNewTopicDlg::DoDataExchange(CDataExchange* pDX) {
    // Without the name box the exchange ends here and m_strName keeps its value.
    m_cbType = Item<wxComboBox>(this, 1028);
    m_cbName = Item<wxComboBox>(this, 1025);
    if (!m_cbName) return;
    if (pDX->m_bSaveAndValidate)
        m_strName = Ks(m_cbName->GetValue());
    else
        m_cbName->SetValue(Wx(m_strName));
}

BOOL CNewTopicDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    const bool bEditing = m_strTitle == u"Edit Topic";
    if (!m_pDoc) return TRUE;
    dlgutil::FillTypeCombo(m_cbType);
    // Type 0 leaves the list open for a choice. A new topic that arrives with another type, say 2,
    // gets that type selected and the list locked; when editing, the list stays open.
    if (m_nType == 0) {
        dlgutil::SelectString(m_cbType, u"Unknown Stream");
    } else {
        dlgutil::SelectString(m_cbType, MediaTypeName(m_nType));
        // A child topic takes its parent's type.
        if (!bEditing && m_cbType) m_cbType->Disable();
    }
    if (m_cbName) {
        // The aliases are offered as ready names, but the text in the box decides. m_strName is
        // set again after the entries are added, so the box shows the caller's name.
        for (const TOPIC_STR_ALIAS& alias : m_pDoc->m_Aliases) m_cbName->Append(Wx(alias.strTopic));
        dlgutil::FitDroppedWidth(m_cbName);
        m_cbName->SetValue(Wx(m_strName));
    }
    return TRUE;
}

void CNewTopicDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // A disabled combo still returns its text, so a locked type passes through here. m_nType is
    // stored before the check, so its value counts only once the dialog has ended with IDOK.
    m_nType = dlglogic::TypeFromComboText(m_cbType ? Ks(m_cbType->GetValue()) : CString());
    const CString message = dlglogic::ValidateNewTopic(m_strName, m_nType);
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

// ---- Set Folder Paths

BEGIN_MESSAGE_MAP(CFoldersDlg, CDialog)
ON_COMMAND(1088, OnBrowseVideo)
ON_COMMAND(1089, OnBrowseContents)
END_MESSAGE_MAP()

void CFoldersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1086, m_strVideoFolder);
    DDX_Text(pDX, 1087, m_strContentsFolder);
}

// PickFolder leaves the member alone on cancel, so the controls are refreshed only after a real
// choice.
void CFoldersDlg::OnBrowseVideo() {
    if (dlgutil::PickFolder(this, u"Pick a folder used for Video file storage:", m_strVideoFolder)) UpdateData(FALSE);
}

void CFoldersDlg::OnBrowseContents() {
    if (dlgutil::PickFolder(this, u"Pick a folder used for Contents file storage:", m_strContentsFolder))
        UpdateData(FALSE);
}

// ---- Import Playlist

void CImportPlaylistDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 1085, m_bDeletePlaylistItem);
    DDX_Text(pDX, 1084, m_strTopic);
}

// ---- LAV Filters Setup

BEGIN_MESSAGE_MAP(CLavSetupDlg, CDialog)
ON_COMMAND(1044, OnDefaults)
END_MESSAGE_MAP()

void CLavSetupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 1040, m_bWma2);
    DDX_Check(pDX, 1041, m_bWmaPro);
    DDX_Check(pDX, 1042, m_bWmaLossless);
    DDX_Check(pDX, 1043, m_bStereo);
}

// The loop relies on the four boxes having consecutive ids, the same ones DoDataExchange uses. wx
// sends this event for a user's click and not when code sets a box, so loading the start values
// does not count as a change. Clicking a box twice still leaves m_bChanged set.
BOOL CLavSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int id = 1040; id <= 1043; ++id)
        if (auto* pBox = Item<wxCheckBox>(this, id))
            pBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_bChanged = TRUE; });
    return TRUE;
}

void CLavSetupDlg::OnDefaults() {
    // The decoder's own defaults.
    m_bWma2 = m_bWmaPro = m_bWmaLossless = m_bStereo = FALSE;
    UpdateData(FALSE);
    // Set by hand because boxes changed through UpdateData raise no click event.
    m_bChanged = TRUE;
}

// ---- tag editor

void CRbTagDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, 1075, m_strTag); }

// The base call comes first so that the focus is set last and the user can type at once.
BOOL CRbTagDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    if (wxWindow* pEdit = GetDlgItemWx(1075)) pEdit->SetFocus();
    return TRUE;  // the layer takes FALSE as a failed start
}
