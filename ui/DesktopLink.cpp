#include "ui/DesktopLink.h"

#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <glib.h>

#include <cmath>

#include "app/KorvoApp.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Message.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "ui/CommandIds.h"
#include "ui/KorvoListView.h"
#include "ui/MainFrame.h"

namespace {
// The sizes the build draws into res/hicolor (ui/CMakeLists.txt).
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
}  // namespace

CDesktopLink::CDesktopLink(CMainFrame& frame) : m_frame(frame), m_mpris(*this) {
    CKorvoSettings::SetDefault(kNowPlayingNotifyKey, CString("1"));
    // The window's icon for task bars and window lists: the icon theme's sizes the build drew
    // from the application's SVG, as the desktop shows them.
    wxFrame* pWx = m_frame.GetFrameWx();
    if (!pWx) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const CString theme = GetIconThemeFolder();
    wxIconBundle icons;
    for (int n : kIconSizes) {
        CString size;
        size.Format(u"%dx%d", n, n);
        const CString png = PathJoin(PathJoin(PathJoin(theme, size), u"apps"), CString(kDesktopAppId) + u".png");
        wxIcon icon;
        if (FileExists(png) && icon.LoadFile(wxString::FromUTF8(png.ToUtf8()), wxBITMAP_TYPE_PNG)) icons.AddIcon(icon);
    }
    if (!icons.IsEmpty()) pWx->SetIcons(icons);
}

CDesktopLink::~CDesktopLink() {
    if (m_seekTimer) g_source_remove(m_seekTimer);
}

void CDesktopLink::OnStreamTitle(const CString& strTitle) {
    wxFrame* pWx = m_frame.GetFrameWx();
    // A minimized window counts as being in the background even if the toolkit still calls it
    // active.
    const bool bActive = pWx && pWx->IsActive() && !pWx->IsIconized();
    const bool bOff = CKorvoSettings::Instance().Get(kNowPlayingNotifyKey) == u"0";
    DebugLog("stream title \"%s\", window %s, notifications %s", strTitle.ToUtf8().c_str(),
             bActive ? "active" : "in the background", bOff ? "off" : "on");
    if (bActive || bOff) return;
    m_notifier.Notify(strTitle.ToUtf8(), m_frame.m_strPlayingTitle.ToUtf8());
}

void CDesktopLink::OnSeeked() {
    m_nSeekTries = 0;
    if (!TellSeeked() && !m_seekTimer)
        m_seekTimer = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<CDesktopLink*>(data);
                // 2 s at most: a graph that never says where it is now gets no signal
                if (!self->TellSeeked() && ++self->m_nSeekTries < 100) return G_SOURCE_CONTINUE;
                self->m_seekTimer = 0;
                return G_SOURCE_REMOVE;
            },
            this);
}

bool CDesktopLink::TellSeeked() {
    // Right after a seek the graph knows no position until the new data reach the renderers.
    LONGLONG pos = 0;
    if (!m_frame.m_player.GetCurrentPosition(pos)) return false;
    m_mpris.Seeked(pos / 10);
    return true;
}

namespace {
// Null when the handle does not lead to a list view, so the result must be tested.
CKorvoListView* ListPane() {
    CKorvoApp* pApp = GetKorvoApp();
    return pApp ? dynamic_cast<CKorvoListView*>(CWnd::FromHandle(pApp->m_hwndListView)) : nullptr;
}
}  // namespace

MprisState CDesktopLink::GetMprisState() {
    MprisState s;
    CLavPlayer& player = m_frame.m_player;
    const bool closed = player.GetState() == PS_CLOSED;
    // Every start is a new track, even of the same item.
    if (!closed && (m_bWasClosed || m_strTrackPath != m_frame.m_strPlayingPath)) {
        ++m_nTrack;
        m_strTrackPath = m_frame.m_strPlayingPath;
    }
    m_bWasClosed = closed;
    s.track = m_nTrack;
    s.canGoNext = m_frame.CanGoNext();
    s.canGoPrevious = m_frame.CanGoPrevious();
    s.loop = m_frame.m_prefs.repeat == RepeatMode::One   ? MprisState::LoopTrack
             : m_frame.m_prefs.repeat == RepeatMode::All ? MprisState::LoopPlaylist
                                                         : MprisState::LoopNone;
    s.shuffle = m_frame.m_prefs.bShuffle;
    s.rate = player.GetRate();
    if (player.CanChangeRate()) {
        s.minRate = CLavPlayer::kMinRate;
        s.maxRate = CLavPlayer::kMaxRate;
    }
    s.volume = player.IsMuted() ? 0.0 : player.GetVolume() / 100.0;
    if (closed) {
        CKorvoListView* pList = ListPane();
        s.canPlay = (pList && pList->GetFirstSelected() >= 0) || !m_frame.m_strPlayingPath.IsEmpty();
        return s;
    }
    s.status = player.GetState() == PS_PAUSED ? MprisState::Paused : MprisState::Playing;
    s.canPlay = true;
    CString title = player.GetStreamTitle();
    if (title.IsEmpty()) title = m_frame.m_strMediaName;
    if (title.IsEmpty()) title = CMainFrame::TitleForPath(m_frame.m_strPlayingPath, u"%s", m_frame.m_strPlayingPath);
    s.title = title.ToUtf8();
    s.url = m_frame.m_strPlayingPath.ToUtf8();
    s.lengthUs = player.GetDuration() / 10;
    s.canSeek = player.GetDuration() > 0 && !player.IsDvdGraph();
    LONGLONG pos = 0;
    if (player.GetCurrentPosition(pos)) s.positionUs = pos / 10;
    return s;
}

