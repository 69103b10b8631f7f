#include "ui/KorvoVideoView.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include "app/KorvoApp.h"
#include "platform/win/KeyRepeat.h"
#include "ui/MainFrame.h"
#include "ui/PlayerAccess.h"

IMPLEMENT_DYNCREATE(CKorvoVideoView)

CKorvoVideoView::CKorvoVideoView() = default;
CKorvoVideoView::~CKorvoVideoView() = default;

wxWindow* CKorvoVideoView::CreateWx(wxWindow* pParent) {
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
        e.Skip();
        if (CKorvoVideoView* p = self()) p->OnKeyDown(e.GetKeyCode(), IsKeyRepeat(e));
    });
    // A DVD menu's buttons follow the pointer and take clicks.
    pWx->Bind(wxEVT_MOTION, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoVideoView* p = self();
        if (p && p->IsPlayerActive() && GetPlayer()->m_bDvdGraph) GetPlayer()->DvdSelectAt(e.GetX(), e.GetY());
    });
    pWx->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoVideoView* p = self();
        if (p && p->IsPlayerActive() && GetPlayer()->m_bDvdGraph) GetPlayer()->DvdActivateAt(e.GetX(), e.GetY());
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
    return 0;
}

bool CKorvoVideoView::IsPlayerActive() const {
    CLavPlayer* pPlayer = GetPlayer();
    return GetDocument() && pPlayer && pPlayer->m_nState != PS_CLOSED;
}

void CKorvoVideoView::OnPaint() {
    wxPaintDC dc(GetWx());
    if (!IsPlayerActive()) {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return;
    }
    // While a picture plays only the bands around it need painting, and only after a resize
    // or an erase; the sink redraws the picture itself.
    if (!GetDocument() || !m_bErasePending) return;
    GetPlayer()->ShowVideo(TRUE);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    GetPlayer()->ShowVideo(FALSE);
    m_bErasePending = FALSE;
}

void CKorvoVideoView::OnSize() {
    if (!GetWx()->IsShown() || !IsPlayerActive()) return;
    CRect rect;
    GetClientRect(&rect);
    if (rect.Width() == 0 && rect.Height() == 0) return;
    if (GetPlayer()->SetVideoRect(RECT{rect.left, rect.top, rect.right, rect.bottom})) m_bErasePending = TRUE;
}

void CKorvoVideoView::OnMouseWheel(int rotation) {
    CKorvoApp* pApp = GetKorvoApp();
    CMainFrame* pFrame = GetMainFrame();
    if (!GetDocument() || !pFrame || !pApp || !pApp->m_hwndControlsBar) return;
    if (pFrame->m_player.m_nState != PS_RUNNING) return;
    int percent = 0;
    if (pFrame->m_player.StepVolume(rotation >= 1, percent)) pFrame->PostToControlsBar(UM_BAR_VOLUME, 0, percent);
}

void CKorvoVideoView::OnKeyDown(int keyCode, bool bRepeat) {
    CKorvoApp* pApp = GetKorvoApp();
    if (keyCode == WXK_ESCAPE) {
        // F11 is the menu's accelerator; Esc only leaves
        if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetFullScreen(false);
    } else if (keyCode == WXK_SPACE) {
        if (bRepeat || !IsPlayerActive()) return;
        CLavPlayer* pPlayer = GetPlayer();
        if (pPlayer->m_bUrl) {
            pPlayer->ToggleMute();
            if (pApp && pApp->m_hwndControlsBar)
                ::PostMessage(pApp->m_hwndControlsBar, UM_BAR_MUTED, 0, pPlayer->m_bMuted ? 1 : 0);
        } else {
            pPlayer->TogglePause();
            if (pApp && pApp->m_hwndControlsBar)
                ::PostMessage(pApp->m_hwndControlsBar, UM_BAR_PAUSED, 0, pPlayer->m_nState == PS_PAUSED ? 1 : 0);
        }
        SetFocus();
    } else if (keyCode == WXK_TAB && pApp && pApp->m_hwndVideoView == m_hWnd && HasFocus()) {
        bool closed = false;
        closed = GetMainFrame() && GetPlayer()->m_nState == PS_CLOSED;
        if (!closed) ::SetFocus(pApp->m_hwndControlsBar);
    }
}
