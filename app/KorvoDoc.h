#pragma once
// The single document: the Contents tree, aliases and extensions, the topic the list pane
// shows, the favourites, the user's settings. The panes never change the Contents
// themselves: they call the operations below, which run one tree operation, set the change
// flag, set the current topic through Refresh and send the view hints.

#include <functional>

#include "model/ContentsTree.h"
#include "model/ExtensionArray.h"
#include "model/LavSetup.h"
#include "model/TopicStrAliasAr.h"
#include "platform/core/Document.h"
#include "platform/core/Font.h"
#include "platform/core/Sync.h"
#include "radio/RadioBrowseDb.h"
#include "radio/RbUpdateThread.h"

class CArchive;

/// UpdateAllViews hints.
enum : LPARAM {
    HINT_LIST = 90,           // refill the list pane from m_CurrentTopic
    HINT_TREE = 91,           // rebuild the tree pane and select the current topic
    HINT_LIST_FONT = 92,      // the list pane font changed
    HINT_TREE_FONT = 93,      // the tree pane font changed
    HINT_DRIVE_ARRIVED = 95,  // pHint: the drive name
    HINT_DRIVE_REMOVED = 96,
};

class CKorvoDoc : public CDocument {
public:
    /// What the Export dialog hands back.
    struct ExportOptions {
        enum Format { none = 0, dat, mrf, m3u };
        int nFormat = none;
        BOOL bExcludeDisc = FALSE;
        BOOL bWriteAliases = FALSE;
        BOOL bUnicode = FALSE;
        CString strPath;
    };
    /// What the Import dialog hands back.
    struct ImportOptions {
        enum Source { none = 0, dat, mrf, pls, m3u };
        int nSource = none;
        BOOL bOverwrite = FALSE;
        BOOL bPlace = FALSE;
        CString strTopic;  // with bPlace
        CString strPath;   // file path, or a URL for playlists
    };

    CKorvoDoc();
    ~CKorvoDoc() override;

    // ---- lifecycle
    /// Aliases, extensions, data folder seeding, Contents and user file. TRUE unless the base fails.
    BOOL OnNewDocument() override;
    /// Steps 3 and 4 of a new document: the alias table from startupDir and the extension table.
    void LoadTables(const CString& startupDir);
    /// The exit prompt: stops playback, asks "Save Changes to Contents?" when changed, writes on Yes.
    virtual BOOL SaveModified();
    /// Save Contents: Contents and user file into m_strDataFolder; the change flag is cleared
    /// only when both writes succeeded.
    BOOL OnSaveContents();
    /// Set by the main frame: stops any playback (called first by SaveModified).
    std::function<void()> m_fnStopPlayback;
    /// Set by the main frame: stops playback when a DVD or CD graph plays (a volume went away).
    std::function<void()> m_fnStopDiscPlayback;
    /// A volume arrived or went: HINT_DRIVE_ARRIVED or HINT_DRIVE_REMOVED with the drive name
    /// as a CHintText; a removal first stops disc playback.
    void OnDriveChange(const CString& drive, BOOL bArrived);

    // ---- files (byte layouts of the Contents and user settings files)
    /// Writes version 1 and the tree with aliases; shows the file-error message on failure.
    BOOL WriteContentsFile(const CString& path);
    /// Reads a whole Contents file into a new tree and replaces the Contents only when the
    /// file was read to its end; refreshes (favourites shown, tree rebuilt) when it holds topics.
    BOOL ReadContentsFile(const CString& path);
    /// Writes version 2: fonts, LAV flags, folders. FALSE without a message on failure.
    BOOL WriteUserFile(const CString& path);
    /// Reads what a user file holds (silently FALSE when missing, newer or short).
    BOOL ReadUserFile(const CString& path);
    /// A file that exists but could not be read. For the data folder's own files a copy is kept
    /// first and the box names the file, its folder and the copy (strText, the reader's own
    /// text, leads); for other files strText alone is shown, nothing when it is empty.
    void ReportUnreadable(const CString& path, const CString& strText, const CString& strCaption = CString(),
                          UINT nType = MB_OK | MB_ICONEXCLAMATION);
    /// TRUE for KorvoContents.dat, KorvoUser.dat and RadioBrowse.dat of m_strDataFolder.
    BOOL IsDataFile(const CString& path) const;
    /// FALSE (after a message) when path is a data file that could not be read and of which no
    /// copy could be kept: it must not be written over.
    BOOL MayOverwrite(const CString& path);

