// The frame's discs: "Play DVD", "DVD Navigation", "Play CD", the CD playlist and its titles.

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/CueSheet.h"
#include "platform/core/Drives.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "ui/DvdNavDlg.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoSplitterView.h"
#include "ui/MainFrame.h"

namespace {
/// The text after a path's last separator ("/" here, "\" as well); -1 position when none.
int LastSeparator(const CString& path) { return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')); }

// The player gets the frame when it opens a disc and can switch the right pane to the video
// through SetVideoWindow, so each failed start calls this to bring the list back. Without an
// application object or a splitter view it does nothing.
void PutListViewBack() {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView)
        pApp->m_pSplitterView->ReplaceView(RUNTIME_CLASS(CKorvoListView));
}

/// What a CD track's title shows: its title from a cue sheet, else the text after the path's
/// last separator (the whole path when that separator comes first).
CString TrackTitleText(const CString& path) {
    const CString title = GetCdTrackTitle(path);
    if (!title.IsEmpty()) return title;
    const int slash = LastSeparator(path);
    return slash > 0 ? path.Mid(slash + 1) : path;
}
}  // namespace

// The check comes first because PlayCdFolder only returns FALSE for a sheet without tracks and
// cannot say why. The sheet's path is then handed on as if it were a folder: "/m/a.cue" is listed
// as "/m/a.cue/", and its entries become the tracks.
BOOL CMainFrame::PlayCueSheet(const CString& path) {
    CString strError;
    if (!CheckCueSheet(path, strError)) {
        AfxMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return PlayCdFolder(path);
}

void CMainFrame::OpenMediaPath(const CString& path) {
    const int slash = LastSeparator(path);
    const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
    // The DVD test looks at the whole file name and comes before the others. For
    // "/mnt/VIDEO_TS/VIDEO_TS.IFO" the last separator is at 13, so Left(14) passes
    // "/mnt/VIDEO_TS/" with its separator kept.
    if (name == u"VIDEO_TS.VOB" || name == u"VIDEO_TS.BUP" || name == u"VIDEO_TS.IFO")
        PlayDvd(path.Left(slash + 1));
    else if (path.Find(u".cda") >= 0)
        PlayCd(path);
    else if (IsCueSheetPath(NativePath(path)))
        PlayCueSheet(path);
    else
        PlayFile(path);
}

// The title comes from m_strMediaName, so a caller that wants its own title sets the name before
// the call. The timer and the title are touched only once the player has accepted the folder.
BOOL CMainFrame::PlayDvd(const CString& folder) {
    if (!m_player.PlayDvdLav(folder, this)) {
        PutListViewBack();
        FocusRightPane();
        return FALSE;
    }
    StartProgressTimer();
    SetWindowText(!m_strMediaName.IsEmpty() ? m_strMediaName : CString(u"KORVO DVD"));
    FocusRightPane();
    return TRUE;
}

// The old playlist is dropped before the folder is read, so a FALSE return leaves no playlist at
// all. TRUE means that a playlist was made; PlayCd deals with a failed opening itself.
BOOL CMainFrame::PlayCdFolder(const CString& root) {
    m_bCdPlaylist = FALSE;
    m_nCdTrack = -1;
    m_CdTracks.RemoveAll();
    m_strMediaPath.Empty();
    m_strMediaName.Empty();
    CString folder = root;
    // The empty test must stand first, since the index of the last character would be -1
    // otherwise.
    if (folder.IsEmpty() || (folder[folder.GetLength() - 1] != u'/' && folder[folder.GetLength() - 1] != u'\\'))
        folder += u"/";
    std::vector<CFindEntry> entries;
    ListFolderEntries(folder, entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CFindEntry& entry = entries[i];
        if (entry.bDirectory) continue;
        const CString path = folder + entry.strName;
        if (i == 0) {
            m_strMediaPath = path;
            m_strMediaName.Format(u"Korvo:  %s", TrackTitleText(path));
        }
        m_CdTracks.Add(path);
    }
    if (m_CdTracks.IsEmpty() || m_strMediaPath.IsEmpty()) return FALSE;
    // Index and flag are set before the track opens, so that the playlist is already in force
    // while PlayCd runs.
    m_nCdTrack = 0;
    m_bCdPlaylist = TRUE;
    PlayCd(m_strMediaPath);
    return TRUE;
}

BOOL CMainFrame::PlayCd(const CString& path) {
    if (!m_player.PlayCdLav(path, this, 50)) {
        PutListViewBack();
        FocusRightPane();
        return FALSE;
    }
    StartProgressTimer();
    SetWindowText(!m_strMediaName.IsEmpty() ? m_strMediaName : TitleForPath(path, u"Korvo CD:  %s", u"Korvo CD"));
    FocusRightPane();
    return TRUE;
}

BOOL CMainFrame::PlayNextCdTrack() {
    // The playlist is over when the next index reaches the count: with 3 tracks, index 2 gives 3
    // >= 3. A closed player ends it too. This full stop returns TRUE; FALSE is kept for a track
    // that did not open.
    if (m_player.GetState() == PS_CLOSED || !m_bCdPlaylist || m_CdTracks.IsEmpty() || m_nCdTrack == -1 ||
        m_nCdTrack + 1 >= m_CdTracks.GetSize()) {
        m_bCdPlaylist = FALSE;
        m_nCdTrack = -1;
        m_CdTracks.RemoveAll();
        StopPlayback(FALSE);
        return TRUE;
    }
    ++m_nCdTrack;
    // The volume carries over from track to track: 80 stays 80, while a value outside 0 to 100,
    // such as -1, becomes 50.
    const int nVolume = m_player.GetVolume() >= 0 && m_player.GetVolume() <= 100 ? m_player.GetVolume() : 50;
    const CString path = m_CdTracks[m_nCdTrack];
    if (!m_player.PlayCdLav(path, this, nVolume)) {
        PutListViewBack();
        FocusRightPane();
        return FALSE;
    }
    CString title;
    title.Format(u"Korvo CD:  %s", TrackTitleText(path));
    SetWindowText(title);
    FocusRightPane();
    return TRUE;
}

LRESULT CMainFrame::OnPlayDvd(WPARAM, LPARAM) {
    if (!m_strMediaPath.IsEmpty()) PlayDvd(m_strMediaPath);
    return 0;
}

// Rebuilds the playlist from the current topic's rows and finds the chosen track by its URL, so
// that playing can go on from there. StartItem must have set m_strMediaPath before it posted the
// message.
LRESULT CMainFrame::OnPlayCd(WPARAM, LPARAM) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return 0;
    m_bCdPlaylist = FALSE;
    m_nCdTrack = -1;
    m_CdTracks.RemoveAll();
    const CMediaArray& items = pDoc->m_CurrentTopic.m_Media;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        m_CdTracks.Add(items[i].m_strUrl);
        // There is no break, so with equal URLs the last row counts.
        if (items[i].m_strUrl == m_strMediaPath) m_nCdTrack = static_cast<int>(i);
    }
    // When the path is not among the rows, the playlist is dropped and the track plays alone.
    if (m_CdTracks.IsEmpty() || m_nCdTrack < 0) {
        m_nCdTrack = -1;
        m_CdTracks.RemoveAll();
    } else {
        m_bCdPlaylist = TRUE;
    }
    if (!m_strMediaPath.IsEmpty()) PlayCd(m_strMediaPath);
    return 0;
}

