#include "ui/KorvoVideoView.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include <utility>

#include "app/KorvoApp.h"
#include "platform/win/KeyRepeat.h"
#include "ui/CommandIds.h"
#include "ui/MainFrame.h"
#include "ui/PlayerAccess.h"

IMPLEMENT_DYNCREATE(CKorvoVideoView)

namespace {

using VideoRow = CCommandDef<CKorvoVideoView>;

// Track rows: track n (from 0) is row ID_SUBTITLES_TRACK_1 + n, shown while the file has it.
template <int N>
void OnSubtitleTrack(CKorvoVideoView&) {
    if (CLavPlayer* pPlayer = GetPlayer()) pPlayer->SetSubtitleTrack(N);
}
template <int N>
void OnUpdateSubtitleTrack(CKorvoVideoView&, CCmdUI& cmdUI) {
    CLavPlayer* pPlayer = GetPlayer();
    const bool shown = pPlayer && N < pPlayer->GetSubtitleCount();
    cmdUI.Show(shown);
    if (!shown) return;
    cmdUI.SetText(pPlayer->GetSubtitleText(N));
    cmdUI.SetCheck(pPlayer->GetSubtitleTrack() == N);
}

void OnSubtitlesOff(CKorvoVideoView&) {
    if (CLavPlayer* pPlayer = GetPlayer()) pPlayer->SetSubtitleTrack(-1);
}
void OnUpdateSubtitlesOff(CKorvoVideoView&, CCmdUI& cmdUI) {
    CLavPlayer* pPlayer = GetPlayer();
    cmdUI.SetCheck(pPlayer && pPlayer->GetSubtitleTrack() < 0);
    // Without tracks there is nothing to switch off.
    cmdUI.Enable(pPlayer && pPlayer->GetSubtitleCount() > 0);
}

template <int N>
void OnAudioTrack(CKorvoVideoView&) {
    if (CLavPlayer* pPlayer = GetPlayer()) pPlayer->SetAudioTrack(N);
}
template <int N>
void OnUpdateAudioTrack(CKorvoVideoView&, CCmdUI& cmdUI) {
    CLavPlayer* pPlayer = GetPlayer();
    const bool shown = pPlayer && N < pPlayer->GetAudioTrackCount();
    cmdUI.Show(shown);
    if (!shown) return;
    cmdUI.SetText(pPlayer->GetAudioTrackText(N));
    cmdUI.SetCheck(pPlayer->GetAudioTrack() == N);
}

template <int... N, int... A>
std::vector<VideoRow> VideoRows(std::integer_sequence<int, N...>, std::integer_sequence<int, A...>) {
    std::vector<VideoRow> rows = {{ID_POPUP, u"Subtitles"},
                                  {ID_SUBTITLES_OFF, u"Off", u"", &OnSubtitlesOff, &OnUpdateSubtitlesOff, true}};
    (rows.push_back({ID_SUBTITLES_TRACK_1 + N, u"Track", u"", &OnSubtitleTrack<N>, &OnUpdateSubtitleTrack<N>, true}),
     ...);
    // Sound tracks: shown only where there are some to choose (a DVD title).
    rows.push_back({ID_POPUP, u"Audio"});
    (rows.push_back({ID_AUDIO_TRACK_1 + A, u"Track", u"", &OnAudioTrack<A>, &OnUpdateAudioTrack<A>, true}), ...);
    rows.push_back({ID_POPUP, nullptr});
    return rows;
}

}  // namespace

const CCommandTable<CKorvoVideoView>& CKorvoVideoView::VideoMenu() {
    static const CCommandTable<CKorvoVideoView> table(
        VideoRows(std::make_integer_sequence<int, kMaxSubtitleMenuTracks>(),
                  std::make_integer_sequence<int, kMaxAudioMenuTracks>()));
    return table;
}

CKorvoVideoView::CKorvoVideoView() = default;
CKorvoVideoView::~CKorvoVideoView() = default;

wxWindow* CKorvoVideoView::CreateWx(wxWindow* pParent) {
    // wxWANTS_CHARS brings Tab to OnKeyDown, which the window would otherwise lose to dialog
    // navigation.
    auto* pWx =
        new wxWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE);
    // We paint the background ourselves (black bands around the picture); the video sink
    // redraws the picture, also while paused.
    pWx->SetBackgroundStyle(wxBG_STYLE_PAINT);
    pWx->SetBackgroundColour(*wxBLACK);
    return pWx;
}

