// The frame's side of playing on: the list an item was played from, Next and Previous in
// it (or a disc's tracks and chapters), repeat and shuffle.

#include <wx/listctrl.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "ui/CommandIds.h"
#include "ui/KorvoListView.h"
#include "ui/MainFrame.h"

namespace {
// Null when there is no application object, or when the handle does not lead to a list view, so
// callers must test the result. The pane is looked up on each call because the right pane can be
// replaced.
CKorvoListView* LivePane() {
    CKorvoApp* pApp = GetKorvoApp();
    return pApp ? dynamic_cast<CKorvoListView*>(CWnd::FromHandle(pApp->m_hwndListView)) : nullptr;
}
}  // namespace

// Only prepares the start: path and name are stored in the frame, then a message is posted whose
// handler reads them. Disc and File therefore say what was posted, not that it plays. An empty URL
// is refused without a box.
CMainFrame::ItemStart CMainFrame::StartItem(const CMediaItem& item, BOOL bEnter, bool bFolder) {
    const CString& url = item.m_strUrl;
    if (url.IsEmpty()) return ItemStart::Refused;
    if (!CPlayQueue::Playable(item)) {
        AfxMessageBox(u"Cannot play. Right-click to import.", MB_ICONINFORMATION);
        return ItemStart::Refused;
    }
    if (url.Find(u".cda") >= 0) {
        SetMediaPath(url);
        CString name;
        if (bEnter)
            name = u"Korvo CD";
        else
            name.Format(u"Korvo CD: %s", item.m_strName);
        SetMediaName(name);
        PostMessage(UM_PLAY_CD);
        return ItemStart::Disc;
    }
    const int slash = std::max(url.ReverseFind(u'\\'), url.ReverseFind(u'/'));
    // Only a folder listing's row can stand for a DVD; in other lists such a name plays as a file.
    // The path is cut after its last separator: "/d/VIDEO_TS/VIDEO_TS.IFO" becomes "/d/VIDEO_TS/".
    if (bFolder &&
        (item.m_strName == u"VIDEO_TS.IFO" || item.m_strName == u"VIDEO_TS.VOB" || item.m_strName == u"VIDEO_TS.BUP") &&
        slash >= 0) {
        // A folder listing's paths use the system's separator; "\" still counts.
        SetMediaPath(url.Left(slash + 1));
        SetMediaName(u"Korvo DVD");
        PostMessage(UM_PLAY_DVD);
        return ItemStart::Disc;
    }
    SetMediaPath(url);
    SetMediaName(item.m_strName);
    PostMessage(UM_PLAY_FILE);
    return ItemStart::File;
}

void CMainFrame::SetPlayQueue(const CMediaArray& rows, int nRow, bool bFolder) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    // The topic's name is kept with the rows so that PlayQueueRow can tell later whether the
    // document still stands at the list they came from.
    m_queue.Set(rows, nRow, pDoc ? pDoc->m_CurrentTopic.GetName() : CString());
    m_bQueueFolder = bFolder;
}

// The queue counts only while the path PlayFile started last belongs to it; something opened from
// elsewhere makes it step aside. The test does not ask whether the player still runs, and that
// path outlives a stop.
bool CMainFrame::QueueApplies() const {
    return !m_queue.IsEmpty() && !m_bCdPlaylist && !m_player.IsDvdGraph() && m_queue.Plays(m_strPlayingPath);
}

bool CMainFrame::PlayQueueRow(int nRow) {
    // Callers may pass the -1 that stands for no row; it is turned away here before it can index
    // the queue.
    if (nRow < 0 || nRow >= m_queue.GetCount()) return false;
    m_queue.MoveTo(nRow);
    // the row is selected where the list shows it, or once it comes back
    CKorvoListView* pList = LivePane();
    CKorvoDoc* pDoc = GetKorvoDoc();
    // The list counts as the same when its length and the URL at this row agree. The length is
    // compared first, which also keeps nRow inside m_RowItems.
    const bool bSameRows = pList && pList->m_RowItems.GetSize() == m_queue.GetCount() &&
                           pList->m_RowItems[nRow].m_strUrl == m_queue.Item(nRow).m_strUrl;
    if (bSameRows) {
        pList->SelectOnly(nRow);
    } else if (pDoc && pDoc->m_CurrentTopic.GetName() == m_queue.Topic()) {
        pDoc->ResetListState();
        pDoc->m_nListSel = nRow;
        pDoc->m_strListTopic = m_queue.Topic();
        pDoc->m_nListTop = nRow;
    }
    return StartItem(m_queue.Item(nRow), FALSE, m_bQueueFolder) != ItemStart::Refused;
}

