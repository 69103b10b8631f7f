/*
 * Carries out the document's commands: it loads the tables and data files at start, saves them,
 * and turns pane and dialog requests into operations on m_Contents. An edit usually runs one tree
 * operation, and a refused one returns before anything shown changes. On success Refresh copies
 * the affected topic, mostly m_Contents.m_LastTopic, into m_CurrentTopic and sends the hints, and
 * m_bModified is set for the exit prompt. Folder listings bypass Refresh and fill m_CurrentTopic
 * from the file system.
 */
#include "app/KorvoDoc.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "app/HintText.h"
#include "app/KorvoApp.h"
#include "platform/core/CueSheet.h"
#include "platform/core/Drives.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

LOGFONTW DefaultPaneFont() {
    LOGFONTW lf;
    // A negative height asks for a character height of 12 units; a positive one would mean the
    // whole cell, including its internal leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, u"Sans");
    return lf;
}

CKorvoDoc::CKorvoDoc() : m_RightPaneFont(DefaultPaneFont()), m_LeftPaneFont(DefaultPaneFont()) {}

CKorvoDoc::~CKorvoDoc() {
    // The slot is cleared only while it still points here, so a document that has registered since
    // keeps its place.
    if (CKorvoApp* app = GetKorvoApp(); app && app->m_pDoc == this) app->m_pDoc = nullptr;
}

void CKorvoDoc::LoadTables(const CString& startupDir) {
    m_Aliases.LoadTopicAliases(startupDir);
    m_Extensions.LoadDefaults();
}

BOOL CKorvoDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    CKorvoApp* app = GetKorvoApp();
    if (app) app->m_pDoc = this;
    // The tables come before the Contents file, because reading it replaces aliases with topic
    // names. Without an application object the current directory serves as both start-up and data
    // folder.
    LoadTables(app ? app->m_strStartupDir : GetCurrentDirectoryString());
    if (app)
        app->SeedDataFolder(m_strDataFolder);
    else
        m_strDataFolder = GetCurrentDirectoryString();
    // What writers killed in earlier runs left behind.
    RemoveStaleTempFiles(m_strDataFolder);
    ReadContentsFile(PathJoin(m_strDataFolder, u"KorvoContents.dat"));
    ReadUserFile(PathJoin(m_strDataFolder, u"KorvoUser.dat"));
    LoadRadioBrowseData(PathJoin(m_strDataFolder, u"RadioBrowse.dat"));
    return TRUE;
}

BOOL CKorvoDoc::OnSaveContents() {
    BOOL ok = WriteContentsFile(PathJoin(m_strDataFolder, u"KorvoContents.dat"));
    // The user file's write stands left of && so that it runs even when the Contents write has
    // failed; one bad file does not cost the other.
    ok = WriteUserFile(PathJoin(m_strDataFolder, u"KorvoUser.dat")) && ok;
    // A failed write keeps the flag, so the exit prompt still offers to save.
    if (ok) m_bModified = 0;
    return ok;
}

