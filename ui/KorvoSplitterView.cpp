/*
 * Hosts a one-row, two-column splitter and publishes its window handles in the app object, where
 * other views look up the panes. OnCreate builds both panes and stores the handles,
 * OnInitialUpdate sets the first column width and registers the view, and OnWxDestroyed clears the
 * stored entries. Resizing, hiding and showing the left pane all work through the width of column
 * 0.
 */
#include "ui/KorvoSplitterView.h"

#include <wx/panel.h>
#include <wx/splitter.h>

#include "app/KorvoApp.h"
#include "platform/win/FrameWnd.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoTreeView.h"

IMPLEMENT_DYNCREATE(CKorvoSplitterView)

BEGIN_MESSAGE_MAP(CKorvoSplitterView, CWndView)
ON_MESSAGE(UM_SHOW_LEFT_PANE, OnShowLeftPane)
END_MESSAGE_MAP()

CKorvoSplitterView::CKorvoSplitterView() = default;

CKorvoSplitterView::~CKorvoSplitterView() = default;

void CKorvoSplitterView::OnWxDestroyed() {
    // Clears the shared entries only while this view is the registered one, so destroying another
    // instance does not wipe them.
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView == this) {
        pApp->m_pSplitterView = nullptr;
        pApp->m_hwndSplitterView = nullptr;
        pApp->m_hwndTreeView = nullptr;
        pApp->m_hwndListView = nullptr;
        pApp->m_hwndVideoView = nullptr;
        pApp->m_hwndRightPane = nullptr;
    }
}

int CKorvoSplitterView::OnCreate(CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2, 0, AFX_IDW_PANE_FIRST)) return -1;
    m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CKorvoTreeView), {0, 0}, pContext);
    m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CKorvoListView), {0, 0}, pContext);
    if (CKorvoApp* pApp = GetKorvoApp()) {
        pApp->m_hwndSplitterView = m_hWnd;
        CWndView* pLeft = m_wndSplitter.GetPane(0, 0);
        CWndView* pRight = m_wndSplitter.GetPane(0, 1);
        pApp->m_hwndTreeView = pLeft ? pLeft->m_hWnd : nullptr;
        pApp->m_hwndListView = pRight ? pRight->m_hWnd : nullptr;
        pApp->m_hwndRightPane = pApp->m_hwndListView;
    }
    // The size handler captures the window handle and looks the view up per event, so it holds no
    // pointer that could outlive the view.
    HWND hWnd = m_hWnd;
    GetWx()->Bind(wxEVT_SIZE, [hWnd](wxSizeEvent& event) {
        event.Skip();
        if (auto* p = dynamic_cast<CKorvoSplitterView*>(CWnd::FromHandle(hWnd)))
            p->OnSize(event.GetSize().x, event.GetSize().y);
    });
    return 0;
}

void CKorvoSplitterView::OnInitialUpdate() {
    CRect client;
    GetClientRect(&client);
    // A client width of 1200 gives the left column 300; 50 is passed as its minimum.
    m_nLeftWidth = client.Width() / 4;
    m_wndSplitter.SetColumnInfo(0, m_nLeftWidth, 50);
    m_wndSplitter.RecalcLayout();
    if (CWndView* pLeft = m_wndSplitter.GetPane(0, 0)) pLeft->OnInitialUpdate();
    if (CWndView* pRight = m_wndSplitter.GetPane(0, 1)) pRight->OnInitialUpdate();
    if (CKorvoApp* pApp = GetKorvoApp()) pApp->m_pSplitterView = this;
}

void CKorvoSplitterView::OnSize(int cx, int cy) {
    if (!m_wndSplitter.GetWx()) return;
    int cxCur = 0, cxMin = 0;
    // A zero-sized window or a column width of 0 leaves m_nLeftWidth at its last value, which is
    // then applied below.
    if (cx != 0 && cy != 0) {
        m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
        if (cxCur != 0) m_nLeftWidth = cxCur;
    }
    m_wndSplitter.MoveWindow(CRect{0, 0, cx, cy}, TRUE);
    m_wndSplitter.SetColumnInfo(0, m_nLeftWidth, cx != 0 && cy != 0 ? cxMin : 1);
    m_wndSplitter.RecalcLayout();
}

LRESULT CKorvoSplitterView::OnShowLeftPane(WPARAM wParam, LPARAM lParam) {
    // Nonzero lParam hides the pane by shrinking its column to 1, below the limit of 3 that
    // IsLeftPaneHidden tests.
    if (lParam != 0) {
        int cxMin = 0;
        m_wndSplitter.GetColumnInfo(0, m_nSavedLeftWidth, cxMin);
        m_wndSplitter.SetColumnInfo(0, 1, 1);
    } else {
        // The floor covers a width saved while already collapsed: a saved 1 reopens at 150, a
        // saved 320 at 320.
        m_wndSplitter.SetColumnInfo(0, std::max(m_nSavedLeftWidth, 150), 0);
    }
    m_wndSplitter.RecalcLayout();
    if (wParam == 0)
        if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_hwndRightPane) ::SetFocus(pApp->m_hwndRightPane);
    return 0;
}

BOOL CKorvoSplitterView::IsLeftPaneHidden() const {
    int cxCur = 0, cxMin = 0;
    m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
    return cxCur < 3;
}
