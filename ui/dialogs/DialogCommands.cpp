/*
 * Carries out the menu commands that need a dialog. The editing and setup commands fill a modal
 * dialog from the document and hand its values back only when it is accepted, so a cancel ends the
 * command early. Dialogs that work with more of the document get a pointer to it, and ExportTopic
 * lets the document ask for its options through a callback. The help commands open a local page
 * through a replaceable launcher or the desktop's web browser.
 */
#include "ui/dialogs/DialogCommands.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <wx/utils.h>

#include <string>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "net/UpdateCheck.h"
#include "platform/core/CueSheet.h"
#include "platform/core/Drives.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/win/WinApp.h"
#include "ui/dialogs/DlgUtil.h"
#include "ui/dialogs/ExportImportDlg.h"
#include "ui/dialogs/LibraryDialogs.h"
#include "ui/dialogs/RadioDialogs.h"

namespace korvocmd {

void NewOrEditMediaItem(CKorvoDoc* pDoc, CNodeArray path, CMediaItem item, BOOL bNew, CWnd* pParent) {
    if (!pDoc) return;
    CEditMediaItemDlg dlg(pParent);
    dlg.m_pDoc = pDoc;
    dlg.m_Item = item;
    dlg.m_strTitle = bNew ? u"New Media Item" : u"Edit Media Item";
    if (dlg.DoModal() != IDOK) return;
    // The dialog worked on its own copy, so item still holds the old values and the edit below can
    // pass both old and new.
    const CMediaItem result = dlg.m_Item;
    if (bNew)
        pDoc->AddNewMediaItem(path, result);
    else
        pDoc->ApplyMediaItemEdit(path, item, result, dlg.m_bFavoriteChanged, dlg.m_bFieldsChanged);
}

void NewOrEditTopic(CKorvoDoc* pDoc, CNodeArray path, int nType, BOOL bNew, CWnd* pParent) {
    if (!pDoc) return;
    CNewTopicDlg dlg(pParent);
    dlg.m_pDoc = pDoc;
    if (bNew) {
        // A child takes its parent's type; a parent without one gets no children.
        if (!path.IsEmpty() && nType == 0) return;
        // A root topic starts without a type, whatever nType says, and the user picks one in the
        // dialog.
        dlg.m_nType = path.IsEmpty() ? 0 : nType;
        dlg.m_strTitle = u"New Topic";
        if (dlg.DoModal() != IDOK) return;
        pDoc->AddNewTopic(path, dlg.m_strName, dlg.m_nType);
        return;
    }
    CTopic topic;
    // An empty path stands for the root level, which is no topic and cannot be edited.
    if (path.IsEmpty() || !pDoc->m_Contents.GetTopicCopy(path, topic)) return;
    dlg.m_strName = topic.GetName();
    dlg.m_nType = topic.m_nType;
    dlg.m_strTitle = u"Edit Topic";
    if (dlg.DoModal() != IDOK) return;
    // Accepting the dialog without a change skips the edit but still marks the document as
    // modified.
    if (dlg.m_strName == topic.GetName() && dlg.m_nType == topic.m_nType) {
        pDoc->m_bModified = 1;
        return;
    }
    pDoc->ApplyTopicEdit(path, dlg.m_strName, dlg.m_nType);
}

void AddFiles(CKorvoDoc* pDoc, CNodeArray path, int nType, CWnd* pParent) {
    // The main window owns the file picker when the caller gives no parent.
    if (!pDoc || !AfxGetMainWnd()) return;
    const bool bVideo = nType == MT_VIDF;
    dlgutil::PickRequest request;
    request.nKind = dlgutil::PickRequest::openFiles;
    request.strTitle = bVideo ? u"Add Video Files" : u"Add Audio Files";
    // The filter is pairs of label and patterns separated by "|", with "||" at the end. Any type
    // other than MT_VIDF gets the audio list.
    request.strFilter =
        bVideo ? u"Video Files (*.avi;*.mp4;*.mkv;*.flv;*.wmv;*.mov;*.webm;*.ogg)|"
                 u"*.avi;*.mp4;*.mkv;*.flv;*.wmv;*.mov;*.webm;*.ogg|All Files (*.*)|*.*||"
               : u"Audio Files (*.aac;*.flac;*.m4a;*.mp3;*.ogg;*.wav;*.wma)|*.aac;*.flac;*.m4a;*.mp3;*.ogg;*.wav;*.wma|"
                 u"CD Images (*.cue)|*.cue;*.CUE|All Files (*.*)|*.*||";
    request.strInitialDir = pDoc->m_strVideoFolder;
    CStringArray picked, files;
    if (!dlgutil::PickFiles(pParent ? pParent : AfxGetMainWnd(), request, picked)) return;
    // A cue sheet adds its tracks; one that cannot be played says why and adds nothing.
    for (const CString& file : picked) {
        CString strError;
        // Only cue sheets are checked; other files go straight to the list. A refused sheet does
        // not stop the files after it.
        if (IsCueSheetPath(NativePath(file)) && !CheckCueSheet(file, strError)) {
            AfxMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        files.Add(file);
    }
    // Nothing reaches the document when all picked files were refused.
    if (!files.IsEmpty()) pDoc->AddFileItems(path, nType, files);
}

void Export(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    CExportDlg dlg(pParent);
    dlg.m_strInitialDir = pDoc->m_strContentsFolder;
    if (dlg.DoModal() != IDOK) return;
    pDoc->OnExport(dlg.GetOptions());
}

void Import(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    CImportDlg dlg(pParent);
    dlg.m_strInitialDir = pDoc->m_strContentsFolder;
    if (dlg.DoModal() != IDOK) return;
    pDoc->OnImport(dlg.GetOptions());
}

void ExportTopic(CKorvoDoc* pDoc, CNodeArray path, CWnd* pParent) {
    if (!pDoc) return;
    // Returning false tells the document that the user cancelled. The lambda holds references to
    // this function's parameters, so it may run only while ExportTopic is still active and must
    // not be stored.
    pDoc->ExportTopic(path, [&](CKorvoDoc::ExportOptions& options) {
        CExportDlg dlg(pParent);
        dlg.m_strInitialDir = pDoc->m_strContentsFolder;
        dlg.m_strTitle = u"Export Topic";
        dlg.m_bNoDat = 1;
        if (dlg.DoModal() != IDOK) return false;
        options = dlg.GetOptions();
        return true;
    });
}

void ImportPlaylistItem(CKorvoDoc* pDoc, CNodeArray path, CMediaItem item, CWnd* pParent) {
    if (!pDoc) return;
    CImportPlaylistDlg dlg(pParent);
    dlg.m_bDeletePlaylistItem = 0;
    dlg.m_strTopic = u"Imported Media";
    if (dlg.DoModal() != IDOK) return;
    pDoc->ImportPlaylistFromItem(path, item, dlg.m_strTopic, dlg.m_bDeletePlaylistItem);
}

void FontLeftPane(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    // The picker changes this copy, so a cancelled choice leaves the document's font as it is.
    LOGFONTW font = pDoc->m_LeftPaneFont;
    if (dlgutil::PickFont(pParent, font)) pDoc->SetLeftPaneFont(font);
}

void FontRightPane(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    LOGFONTW font = pDoc->m_RightPaneFont;
    if (dlgutil::PickFont(pParent, font)) pDoc->SetRightPaneFont(font);
}

void FolderLocations(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    CFoldersDlg dlg(pParent);
    dlg.m_strVideoFolder = pDoc->m_strVideoFolder;
    dlg.m_strContentsFolder = pDoc->m_strContentsFolder;
    if (dlg.DoModal() != IDOK) return;
    pDoc->SetFolderLocations(dlg.m_strVideoFolder, dlg.m_strContentsFolder);
}

void LavSetup(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    CLavSetupDlg dlg(pParent);
    // The four switches are copied into the dialog and, after OK, back in the same way. A new
    // switch has to be added in both places.
    dlg.m_bWma2 = pDoc->m_lavSetup.m_bWma2;
    dlg.m_bWmaPro = pDoc->m_lavSetup.m_bWmaPro;
    dlg.m_bWmaLossless = pDoc->m_lavSetup.m_bWmaLossless;
    dlg.m_bStereo = pDoc->m_lavSetup.m_bStereo;
    if (dlg.DoModal() != IDOK) return;
    pDoc->m_lavSetup.m_bWma2 = dlg.m_bWma2;
    pDoc->m_lavSetup.m_bWmaPro = dlg.m_bWmaPro;
    pDoc->m_lavSetup.m_bWmaLossless = dlg.m_bWmaLossless;
    pDoc->m_lavSetup.m_bStereo = dlg.m_bStereo;
    // Values are written back on each OK, but the document counts as modified only when the dialog
    // reports a change.
    if (dlg.m_bChanged) pDoc->m_bModified = 1;
}

// The leading "::" in the call below picks the global function rather than this one of the same
// name.
void CheckForUpdates(CKorvoDoc* pDoc) {
    if (!pDoc) return;
    CString version;
    // Without an application object the version stays empty and the check still runs.
    if (CKorvoApp* pApp = GetKorvoApp()) pApp->GetFileVersionString(version);
    wxBusyCursor wait;
    ::CheckForUpdates(version, pDoc->m_strDataFolder);
}

void About(CWnd* pParent) {
    CAboutDlg dlg(pParent);
    dlg.DoModal();
}

void UpdateRadioDatabase(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    {
        // The inner block ends the busy cursor before the dialog opens. The server must be chosen
        // first, because the dialog is given its address below.
        wxBusyCursor wait;
        if (!pDoc->ChooseRbServer()) return;
    }
    CRadioBrowseUpdateDlg dlg(pParent);
    dlg.m_pDoc = pDoc;
    dlg.m_strServerUrl = pDoc->m_strRbServerUrl;
    dlg.DoModal();
}

void SearchRadioStations(CKorvoDoc* pDoc, CWnd* pParent) {
    if (!pDoc) return;
    CRbSearchDlg dlg(pParent);
    dlg.m_pDoc = pDoc;
    dlg.DoModal();
}

// ---- help

namespace {
// Holds the replacement for the browser launch. While it is empty, OpenHelpPage uses the desktop's
// browser.
std::function<bool(const CString&)>& Launcher() {
    static std::function<bool(const CString&)> launcher;
    return launcher;
}
}  // namespace

void SetBrowserLauncher(std::function<bool(const CString& url)> launcher) { Launcher() = std::move(launcher); }

CString HelpFolder() { return PathJoin(GetShippedFilesFolder(), u"help"); }

bool OpenHelpPage(const CString& page) {
    // Only pages of our own folder are opened: the name is fixed by the caller.
    const CString path = PathJoin(HelpFolder(), page);
    // A name with a slash or backslash is refused: "index.html" passes, "../index.html" does not.
    // A missing file also ends here, without a message.
    if (page.FindOneOf(u"/\\") >= 0 || !FileExists(path)) return false;
    const CString url = CString(u"file://") + path;
    if (Launcher()) return Launcher()(url);
    // The desktop's own program for web pages, and only that: a generic opener could pick a
    // text editor in a terminal for an HTML file.
    GAppInfo* pApp = g_app_info_get_default_for_type("text/html", FALSE);
    // A handler whose desktop entry asks for a terminal is dropped and then treated like no
    // browser at all. The lookup returned a reference of our own, so it is released here or after
    // the launch.
    if (pApp && G_IS_DESKTOP_APP_INFO(pApp) && g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(pApp), "Terminal")) {
        g_object_unref(pApp);
        pApp = nullptr;
    }
    bool bOpened = false;
    if (pApp) {
        const std::string uri = url.ToUtf8();
        // A list of one element on the stack, with no neighbours. It points into uri's buffer, so
        // uri must live until the launch call returns, and the list must not be freed.
        GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
        bOpened = g_app_info_launch_uris(pApp, &uris, nullptr, nullptr);
        g_object_unref(pApp);
    }
    if (!bOpened)
        AfxMessageBox(u"No web browser is set up on this desktop to show the help. The help is in the file:\n" + path,
                      MB_ICONINFORMATION);
    return bOpened;
}

void Help() { OpenHelpPage(u"index.html"); }

}  // namespace korvocmd