void CMainFrame::OnUpdatePlayDvd(CCmdUI& cmdUI) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || m_player.IsDvdGraph()) {
        cmdUI.Enable(FALSE);
        return;
    }
    // The path is emptied first so that one left from an earlier update cannot enable the command.
    // What the search leaves here is what OnPlayDvdCommand plays later, without searching again.
    pDoc->m_strDvdPath.Empty();
    cmdUI.Enable(pDoc->FindMediaDrive(TRUE) && !pDoc->m_strDvdPath.IsEmpty());
}

void CMainFrame::OnPlayDvdCommand() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (pDoc && !pDoc->m_strDvdPath.IsEmpty()) PlayDvd(pDoc->m_strDvdPath);
}

void CMainFrame::OnUpdateDvdNavigation(CCmdUI& cmdUI) { cmdUI.Enable(m_player.IsDvdGraph()); }

void CMainFrame::OnDvdNavigation() {
    CDvdNavDlg dialog(this);
    // The dialog borrows the frame's own player, and must have it before DoModal. The player
    // outlives the dialog, which is gone when this method returns.
    dialog.m_pPlayer = &m_player;
    dialog.DoModal();
}

// Works as OnUpdatePlayDvd does, for m_strCdPath: disabled unless the search succeeds and leaves a
// path. While a CD plays it returns before the path is emptied.
void CMainFrame::OnUpdatePlayCd(CCmdUI& cmdUI) {
    cmdUI.Enable(FALSE);
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || m_player.IsCdGraph()) return;
    pDoc->m_strCdPath.Empty();
    if (pDoc->FindMediaDrive(FALSE) && !pDoc->m_strCdPath.IsEmpty()) cmdUI.Enable(TRUE);
}

void CMainFrame::OnPlayCdCommand() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (pDoc && !pDoc->m_strCdPath.IsEmpty()) PlayCdFolder(pDoc->m_strCdPath);
}
