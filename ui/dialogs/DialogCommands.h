#pragma once
// The commands that show a dialog and hand its answer to the document: the editing commands
// of the tree and list panes, import and export, the Setup menu, the station directory, the
// update check and help. The command tables of the frame and the panes call these (their ids
// are in ui/CommandIds.h); pParent owns the dialogs.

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

/// Tools: Export and Import; the tree's "Export Topic...".
void Export(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void Import(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void ExportTopic(CKorvoDoc* pDoc, CNodeArray path, CWnd* pParent = nullptr);
/// The list's import of a playlist item (.pls or .m3u).
void ImportPlaylistItem(CKorvoDoc* pDoc, CNodeArray path, CMediaItem item, CWnd* pParent = nullptr);

/// Setup: the two fonts, Folder Locations, LAV Setup, Check For Updates. Help: About, Korvo Help.
void FontLeftPane(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void FontRightPane(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void FolderLocations(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void LavSetup(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void CheckForUpdates(CKorvoDoc* pDoc);
void About(CWnd* pParent = nullptr);
void Help();

/// Tools: Update Radio Station Database and Search For Radio Stations.
void UpdateRadioDatabase(CKorvoDoc* pDoc, CWnd* pParent = nullptr);
void SearchRadioStations(CKorvoDoc* pDoc, CWnd* pParent = nullptr);

/// The folder of our help pages: "help" beside the program.
CString HelpFolder();
/// Opens one of our help pages in the user's browser; false when the page is missing.
bool OpenHelpPage(const CString& page);
/// Replaces the browser launch (tests); nullptr restores it.
void SetBrowserLauncher(std::function<bool(const CString& url)> launcher);

}  // namespace korvocmd