    // ---- refresh protocol
    /// Leaves folder mode; regathers favourites; shows the favourites, or a copy of pTopic, or
    /// keeps the current topic; then sends HINT_TREE and HINT_LIST as asked.
    void Refresh(BOOL bRegather, BOOL bShowFavorites, const CTopic* pTopic, BOOL bTree, BOOL bList);
    /// The parts of a refresh by name, for the callers.
    enum RefreshPart : unsigned { kRegather = 1, kShowFavorites = 2, kRebuildTree = 4, kRefillList = 8 };
    void Refresh(unsigned parts, const CTopic* pTopic) {
        Refresh((parts & kRegather) != 0, (parts & kShowFavorites) != 0, pTopic, (parts & kRebuildTree) != 0,
                (parts & kRefillList) != 0);
    }

    // ---- document operations of the panes (paths and items by value: callers pass copies of
    // the document's own members, which Refresh replaces)
    int GatherFavorites();
    BOOL SetFavorite(CNodeArray path, CMediaItem item, int nFlag, BOOL bStayInFavorites);
    BOOL DeleteMediaItem(CNodeArray path, CMediaItem item);
    BOOL DeleteMediaItems(CNodeArray path, CMediaArray items);
    BOOL MoveMediaItem(CMediaItem item, CNodeArray source, CNodeArray target);
    BOOL MoveMediaItems(CMediaArray items, CNodeArray source, CNodeArray target);
    BOOL ReorderTopic(CNodeArray path, CNodeArray target, BOOL bAfter);
    BOOL MoveTopic(CNodeArray path, CNodeArray target, int nMode);
    BOOL SortTopicMedia(CNodeArray path, BOOL bAscending);
    /// Shows a copy of the topic in the list; FALSE (nothing happens) when not found.
    BOOL ShowTopic(CNodeArray path);
    /// The same, and the tree is rebuilt to select it.
    BOOL OpenTopic(CNodeArray path);
    void ShowFavorites();
    /// Lists a folder's playable files and sub-folders as the current topic (folder mode).
    /// The text is a tree-pane path: a drive name, then folder names, joined with "\".
    void ListFolder(const CString& folderPath);
    /// The first CD-ROM drive that holds a DVD (bDvd) or an audio CD: its answer is stored in
    /// m_strDvdPath or m_strCdPath. FALSE, with the path unchanged, when none does.
    BOOL FindMediaDrive(BOOL bDvd);
    /// Empties the recorded list pane state (not the column widths).
    void ResetListState();

    // ---- editing commands, the part after their dialogs
    /// New media item from the Edit MediaItem dialog; "New Media Item failed!" when refused.
    BOOL AddNewMediaItem(CNodeArray path, CMediaItem item);
    /// Edited media item: the changed fields, then the favourite flag when it changed;
    /// "EditMediaItem failed!" when refused. Nothing changed still marks the Contents changed.
    BOOL ApplyMediaItemEdit(CNodeArray path, CMediaItem oldItem, CMediaItem newItem, BOOL bFavoriteChanged,
                            BOOL bFieldsChanged);
    /// New topic from the New Topic dialog: a root topic for an empty path, else a child.
    BOOL AddNewTopic(CNodeArray path, const CString& name, int nType);
    /// Edited topic from the New Topic dialog.
    BOOL ApplyTopicEdit(CNodeArray path, const CString& name, int nType);
    /// Deletes a topic (the tree pane has asked); shows its parent or neighbour.
    BOOL DeleteTopic(CNodeArray path);
    /// Add Files: one item per full path, named after the file; items the topic holds are skipped.
    BOOL AddFileItems(CNodeArray path, int nType, const CStringArray& files);
    /// The font commands: the chosen font, HINT_TREE_FONT (93) or HINT_LIST_FONT (92), changed.
    void SetLeftPaneFont(const LOGFONTW& font);
    void SetRightPaneFont(const LOGFONTW& font);
    /// Folder Locations: both start folders; the Contents count as changed.
    void SetFolderLocations(const CString& videoFolder, const CString& contentsFolder);

