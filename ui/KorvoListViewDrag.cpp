// Rows of the list pane dragged onto the tree pane: one row or several onto a topic moves
// them there, one row onto "Favorites" marks it. The tree pane does the drop.

#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <cstdlib>

#include "app/KorvoDoc.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoTreeView.h"
#include "ui/MySplitterWnd.h"

namespace {
// Shared by SetTimer, KillTimer and OnTimer, so setting the timer again changes the delay of the
// one timer rather than adding a second.
constexpr UINT_PTR kDragTimer = 1;

// The generic list control draws its rows in a child window, which gets the mouse.
wxWindow* RowsWindowOf(wxListCtrl* pList) {
    // GetClassInfo can be null for a child window, so it is tested before the name is read. With
    // no such child the list itself is returned, and callers get a window either way.
    for (wxWindow* pChild : pList->GetChildren())
        if (pChild->GetClassInfo() && wxString(pChild->GetClassInfo()->GetClassName()) == "wxListMainWindow")
            return pChild;
    return pList;
}
}  // namespace

// Null when the pane has no window or parent yet, when the parent is not the splitter, or when
// pane (0, 0) is not the tree. Callers have to test the result.
CKorvoTreeView* CKorvoListView::GetTreePane() const {
    if (!GetWx() || !GetWx()->GetParent()) return nullptr;
    auto* pSplitter = dynamic_cast<CMySplitterWnd*>(CWnd::FromWx(GetWx()->GetParent()));
    return pSplitter ? dynamic_cast<CKorvoTreeView*>(pSplitter->GetPane(0, 0)) : nullptr;
}

void CKorvoListView::BindDragHandlers() {
    wxListCtrl* pList = GetListCtrl();
    wxWindow* pRows = RowsWindowOf(pList);
    // The handlers capture the handle, not this, and look the view up again at each event. If the
    // lookup fails they do nothing.
    HWND hWnd = m_hWnd;
    auto self = [hWnd] { return dynamic_cast<CKorvoListView*>(CWnd::FromHandle(hWnd)); };
    // The generic control reports a drag only once it has settled its rows at idle time;
    // the press and the pointer's travel tell it at once.
    pRows->Bind(wxEVT_LEFT_DOWN, [self](wxMouseEvent& e) {
        // Skipping lets the list do its own click handling, including selection, once this handler
        // has returned.
        e.Skip();
        CKorvoListView* p = self();
        if (!p) return;
        int flags = 0;
        p->m_nPressRow = p->GetListCtrl()->HitTest(e.GetPosition(), flags);
        p->m_ptPress = e.GetPosition();
    });
    pRows->Bind(wxEVT_MOTION, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoListView* p = self();
        if (!p) return;
        const wxPoint moved = e.GetPosition() - p->m_ptPress;
        // Travel must exceed the system distance on one axis: if that is 4 pixels, a move of 4
        // starts nothing and a move of 5 does.
        if (e.LeftIsDown() && !p->m_bDragging && p->m_nPressRow >= 0 &&
            (std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
             std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y))) {
            const long row = p->m_nPressRow;
            // Cleared before the attempt, so one press starts at most one drag. If OnBeginDrag
            // refuses, further movement does not try again until the next press.
            p->m_nPressRow = -1;
            p->OnBeginDrag(p->m_ptPress, row);
        }
        p->OnDragMouseMove();
    });
    pRows->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoListView* p = self();
        if (!p) return;
        p->m_nPressRow = -1;
        p->OnDragLButtonUp();
    });
}

