#pragma once
// The commands that show a dialog and hand its answer to the document: the editing commands
// of the tree and list panes, import and export, the Setup menu, the station directory, the
// update check and help. The panes and the frame call these; pParent owns the dialogs.

#include <functional>

#include "model/MediaItem.h"
#include "model/NodeArray.h"
#include "platform/core/String.h"

class CKorvoDoc;
class CWnd;

namespace korvocmd {

/// "Add New MediaItem..." (bNew, an empty item of the topic's type) and "Edit...".
void NewOrEditMediaItem(CKorvoDoc* pDoc, CNodeArray path, CMediaItem item, BOOL bNew, CWnd* pParent = nullptr);
/// "Add New Root Topic..." (empty path, type 0, new), "Add New Topic..." and "Edit...".
void NewOrEditTopic(CKorvoDoc* pDoc, CNodeArray path, int nType, BOOL bNew, CWnd* pParent = nullptr);
/// "Add Files...": video files for type 3, audio files otherwise. Needs the main window.
void AddFiles(CKorvoDoc* pDoc, CNodeArray path, int nType, CWnd* pParent = nullptr);

/// Tools: Export (32779) and Import (32780); the tree's "Export Topic...".
void Export(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void Import(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void ExportTopic(CKorvoDoc* pDoc, CNodeArray path, CWnd* pParent = nullptr);
/// The list's import of a playlist item (.pls or .m3u).
void ImportPlaylistItem(CKorvoDoc* pDoc, CNodeArray path, CMediaItem item, CWnd* pParent = nullptr);

/// Setup: Font - Left Pane (32783), Font - Right Pane (32784), Folder Locations (32791),
/// LAV Setup (32782), Check For Updates (32790). Help: About (57664), Korvo Help (32786).
void FontLeftPane(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void FontRightPane(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void FolderLocations(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void LavSetup(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void CheckForUpdates(CKorvoDoc* pDoc);
void About(CWnd* pParent = nullptr);
void Help();

/// Tools: Update Radio Station Database (32787) and Search For Radio Stations (32788).
void UpdateRadioDatabase(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void SearchRadioStations(CKorvoDoc* pDoc, CWnd* pParent = nullptr);

/// Runs the command of a menu id above with the document; false for another id.
bool RunMenuCommand(unsigned nID, CKorvoDoc* pDoc, CWnd* pParent = nullptr);

/// The folder of our help pages: "help" beside the program.
CString HelpFolder();
/// Opens one of our help pages in the user's browser; false when the page is missing.
bool OpenHelpPage(const CString& page);
/// Replaces the browser launch (tests); nullptr restores it.
void SetBrowserLauncher(std::function<bool(const CString& url)> launcher);

}  // namespace korvocmd