int CKorvoVideoView::OnCreate(CCreateContext*) {
    HWND hWnd = m_hWnd;
    auto self = [hWnd] { return dynamic_cast<CKorvoVideoView*>(CWnd::FromHandle(hWnd)); };
    wxWindow* pWx = GetWx();
    pWx->Bind(wxEVT_PAINT, [self](wxPaintEvent&) {
        if (CKorvoVideoView* p = self()) p->OnPaint();
    });
    pWx->Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
        e.Skip();
        if (CKorvoVideoView* p = self()) p->OnSize();
    });
    pWx->Bind(wxEVT_MOUSEWHEEL, [self](wxMouseEvent& e) {
        e.Skip();
        if (CKorvoVideoView* p = self()) p->OnMouseWheel(e.GetWheelRotation());
    });
    pWx->Bind(wxEVT_KEY_DOWN, [self](wxKeyEvent& e) {
        CKorvoVideoView* p = self();
        // the disc's keys are not passed on: Enter would press the frame's default button
        if (p && p->OnDvdKey(e.GetKeyCode())) return;
        // the Play menu's commands, whose menu keys need Ctrl beside the lists' type-ahead
        if (const UINT nID = e.HasAnyModifiers() ? 0 : PlainKeyCommand(e.GetKeyCode()); p && nID) {
            if (CMainFrame* pFrame = GetMainFrame(); pFrame && !IsKeyRepeat(e)) pFrame->OnCmdMsg(nID);
            return;
        }
        e.Skip();
        if (p) p->OnKeyDown(e.GetKeyCode(), IsKeyRepeat(e));
    });
    // A DVD menu's buttons follow the pointer and take clicks.
    pWx->Bind(wxEVT_MOTION, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoVideoView* p = self();
        CLavPlayer* pPlayer = p ? p->ActivePlayer() : nullptr;
        if (pPlayer && pPlayer->IsDvdGraph()) pPlayer->DvdSelectAt(e.GetX(), e.GetY());
    });
    pWx->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoVideoView* p = self();
        CLavPlayer* pPlayer = p ? p->ActivePlayer() : nullptr;
        if (pPlayer && pPlayer->IsDvdGraph()) pPlayer->DvdActivateAt(e.GetX(), e.GetY());
    });
    pWx->Bind(wxEVT_LEFT_DOWN, [pWx](wxMouseEvent& e) {
        pWx->SetFocus();
        e.Skip();
    });
    // A double-click toggles full screen; motion brings back the pointer hidden there.
    pWx->Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent& e) {
        e.Skip();
        if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetFullScreen(!pFrame->IsFullScreen());
    });
    pWx->Bind(wxEVT_MOTION, [](wxMouseEvent& e) {
        e.Skip();
        if (CMainFrame* pFrame = GetMainFrame()) pFrame->OnVideoPointerMoved();
    });
    // A still (a DVD menu, a paused picture) is drawn again where a window over it went away.
    SetNativeWindowExposedHandler(hWnd, [self] {
        CKorvoVideoView* p = self();
        if (CLavPlayer* pPlayer = p ? p->ActivePlayer() : nullptr) pPlayer->ShowVideo(FALSE);
    });
    pWx->Bind(wxEVT_CONTEXT_MENU, [self](wxContextMenuEvent& e) {
        if (CKorvoVideoView* p = self()) p->OnContextMenu(e.GetPosition());
    });
    return 0;
}

CLavPlayer* CKorvoVideoView::ActivePlayer() const {
    CLavPlayer* pPlayer = GetPlayer();
    return GetDocument() && pPlayer && pPlayer->GetState() != PS_CLOSED ? pPlayer : nullptr;
}

bool CKorvoVideoView::PlaysFileVideo() const {
    CLavPlayer* pPlayer = ActivePlayer();
    return pPlayer && !pPlayer->IsDvdGraph() && !pPlayer->IsCdGraph() && pPlayer->HasVideoWindow();
}