CImageList* CKorvoListView::CreateMultiDragImage() {
    wxListCtrl* pList = GetListCtrl();
    wxRect all;
    std::vector<long> rows;
    for (long r = pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
         r = pList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        wxRect rect;
        if (!pList->GetItemRect(r, rect, wxLIST_RECT_BOUNDS)) continue;
        // The first rectangle is taken as it is, because a union with the empty starting one could
        // distort the result.
        all = rows.empty() ? rect : all.Union(rect);
        rows.push_back(r);
    }
    if (rows.empty() || all.IsEmpty()) return nullptr;
    const wxColour bk = pList->GetBackgroundColour();
    wxBitmap bitmap(all.width, all.height, 24);
    {
        // The inner scope destroys the DC, which releases the bitmap before it is added to the
        // image list.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(bk));
        dc.Clear();
        for (long r : rows) {
            CPoint origin;
            std::unique_ptr<CImageList> pRow(CreateListDragImage(pList, r, &origin));
            // List coordinates become bitmap coordinates: with all.y at 40, a row image starting
            // at y 80 is drawn at y 40.
            if (pRow) ImageList_Draw(pRow.get(), 0, dc, origin.x - all.x, origin.y - all.y, ILD_TRANSPARENT);
        }
    }
    auto* pImages = new CImageList;
    pImages->Create(all.width, all.height, ILC_MASK, 0, 1);
    pImages->m_crBk = bk;
    // The background colour serves as the mask, so the gaps left by unselected rows between the
    // selected ones stay transparent.
    pImages->Add(bitmap, bk);
    return pImages;
}

void CKorvoListView::OnBeginDrag(const wxPoint& pt, long nRow) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    // Rows of a disc folder are never dragged. Rows of the favourites can be, but m_bCanDrop is
    // then 0 and the tree refuses them.
    if (!pDoc || pDoc->m_bShowingFolder || m_bDragging || nRow < 0) return;
    m_bCanDrop = pDoc->m_bShowingFavorites ? 0 : 1;
    const INT_PTR nItems = m_RowItems.GetSize();
    std::unique_ptr<CImageList> pImage;
    if (GetSelectedCount() >= 2) {
        m_DragIndexes.RemoveAll();
        wxListCtrl* pList = GetListCtrl();
        for (long r = pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
             r = pList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            m_DragIndexes.Add(static_cast<UINT>(r));
            // Media rows come first: with 5 items, rows 0 to 4 are media and row 5 is the first
            // topic. One topic in the selection bars the whole drop.
            if (r >= nItems) m_bCanDrop = 0;  // a topic row
        }
        pImage.reset(CreateMultiDragImage());
    } else {
        m_nDragIndex = static_cast<int>(nRow);
        if (nRow >= nItems) m_bCanDrop = 0;
        CPoint origin;
        pImage.reset(CreateListDragImage(GetListCtrl(), nRow, &origin));
    }
    // Leaves before capture is taken or m_bDragging is set, so there is nothing to undo.
    if (!pImage) return;
    m_nDragIndex = static_cast<int>(nRow);
    wxWindow* pRows = RowsWindowOf(GetListCtrl());
    SetCapture(pRows, &OnCaptureLost);
    ImageList_BeginDrag(pImage.get(), 0, 0, 0);
    const wxPoint screen = pRows->ClientToScreen(pt);
    // Locking on to the desktop window makes the positions screen coordinates, so the image can
    // cross from this pane to the tree.
    ImageList_DragEnter(GetDesktopWindow(), screen.x, screen.y);
    m_pDragImage = std::move(pImage);
    m_bDragging = 1;
}

void CKorvoListView::OnDragMouseMove() {
    if (!m_bDragging || !m_pDragImage) return;
    // Each move cancels the pending timer, so the tree scrolls or expands only after the pointer
    // has rested for m_nScrollDelay.
    KillTimer(kDragTimer);
    const CPoint screen = GetCursorPos();
    ImageList_DragMove(screen.x, screen.y);
    // The image is hidden while the tree's highlight changes, so that repainting does not leave
    // traces of it. Every path below must reach the matching show call.
    ImageList_DragShowNolock(FALSE);
    CKorvoTreeView* pTreeView = GetTreePane();
    wxTreeCtrl* pTree = pTreeView ? pTreeView->GetTreeCtrl() : nullptr;
    if (!pTreeView || WindowFromPoint(screen) != pTreeView->m_hWnd || !m_bCanDrop) {
        SetCursor(IDC_NO);
        if (pTree) TreeSelectDropTarget(pTree, wxTreeItemId());
        m_hDropTarget = wxTreeItemId();
        m_bOverTree = 0;
    } else {
        m_bOverTree = 1;
        SetCursor(IDC_ARROW);
        const wxPoint pt = pTree->ScreenToClient(wxPoint(screen.x, screen.y));
        m_hDropTarget = pTreeView->HitTestRow(pt);
        if (m_hDropTarget.IsOk() && pTree->GetItemText(m_hDropTarget) == "Favorites" && GetSelectedCount() >= 2) {
            SetCursor(IDC_NO);
            TreeSelectDropTarget(pTree, wxTreeItemId());
        } else if (m_hDropTarget.IsOk()) {
            TreeSelectDropTarget(pTree, m_hDropTarget);
            const int height = pTree->GetClientSize().y;
            // With the initial m_nScrollZone of 0, only y equal to 0 or to the full height counts
            // as inside.
            const bool inZone =
                (pt.y >= 0 && pt.y <= m_nScrollZone) || (pt.y >= height - m_nScrollZone && pt.y <= height);
            if (inZone || (pTree->ItemHasChildren(m_hDropTarget) && !pTree->IsExpanded(m_hDropTarget)))
                SetTimer(kDragTimer, static_cast<UINT>(m_nScrollDelay));
        } else {
            TreeSelectDropTarget(pTree, wxTreeItemId());
        }
    }
    ImageList_DragShowNolock(TRUE);
}