bool CMainFrame::PlayOnAtEnd() {
    // by default an end stops, as it always did
    if (!m_prefs.bPlayOn && m_prefs.repeat == RepeatMode::Off) return false;
    if (!QueueApplies()) return false;
    // The last argument tells an item's own end (true) from a press of Next (false, as in GoNext).
    const int nRow = m_queue.Next(m_prefs.repeat, m_prefs.bShuffle, true);
    if (nRow < 0) return false;
    // the item ended: its place is forgotten as at a stop at its end
    m_resume.BeforeStop(m_player, TRUE);
    return PlayQueueRow(nRow);
}

// The disc cases come before the queue. With 3 tracks, index 1 allows Next (2 < 3) and index 2
// does not, the same limit at which PlayNextCdTrack stops. Nothing can be skipped while a source
// is still opening.
bool CMainFrame::CanGoNext() const {
    if (m_player.IsOpening()) return false;
    if (m_bCdPlaylist) return m_player.GetState() != PS_CLOSED && m_nCdTrack + 1 < m_CdTracks.GetSize();
    if (m_player.IsDvdGraph()) return m_player.GetDvdChapter() < m_player.GetDvdChapterCount();
    return QueueApplies() && m_queue.Next(m_prefs.repeat, m_prefs.bShuffle, false) >= 0;
}

bool CMainFrame::CanGoPrevious() const {
    if (m_player.IsOpening()) return false;
    if (m_bCdPlaylist) return m_player.GetState() != PS_CLOSED && m_nCdTrack > 0;
    // Chapters count from 1, so the first has none before it.
    if (m_player.IsDvdGraph()) return m_player.GetDvdChapter() > 1;
    return QueueApplies() && m_queue.Previous(m_prefs.repeat, m_prefs.bShuffle) >= 0;
}

void CMainFrame::GoNext() {
    if (!CanGoNext()) return;
    if (m_bCdPlaylist)
        PlayNextCdTrack();
    else if (m_player.IsDvdGraph())
        m_player.DvdStepChapter(1);
    else
        PlayQueueRow(m_queue.Next(m_prefs.repeat, m_prefs.bShuffle, false));
}

void CMainFrame::GoPrevious() {
    if (!CanGoPrevious()) return;
    if (m_bCdPlaylist) {
        m_nCdTrack -= 2;  // the next track after that is the one before
        PlayNextCdTrack();
    } else if (m_player.IsDvdGraph()) {
        m_player.DvdStepChapter(-1);
    } else {
        PlayQueueRow(m_queue.Previous(m_prefs.repeat, m_prefs.bShuffle));
    }
}

void CMainFrame::SetRepeat(RepeatMode repeat) {
    m_prefs.repeat = repeat;
    SavePlayerPrefs();
}

// PlayOnAtEnd reads this setting when an item ends, so a change already counts for the one playing
// now. With a repeat mode set, playing goes on even when this is off.
void CMainFrame::SetPlayOn(bool bOn) {
    m_prefs.bPlayOn = bOn;
    SavePlayerPrefs();
}

void CMainFrame::SetShuffle(bool bOn) {
    m_prefs.bShuffle = bOn;
    // Turning shuffle on asks for a new order, even if it was on already; turning it off leaves
    // the queue alone.
    if (bOn) m_queue.Reshuffle();
    SavePlayerPrefs();
}

namespace {
// %g drops needless zeros: 1.0 shows as "Speed 1x", 1.25 as "Speed 1.25x".
CString RateText(double dRate) {
    CString text;
    text.Format(u"Speed %gx", dRate);
    return text;
}
}  // namespace

void CMainFrame::ChangeRate(int nDelta) {
    const BOOL ok = nDelta == 0 ? m_player.SetRate(1.0) : m_player.StepRate(nDelta);
    // The speed shown is read back from the player, since a step does not tell the resulting rate.
    // After a refusal the status text stays as it was.
    if (ok) m_wndStatusBar.SetPaneText(0, RateText(m_player.GetRate()));
}

bool CMainFrame::SetRate(double dRate) {
    if (!m_player.SetRate(dRate)) return false;
    m_wndStatusBar.SetPaneText(0, RateText(m_player.GetRate()));
    return true;
}