void CDesktopLink::PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    // Through the frame's own messages, so every rule of its handlers holds (and the bar follows).
    ::PostMessage(m_frame.m_hWnd, message, wParam, lParam);
}

void CDesktopLink::MprisPlay() {
    CLavPlayer& player = m_frame.m_player;
    if (player.GetState() == PS_PAUSED) {
        PostToFrame(UM_TOGGLE_PAUSE, 1, 0);
        return;
    }
    if (player.GetState() != PS_CLOSED) return;
    // Nothing plays: the selected item of the list, else what played last.
    if (CKorvoListView* pList = ListPane(); pList && pList->GetFirstSelected() >= 0) {
        pList->PlayRow(pList->GetFirstSelected(), FALSE);
    } else if (!m_frame.m_strPlayingPath.IsEmpty()) {
        m_frame.SetMediaPath(m_frame.m_strPlayingPath);
        m_frame.SetMediaName(m_frame.m_strPlayingName);
        PostToFrame(UM_PLAY_FILE, 0, 0);
    }
}

void CDesktopLink::MprisPause() {
    if (m_frame.m_player.GetState() == PS_RUNNING) PostToFrame(UM_TOGGLE_PAUSE, 1, 0);
}

void CDesktopLink::MprisPlayPause() {
    if (m_frame.m_player.GetState() == PS_CLOSED)
        MprisPlay();
    else
        PostToFrame(UM_TOGGLE_PAUSE, 1, 0);
}

void CDesktopLink::MprisStop() { PostToFrame(UM_STOP, 0, 0); }

void CDesktopLink::MprisSetVolume(double volume) {
    CLavPlayer& player = m_frame.m_player;
    // As with the bar's slider: no change while paused or muted.
    if (player.GetState() != PS_RUNNING) return;
    const int nPercent = static_cast<int>(std::lround(volume * 100.0));
    if (player.SetVolume(nPercent)) m_frame.PostToControlsBar(UM_BAR_VOLUME, 0, player.GetVolume());
}

void CDesktopLink::MprisSetPosition(std::int64_t positionUs) {
    const LONGLONG duration = m_frame.m_player.GetDuration();
    if (duration <= 0) return;
    const LONGLONG permille = std::min<LONGLONG>(1000, positionUs * 10 * 1000 / duration);
    PostToFrame(UM_SEEK_STEP, 0, static_cast<LPARAM>(permille));
}

void CDesktopLink::MprisOpenUri(const std::string& uri) {
    // Once the bus call has been answered: opening a stream waits for the network.
    if (wxFrame* pWx = m_frame.GetFrameWx()) pWx->CallAfter([this, uri] { m_frame.PlayUri(uri); });
}

// Through the frame's commands, as the Play menu and its keys go.
void CDesktopLink::MprisNext() { m_frame.OnCmdMsg(ID_PLAY_NEXT); }

void CDesktopLink::MprisPrevious() { m_frame.OnCmdMsg(ID_PLAY_PREVIOUS); }

void CDesktopLink::MprisSetLoop(MprisState::Loop loop) {
    m_frame.OnCmdMsg(loop == MprisState::LoopTrack      ? ID_PLAY_REPEAT_ONE
                     : loop == MprisState::LoopPlaylist ? ID_PLAY_REPEAT_ALL
                                                        : ID_PLAY_REPEAT_OFF);
}

void CDesktopLink::MprisSetShuffle(bool bOn) {
    if (bOn != m_frame.m_prefs.bShuffle) m_frame.OnCmdMsg(ID_PLAY_SHUFFLE);
}

bool CDesktopLink::MprisSetRate(double rate) { return m_frame.SetRate(rate); }

void CDesktopLink::MprisRaise() {
    if (wxFrame* pWx = m_frame.GetFrameWx()) {
        if (pWx->IsIconized()) pWx->Iconize(false);
        pWx->Raise();
    }
}

void CDesktopLink::MprisQuit() {
    // The normal close (the document asks about unsaved changes first), after the bus call
    // has returned: closing destroys this object and the bus interface with it.
    if (wxFrame* pWx = m_frame.GetFrameWx()) pWx->CallAfter([pWx] { pWx->Close(); });
}