void CKorvoListView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kDragTimer) return;
    CKorvoTreeView* pTreeView = GetTreePane();
    if (!m_bDragging || !m_bOverTree || !pTreeView) {
        KillTimer(kDragTimer);
        return;
    }
    // The first tick comes after m_nScrollDelay (400 ms) and later ones every m_nScrollRepeat (200
    // ms), until DragTimerStep returns false.
    SetTimer(kDragTimer, static_cast<UINT>(m_nScrollRepeat));
    const CPoint screen = GetCursorPos();
    const wxPoint pt = pTreeView->GetTreeCtrl()->ScreenToClient(wxPoint(screen.x, screen.y));
    if (pTreeView->DragTimerStep(pt, m_hDropTarget, true))
        m_hDropTarget = pTreeView->HitTestRow(pt);  // the rows moved under the pointer
    else
        KillTimer(kDragTimer);
}

// Leaves m_hDropTarget, m_bOverTree and m_nDragIndex alone, because OnDragLButtonUp still reads
// them afterwards. Each caller resets them itself.
void CKorvoListView::EndDrag() {
    KillTimer(kDragTimer);
    if (GetCaptureWx() == RowsWindowOf(GetListCtrl())) ReleaseCapture();
    m_bDragging = 0;
    ImageList_DragLeave(GetDesktopWindow());
    ImageList_EndDrag();
    m_bCanDrop = 1;
    // Freed last, after the image list drag that displays it has ended.
    m_pDragImage.reset();
}

void CKorvoListView::OnCaptureLost(wxWindow* pWx) {
    if (auto* p = dynamic_cast<CKorvoListView*>(CWnd::FromWx(pWx))) p->CancelDrag();
}

void CKorvoListView::CancelDrag() {
    // Makes a repeated or late cancel harmless: once a drag is over, nothing more is reset.
    if (!m_bDragging) return;
    EndDrag();
    if (CKorvoTreeView* pTreeView = GetTreePane()) TreeSelectDropTarget(pTreeView->GetTreeCtrl(), wxTreeItemId());
    m_bOverTree = 0;
    m_hDropTarget = wxTreeItemId();
    m_nDragIndex = -1;
}

void CKorvoListView::OnDragLButtonUp() {
    if (!m_bDragging) return;
    EndDrag();
    CKorvoTreeView* pTreeView = GetTreePane();
    if (pTreeView) TreeSelectDropTarget(pTreeView->GetTreeCtrl(), wxTreeItemId());
    const wxTreeItemId target = m_hDropTarget;
    const int nIndex = m_nDragIndex;
    // The drag state is copied to locals and cleared before the drop, so the view is already idle
    // when the tree pane refills this list.
    const CUIntArray indexes = m_DragIndexes;
    const bool drop = m_bOverTree && target.IsOk() && nIndex != -1 && pTreeView;
    m_bOverTree = 0;
    m_hDropTarget = wxTreeItemId();
    m_nDragIndex = -1;
    m_DragIndexes.RemoveAll();
    if (!drop) return;
    // the drop refills this list: take the selection count first
    const int selected = GetSelectedCount();
    if (selected == 1)
        pTreeView->DropMediaItem(nIndex, target);
    else if (selected >= 2 && !indexes.IsEmpty())
        pTreeView->DropMediaItems(indexes, target);
}
