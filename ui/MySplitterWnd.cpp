/*
 * Puts the frame's window-class interface over a wxSplitterWindow with two fixed columns.
 * CreateStatic must come first, since the views are made as children of its window; CreateView
 * then fills the two panes, and the split happens once both exist. Panes are kept as window
 * handles and looked up through GetPane. ReplaceView later swaps the right one and keeps the
 * application's own view handles in step with it.
 */
#include "ui/MySplitterWnd.h"

#include <wx/splitter.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "platform/win/FrameWnd.h"
#include "platform/win/WinApp.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoVideoView.h"

wxSplitterWindow* CMySplitterWnd::GetSplitterWx() const { return static_cast<wxSplitterWindow*>(GetWx()); }

// Any layout other than one row and two columns is refused, as m_hwndPanes has room for just two
// panes. The parent's wx window must already exist.
BOOL CMySplitterWnd::CreateStatic(CWnd* pParent, int nRows, int nCols, DWORD, UINT nID) {
    if (!pParent || !pParent->GetWx() || nRows != 1 || nCols != 2) return FALSE;
    auto* pSplitter = new wxSplitterWindow(pParent->GetWx(), WxIdFromCommand(nID), wxDefaultPosition, wxDefaultSize,
                                           wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME);
    pSplitter->SetSashGravity(0.0);  // the left column keeps its width when the window grows
    Attach(pSplitter);
    return TRUE;
}

BOOL CMySplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, CSize, CCreateContext* pContext) {
    if (row != 0 || col < 0 || col > 1 || !pViewClass || !GetWx()) return FALSE;
    CWndView* pView = pViewClass->CreateObject();
    if (!pView || !pView->Create(GetWx(), pContext)) return FALSE;
    m_hwndPanes[col] = pView->m_hWnd;
    wxSplitterWindow* pSplitter = GetSplitterWx();
    CWndView* pLeft = GetPane(0, 0);
    CWndView* pRight = GetPane(0, 1);
    // The panes may be created in either order. The first is shown alone through Initialize; the
    // second finds both present and splits, always with column 0 on the left. A position of 0 lets
    // wx put the sash in the middle.
    if (pLeft && pRight && !pSplitter->IsSplit()) {
        pSplitter->SplitVertically(pLeft->GetWx(), pRight->GetWx(), m_cxIdeal > 0 ? m_cxIdeal : 0);
    } else if (!pSplitter->IsSplit() && !pSplitter->GetWindow1()) {
        pSplitter->Initialize(pView->GetWx());
    }
    return TRUE;
}

CWndView* CMySplitterWnd::GetPane(int row, int col) const {
    if (row != 0 || col < 0 || col > 1) return nullptr;
    return dynamic_cast<CWndView*>(CWnd::FromHandle(m_hwndPanes[col]));
}

// Only column 0 has a width of its own; column 1 takes what is left. The values are just stored
// here: RecalcLayout applies them.
void CMySplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col != 0) return;
    m_cxIdeal = cxIdeal;
    m_cxMin = cxMin;
}

void CMySplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = 0;
    cxMin = m_cxMin;
    if (col != 0 || !GetSplitterWx()) return;
    cxCur = GetSplitterWx()->IsSplit() ? GetSplitterWx()->GetSashPosition() : 0;
}

void CMySplitterWnd::RecalcLayout() {
    wxSplitterWindow* pSplitter = GetSplitterWx();
    if (!pSplitter) return;
    // At least 1, because with a minimum of 0 wx lets the user drag the sash to the edge and so
    // close a pane.
    pSplitter->SetMinimumPaneSize(std::max(1, m_cxMin));
    if (pSplitter->IsSplit()) pSplitter->SetSashPosition(m_cxIdeal, true);
}

BOOL CMySplitterWnd::ReplaceView(const CRuntimeClass* pViewClass) {
    CKorvoApp* pApp = GetKorvoApp();
    CKorvoDoc* pDoc = pApp ? pApp->m_pDoc : nullptr;
    if (!pDoc) {
        AfxMessageBox(u"CMySplitterWnd ReplaceView - pDoc Null.");
        return FALSE;
    }
    CWndView* pOld = GetPane(0, 1);
    // A view of the wanted class stays as it is, and a list only gets its state restored. Callers
    // can therefore ask for the list without checking what is shown.
    if (pOld && pOld->IsKindOf(pViewClass)) {
        if (auto* pList = dynamic_cast<CKorvoListView*>(pOld)) pList->RestoreListState();
        return TRUE;
    }
    if (pOld) {
        // The application must not keep the handle of a view that is about to be destroyed.
        if (pApp->m_hwndListView == pOld->m_hWnd) pApp->m_hwndListView = nullptr;
        if (pApp->m_hwndVideoView == pOld->m_hWnd) pApp->m_hwndVideoView = nullptr;
    }
    CCreateContext context{pViewClass, pDoc};
    CWndView* pNew = pViewClass->CreateObject();
    if (!pNew || !pNew->Create(GetWx(), &context)) return FALSE;
    wxSplitterWindow* pSplitter = GetSplitterWx();
    // The new pane takes the old one's place, then the old one goes.
    if (pOld && pSplitter->IsSplit())
        pSplitter->ReplaceWindow(pOld->GetWx(), pNew->GetWx());
    else if (CWndView* pLeft = GetPane(0, 0))
        pSplitter->SplitVertically(pLeft->GetWx(), pNew->GetWx(), m_cxIdeal);
    // ReplaceWindow only takes the old window out of the splitter and does not delete it, so that
    // is done here.
    if (pOld) pOld->DestroyWindow();
    // The handles are set before OnInitialUpdate, so that code run from there finds the new view
    // as the right pane.
    m_hwndPanes[1] = pNew->m_hWnd;
    if (dynamic_cast<CKorvoListView*>(pNew)) pApp->m_hwndListView = pNew->m_hWnd;
    if (dynamic_cast<CKorvoVideoView*>(pNew)) pApp->m_hwndVideoView = pNew->m_hWnd;
    pApp->m_hwndRightPane = pNew->m_hWnd;
    // Lays the panes out now; wx would otherwise wait for idle time, after OnInitialUpdate has
    // run.
    pSplitter->UpdateSize();
    pNew->OnInitialUpdate();
    pNew->GetWx()->Refresh();
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) pFrame->SetActiveView(pNew);
    return TRUE;
}