void CKorvoVideoView::OnContextMenu(const wxPoint& screenPos) {
    // A file's picture, or a DVD (whose menus take only the left button).
    CLavPlayer* pPlayer = ActivePlayer();
    if (!PlaysFileVideo() && !(pPlayer && pPlayer->IsDvdGraph())) return;
    wxWindow* pWx = GetWx();
    // From the keyboard (no position): the middle of the view.
    const wxPoint at = screenPos == wxDefaultPosition ? wxPoint(pWx->GetClientSize().x / 2, pWx->GetClientSize().y / 2)
                                                      : pWx->ScreenToClient(screenPos);
    TrackContextMenu(VideoMenu(), *this, pWx, at);
}

void CKorvoVideoView::OnPaint() {
    wxPaintDC dc(GetWx());
    CLavPlayer* pPlayer = ActivePlayer();
    if (!pPlayer) {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return;
    }
    // While a picture plays only the bands around it need painting, and only after a resize
    // or an erase; the sink redraws the picture itself.
    if (!GetDocument() || !m_bErasePending) return;
    pPlayer->ShowVideo(TRUE);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    pPlayer->ShowVideo(FALSE);
    m_bErasePending = FALSE;
}

void CKorvoVideoView::OnSize() {
    CLavPlayer* pPlayer = ActivePlayer();
    if (!GetWx()->IsShown() || !pPlayer) return;
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() == 0 && rect.Height() == 0) return;
    if (pPlayer->SetVideoRect(RECT{rect.left, rect.top, rect.right, rect.bottom})) m_bErasePending = TRUE;
}

void CKorvoVideoView::OnMouseWheel(int rotation) {
    CKorvoApp* pApp = GetKorvoApp();
    CMainFrame* pFrame = GetMainFrame();
    if (!GetDocument() || !pFrame || !pApp || !pApp->m_hwndControlsBar) return;
    pFrame->StepVolumeKey(rotation >= 1);
}

bool CKorvoVideoView::OnDvdKey(int keyCode) {
    CLavPlayer* pPlayer = ActivePlayer();
    if (!pPlayer || !pPlayer->IsDvdGraph()) return false;
    switch (keyCode) {
        case WXK_LEFT:
        case WXK_RIGHT:
        case WXK_UP:
        case WXK_DOWN:
            if (!pPlayer->DvdInMenu()) return false;
            pPlayer->DvdSelectRelative(keyCode == WXK_LEFT    ? DVD_Relative_Left
                                       : keyCode == WXK_RIGHT ? DVD_Relative_Right
                                       : keyCode == WXK_UP    ? DVD_Relative_Upper
                                                              : DVD_Relative_Lower);
            return true;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: pPlayer->DvdActivateButton(); return true;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN: pPlayer->DvdStepChapter(1); return true;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP: pPlayer->DvdStepChapter(-1); return true;
        default: return false;
    }
}

UINT CKorvoVideoView::PlainKeyCommand(int keyCode) {
    switch (keyCode) {
        case 'N': return ID_PLAY_NEXT;
        case 'P': return ID_PLAY_PREVIOUS;
        case ']': return ID_PLAY_FASTER;
        case '[': return ID_PLAY_SLOWER;
        case '=': return ID_PLAY_NORMAL_SPEED;
        default: return 0;
    }
}

void CKorvoVideoView::OnKeyDown(int keyCode, bool bRepeat) {
    CKorvoApp* pApp = GetKorvoApp();
    if (keyCode == WXK_ESCAPE) {
        // F11 is the menu's accelerator; Esc only leaves
        if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetFullScreen(false);
    } else if (keyCode == WXK_SPACE) {
        CMainFrame* pFrame = GetMainFrame();
        if (bRepeat || !ActivePlayer() || !pFrame) return;
        pFrame->PauseKey();
        SetFocus();
    } else if (keyCode == WXK_TAB && pApp && pApp->m_hwndVideoView == m_hWnd && HasFocus()) {
        // The player is the main frame's: without a frame there is none.
        CLavPlayer* pPlayer = GetPlayer();
        const bool closed = pPlayer && pPlayer->GetState() == PS_CLOSED;
        if (!closed) ::SetFocus(pApp->m_hwndControlsBar);
    }
}