BOOL CKorvoDoc::SaveModified() {
    // Playback stops before the question is asked, and also when there is nothing to save. The
    // callback may be unset, as in a document without a main frame.
    if (m_fnStopPlayback) m_fnStopPlayback();
    if (m_bModified && AfxMessageBox(u"Save Changes to Contents?", MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        WriteContentsFile(PathJoin(m_strDataFolder, u"KorvoContents.dat"));
        WriteUserFile(PathJoin(m_strDataFolder, u"KorvoUser.dat"));
    }
    return TRUE;
}

// The favourites win over pTopic when both are given. With neither, or with pTopic being
// m_CurrentTopic itself, the current topic stays and only the flags and hints take effect.
// Regathering has to precede the copy of m_Favorites, or the view would show the old list.
void CKorvoDoc::Refresh(BOOL bRegather, BOOL bShowFavorites, const CTopic* pTopic, BOOL bTree, BOOL bList) {
    m_bShowingFolder = 0;
    m_bShowingFavorites = 0;
    if (bRegather) GatherFavorites();
    if (bShowFavorites) {
        m_CurrentTopic.Reset();
        // This made-up topic is not in the tree, hence the index -1. SetFavorite recognises the
        // view by this very name, so the two texts must stay equal.
        m_CurrentTopic.m_Path.Add(CNodeItem(u"Favorites", -1));
        m_CurrentTopic.m_Media = m_Favorites;
        m_bShowingFavorites = 1;
    } else if (pTopic && pTopic != &m_CurrentTopic) {
        m_CurrentTopic = *pTopic;
    }
    if (bTree) UpdateAllViews(nullptr, HINT_TREE);
    if (bList) UpdateAllViews(nullptr, HINT_LIST);
}

int CKorvoDoc::GatherFavorites() {
    int n = 0;
    m_Contents.GatherFavorites(m_Favorites, m_FavoritePaths, n);
    return n;
}

BOOL CKorvoDoc::SetFavorite(CNodeArray path, CMediaItem item, int nFlag, BOOL bStayInFavorites) {
    if (!m_Contents.SetFavorite(path, item, nFlag, TRUE)) return FALSE;
    // In the favourites view the user stays there after a change: the parts are then kRegather,
    // kShowFavorites and kRefillList (1 + 2 + 8 = 11) with no topic. Elsewhere the topic that was
    // changed is shown.
    BOOL f = bStayInFavorites || m_CurrentTopic.GetName() == u"Favorites";
    Refresh(kRegather | (f ? kShowFavorites : 0u) | kRefillList, f ? nullptr : &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

// The deletion leaves its topic in m_LastTopic, and Refresh copies that into m_CurrentTopic, so
// the list shows the topic without the item. Favourites are regathered because the item may have
// been one.
BOOL CKorvoDoc::DeleteMediaItem(CNodeArray path, CMediaItem item) {
    if (!m_Contents.DeleteMediaItem(path, item, TRUE)) return FALSE;
    Refresh(kRegather | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::DeleteMediaItems(CNodeArray path, CMediaArray items) {
    if (!m_Contents.DeleteMediaItems(path, items, TRUE)) return FALSE;
    Refresh(kRegather | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::MoveMediaItem(CMediaItem item, CNodeArray source, CNodeArray target) {
    if (!m_Contents.MoveMediaItem(item, source, target)) return FALSE;
    CTopic copy;
    // The list moves on to the target, copied after the move so that it includes the item.
    if (!m_Contents.GetTopicCopy(target, copy)) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &copy);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::MoveMediaItems(CMediaArray items, CNodeArray source, CNodeArray target) {
    if (!m_Contents.MoveMediaItems(items, source, target, TRUE)) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::ReorderTopic(CNodeArray path, CNodeArray target, BOOL bAfter) {
    if (!m_Contents.ReorderTopic(path, target, bAfter, TRUE)) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::MoveTopic(CNodeArray path, CNodeArray target, int nMode) {
    if (!m_Contents.MoveTopic(path, target, nMode, TRUE)) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::SortTopicMedia(CNodeArray path, BOOL bAscending) {
    if (!m_Contents.SortMedia(path, bAscending, TRUE)) return FALSE;
    Refresh(kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

// Showing a topic is no edit, so m_bModified stays as it is.
BOOL CKorvoDoc::ShowTopic(CNodeArray path) {
    CTopic copy;
    if (!m_Contents.GetTopicCopy(path, copy)) return FALSE;
    Refresh(kRefillList, &copy);
    return TRUE;
}

BOOL CKorvoDoc::OpenTopic(CNodeArray path) {
    CTopic copy;
    if (!m_Contents.GetTopicCopy(path, copy)) return FALSE;
    Refresh(kRebuildTree | kRefillList, &copy);
    return TRUE;
}

// Shows m_Favorites as last gathered; there is no regathering here, so edits that affect
// favourites must ask for it themselves.
void CKorvoDoc::ShowFavorites() { Refresh(kShowFavorites | kRefillList, nullptr); }

void CKorvoDoc::ListFolder(const CString& folderPath) {
    // The tree pane joins its steps with "\"; the file system wants its own separator.
    CString folder = folderPath;
    folder.Replace(u'\\', u'/');
    CTopic listing;
    // The listing keeps the "\" form for topic paths, while item URLs are built from the "/" form
    // in folder.
    listing.m_Path.ParsePathText(folderPath);
    listing.m_nType = MT_VIDF;
    // The UTF-8 name comes first as the sort key. Comparison is by bytes, so "Z" sorts before "a".
    std::vector<std::tuple<std::string, bool, CString>> entries;  // name, is a folder, title
    std::vector<CFindEntry> found;
    const bool listed = ListFolderEntries(folder, found) != FALSE;
    for (const CFindEntry& entry : found)
        entries.emplace_back(entry.strName.ToUtf8(), entry.bDirectory != FALSE, entry.strTitle);
    // The file system gives no order of its own; list by name as the user expects.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    // Avoids a doubled separator: "D:/Films" gets "/" added, "D:/" gets nothing. The empty test
    // comes first because the index of the last character would otherwise be -1.
    CString sep = folder.IsEmpty() || folder[folder.GetLength() - 1] != u'/' ? CString(u"/") : CString();
    for (const auto& [utf8, isDir, title] : entries) {
        CString name = CString::FromUtf8(utf8);
        if (isDir) {
            CTopic sub;
            sub.m_nType = MT_VIDF;
            // A sub-folder gets only its path and type; its own content is not read here.
            sub.m_Path.ParsePathText(folderPath + u"\\" + name);
            listing.m_Children.Add(sub);
            continue;
        }
        CExtension ext;
        if (!m_Extensions.ClassifyMediaPath(name, ext)) continue;
        CMediaItem item;
        // A track of a cue sheet goes by its title where the sheet gives one.
        item.m_strName = title.IsEmpty() ? name : title;
        // The URL keeps the entry's file name even when a title is displayed, since the title
        // names no file.
        item.m_strUrl = folder + sep + name;
        item.m_nType = name.Find(u".cda") >= 0 ? MT_AUDF : MT_VIDF;
        item.SetTopicNamesFromPath(folderPath);
        listing.m_Media.Add(item);
    }
    // A folder that could not be listed leaves an empty topic rather than the previous one, and
    // folder mode is still entered.
    if (listed)
        m_CurrentTopic = listing;
    else
        m_CurrentTopic.Reset();
    m_bShowingFavorites = 0;
    // Set by hand and followed by a direct hint, because Refresh would clear the folder flag.
    m_bShowingFolder = 1;
    UpdateAllViews(nullptr, HINT_LIST);
}

void CKorvoDoc::ResetListState() {
    m_nListSel = -1;
    m_nListTop = -1;
    m_nListFirstNew = 0;
    m_strListTopic.Empty();
    m_bListSelectLast = 0;
    m_bListSelectNew = 0;
    m_bListKeepSel = 0;
}

BOOL CKorvoDoc::AddNewMediaItem(CNodeArray path, CMediaItem item) {
    // Validity is tested first, so an invalid item never reaches the tree.
    if (!item.IsValid() || !m_Contents.AddMediaItem(path, item, TRUE)) {
        AfxMessageBox(u"New Media Item failed!", MB_OK);
        return FALSE;
    }
    Refresh(kRegather | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::ApplyMediaItemEdit(CNodeArray path, CMediaItem oldItem, CMediaItem newItem, BOOL bFavoriteChanged,
                                   BOOL bFieldsChanged) {
    // Both parts of one dialog are applied: first the fields (the flag as it was), then the
    // flag on the edited item (an item's identity does not include its flag).
    CMediaItem edited = newItem;
    // Example: a rename together with a flag going from 0 to 1. The edited item first goes in with
    // flag 0, then SetFavorite looks it up under its new name and sets 1. Had only the flag
    // changed, the lookup would use oldItem, which is what the tree still holds.
    edited.m_bFavorite = oldItem.m_bFavorite;
    if (bFieldsChanged) {
        if (!m_Contents.EditMediaItem(path, oldItem, edited, TRUE)) {
            AfxMessageBox(u"EditMediaItem failed!", MB_OK);
            return FALSE;
        }
        Refresh(kRegather | kRefillList, &m_Contents.m_LastTopic);
    }
    if (bFavoriteChanged) {
        if (!SetFavorite(path, bFieldsChanged ? edited : oldItem, newItem.m_bFavorite, 0)) {
            AfxMessageBox(u"EditMediaItem failed!", MB_OK);
            return FALSE;
        }
    }
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::AddNewTopic(CNodeArray path, const CString& name, int nType) {
    BOOL ok;
    if (path.IsEmpty()) {
        CStringArray names;
        if (!name.IsEmpty()) names.Add(name);
        ok = m_Contents.AddTopicByNames(names, nType, TRUE);
    } else {
        // A child needs both a type and a name, checked here; for a root topic the decision is
        // left to AddTopicByNames, which gets an empty list when the name is empty.
        if (nType == MT_NONE || name.IsEmpty()) return FALSE;
        CTopic topic;
        topic.m_nType = nType;
        topic.m_Path.Add(CNodeItem(name, -1));
        ok = m_Contents.AddChildTopic(path, topic, TRUE);
    }
    if (!ok) return FALSE;
    Refresh(kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::ApplyTopicEdit(CNodeArray path, const CString& name, int nType) {
    CTopic copy;
    if (path.IsEmpty() || !m_Contents.GetTopicCopy(path, copy)) return FALSE;
    // Accepting the dialog unchanged skips the tree operation and the refresh, yet still counts as
    // success and sets the change flag.
    if (name == copy.GetName() && nType == copy.m_nType) {
        m_bModified = 1;
        return TRUE;
    }
    if (!m_Contents.EditTopic(path, name, nType, TRUE)) return FALSE;
    Refresh(kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::DeleteTopic(CNodeArray path) {
    if (!m_Contents.DeleteTopic(path, TRUE)) return FALSE;
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

BOOL CKorvoDoc::AddFileItems(CNodeArray path, int nType, const CStringArray& files) {
    CMediaArray items;
    for (const CString& file : files) {
        // A cue sheet gives its tracks, as the disc's listing shows them.
        std::vector<CFindEntry> tracks;
        // A cue sheet whose tracks cannot be listed falls through and is added as one ordinary
        // item.
        if (IsCueSheetPath(NativePath(file)) && ListFolderEntries(file, tracks)) {
            for (const CFindEntry& track : tracks) {
                CMediaItem item;
                item.m_nType = MT_AUDF;
                item.m_strName = track.strTitle.IsEmpty() ? track.strName : track.strTitle;
                // The sheet acts as a folder in the URL: track t1 of "/m/a.cue" becomes
                // "/m/a.cue/t1".
                item.m_strUrl = file + u"/" + track.strName;
                item.m_TopicNames = path.GetNames();
                items.Add(item);
            }
            continue;
        }
        CMediaItem item;
        item.m_nType = nType;
        // Either separator may come last. For "/a/b.mp3" cut is 2 and the name starts at 3; with
        // no separator both searches give -1 and the name is the whole text.
        int cut = std::max(file.ReverseFind(u'/'), file.ReverseFind(u'\\'));
        item.m_strName = file.Mid(cut + 1);
        item.m_strUrl = file;
        item.m_TopicNames = path.GetNames();
        items.Add(item);
    }
    if (items.IsEmpty() || !m_Contents.AddMediaItems(path, items, TRUE)) return FALSE;
    Refresh(kRefillList, &m_Contents.m_LastTopic);
    m_bModified = 1;
    return TRUE;
}

void CKorvoDoc::SetLeftPaneFont(const LOGFONTW& font) {
    m_LeftPaneFont = font;
    // The font is stored before the hint goes out, so a view that handles the hint already finds
    // the new one.
    UpdateAllViews(nullptr, HINT_TREE_FONT);
    m_bModified = 1;
}

void CKorvoDoc::SetRightPaneFont(const LOGFONTW& font) {
    m_RightPaneFont = font;
    UpdateAllViews(nullptr, HINT_LIST_FONT);
    m_bModified = 1;
}

void CKorvoDoc::SetFolderLocations(const CString& videoFolder, const CString& contentsFolder) {
    m_strVideoFolder = videoFolder;
    m_strContentsFolder = contentsFolder;
    m_bModified = 1;
}

void CKorvoDoc::OnDriveChange(const CString& drive, BOOL bArrived) {
    // The hint lives on this stack frame, so a view must copy the drive name if it needs it after
    // the update.
    CHintText hint(drive);
    if (bArrived) {
        UpdateAllViews(nullptr, HINT_DRIVE_ARRIVED, &hint);
        return;
    }
    // Any removed volume stops a disc that plays, not only the disc's own drive.
    if (m_fnStopDiscPlayback) m_fnStopDiscPlayback();
    UpdateAllViews(nullptr, HINT_DRIVE_REMOVED, &hint);
}