    // ---- import and export, the part after their dialogs (messages shown in boxes)
    BOOL OnExport(const ExportOptions& options);
    BOOL OnImport(const ImportOptions& options);
    /// Reads a PLS or M3U playlist (a path, or a URL beginning with "http") into the root topic
    /// of that name; *pCount gets the items added. TRUE when items were added.
    BOOL ReadPls(const CString& source, const CString& topicName, int* pCount);
    BOOL ReadM3u(const CString& source, const CString& topicName, int* pCount);
    BOOL ReadPlaylist(BOOL bPls, const CString& source, const CString& topicName, int* pCount);
    /// The list pane's playlist import after its dialog: reads the item's playlist into the
    /// topic and, when asked, deletes the playlist item from the topic at path.
    BOOL ImportPlaylistFromItem(CNodeArray path, CMediaItem item, const CString& topicName, BOOL bDeleteItem);
    /// Export Topic: checks the topic, then asks for options (false = cancelled), then writes.
    BOOL ExportTopic(CNodeArray path, const std::function<bool(ExportOptions&)>& askOptions);

    // ---- members
    CContentsTree m_Contents;
    CTopicStrAliasAr m_Aliases;
    CTopic m_CurrentTopic;  // the topic the list pane shows (a copy)
    CMediaArray m_Favorites;
    CNodesArArray m_FavoritePaths;  // parallel to m_Favorites
    int m_bShowingFolder = 0;       // m_CurrentTopic is a folder listing
    int m_bShowingFavorites = 0;    // m_CurrentTopic is the favourites view
    // m_bModified (CDocument's) is the program's own change flag
    CLavSetup m_lavSetup;
    LOGFONTW m_RightPaneFont;  // list pane
    LOGFONTW m_LeftPaneFont;   // tree pane
    CString m_strVideoFolder;
    CString m_strContentsFolder;
    CString m_strDataFolder;
    CString m_strDvdPath;
    CString m_strCdPath;
    CExtensionArray m_Extensions;

    // List pane state, kept here because the pane is re-created after video.
    int m_nListSel = -1;
    int m_nListTop = -1;
    int m_nListFirstNew = 0;
    CString m_strListTopic;
    int m_bListSelectLast = 0;
    int m_bListSelectNew = 0;
    int m_bListKeepSel = 0;
    int m_bColumnsPending = 1;
    CWordArray m_ColumnWidths;

    // ---- radio station directory (app/KorvoDocRadio.cpp)
    /// Writes the live station database to "RadioBrowse.dat" in the data folder.
    BOOL SaveRadioBrowseData();
    /// Reads a station database file into the live database (silently FALSE for an empty file).
    BOOL LoadRadioBrowseData(const CString& path);
    /// Adds the first search results (all when nMax is 0) as audio streams to the top-level
    /// topic of that name; the number added.
    int ImportSearchResults(const CString& topicName, int nMax);
    /// The discovery half of "Update Radio Station Database": picks a mirror when none is
    /// chosen yet; FALSE (after a message box) when discovery failed.
    BOOL ChooseRbServer();
    /// Starts the update worker for the dialog window (nothing while one runs).
    void StartRbUpdate(HWND hDlgWnd);
    /// Asks the worker to stop, or tells an idle dialog that nothing runs.
    void CancelRbUpdate();
    /// UM_STATIONS_BUILT / UM_STATIONS_FAILED from the main frame.
    void OnRbUpdateSucceeded();
    void OnRbUpdateFailed();

    /// Data files that could not be read at start and of which no copy could be kept yet.
    CStringArray m_UnkeptUnreadable;

    CRadioBrowseDb m_rbDb;      // live: search, file, dialogs (user-interface thread only)
    CRadioBrowseDb m_rbWorkDb;  // filled by the worker while m_hRbThread is set
    RB_THREAD_PARAM m_rbThreadParam;
    CEvent m_rbCancelEvent;        // auto-reset: set by the dialog, polled by the worker
    HANDLE m_hRbThread = nullptr;  // set while an update runs
    CString m_strRbResultsPath;
    CString m_strRbStationsUrl;
    HWND m_hRbUpdateDlg = nullptr;
    CString m_strRbServerUrl;   // chosen mirror, never stored; forgotten after a failed download
    CRbThreadOwner m_rbThread;  // the worker; destroyed before the databases it fills

private:
    void WriteTopic(CArchive& ar, const CTopic& topic);
};

/// The default pane font of a new document.
LOGFONTW DefaultPaneFont();

/// A DVD's "VIDEO_TS" folder on the drive (root + "VIDEO_TS/"), or, without bDvd, the root of an
/// audio CD whose root holds a read-only "Track01.cda". FALSE when the drive holds neither.
BOOL FindMediaOnDrive(const CString& root, CString& out, BOOL bDvd);
