// The tree pane's direct manipulation: dragging a topic into, before or after another, the
// "Move Up Down" mode driven by the arrow keys or a click, and the drops of media rows that
// the list pane drags here. Every change ends in one document operation, after which the
// document rebuilds the tree, so no item handle outlives it.

#include <wx/app.h>
#include <wx/treectrl.h>

#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "ui/KorvoTreeView.h"

namespace {
constexpr UINT_PTR kDragTimer = 1;
// Goes through UTF-8, so a label with characters outside the local code page reaches CString
// intact.
CString Ks(const wxString& s) { return CString::FromUtf8(s.utf8_string()); }
// Sizes are compared first, so one index is valid for both arrays; two empty paths count as equal.
// The media drops use this to do nothing when the target is the topic the rows already belong to.
bool SamePath(const CNodeArray& a, const CNodeArray& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}
}  // namespace

BEGIN_MESSAGE_MAP(CKorvoTreeView, CWndView)
ON_WM_TIMER()
END_MESSAGE_MAP()

int CKorvoTreeView::DropModeAt(const CRect& rcItem, int y) {
    // A row has three bands: 2 is before it, 3 after it, 1 into it. For a row from 0 to 20, q is
    // 6, so y 0 to 6 gives 2, 14 to 20 gives 3, and 7 to 13 gives 1. The upper band is tested
    // first and wins where the two overlap on a very low row.
    const int q = (rcItem.bottom - rcItem.top) / 4 + 1;
    if (y >= rcItem.top && y <= rcItem.top + q) return 2;
    if (y >= rcItem.bottom - q && y <= rcItem.bottom) return 3;
    return 1;
}

void CKorvoTreeView::BindDragHandlers() {
    wxTreeCtrl* pTree = GetTreeCtrl();
    HWND hWnd = m_hWnd;
    // Each event looks the view up again by its handle instead of holding a pointer to it; a null
    // result makes the handler skip the view's work.
    auto self = [hWnd] { return dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(hWnd)); };
    // The control's own drag stays vetoed: the drag below is ours.
    pTree->Bind(wxEVT_TREE_BEGIN_DRAG, [self](wxTreeEvent& e) {
        if (CKorvoTreeView* p = self(); p && !p->m_bMoveMode) p->OnBeginDrag(e.GetPoint(), e.GetItem());
    });
    pTree->Bind(wxEVT_MOTION, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoTreeView* p = self();
        if (!p) return;
        if (p->m_bMoveMode)
            p->OnMoveModeMouseMove(e.GetPosition());
        else
            p->OnDragMouseMove(e.GetPosition());
    });
    pTree->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& e) {
        // Needs no test for the move mode: OnDragLButtonUp returns at once unless a topic drag is
        // running.
        e.Skip();
        if (CKorvoTreeView* p = self()) p->OnDragLButtonUp(e.GetPosition());
    });
    pTree->Bind(wxEVT_LEFT_DOWN, [self](wxMouseEvent& e) {
        CKorvoTreeView* p = self();
        if (p && p->m_bMoveMode) {
            p->OnMoveModeLButtonDown(e.GetPosition());
            return;  // a click in the move mode is not passed on
        }
        e.Skip();
    });
    pTree->Bind(wxEVT_KEY_DOWN, [self](wxKeyEvent& e) {
        CKorvoTreeView* p = self();
        const bool bEnter = e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER;
        if (p && !p->m_bMoveMode && bEnter) {
            // not passed on: the frame would press its default button (Hide Left) with it
            p->ToggleSelectedItem();
            return;
        }
        if (p && !p->m_bMoveMode && e.GetKeyCode() == WXK_MENU && !e.HasAnyModifiers()) {
            p->OnContextMenu(wxDefaultPosition, true);  // the Menu key, as Shift+F10
            return;
        }
        if (p && p->m_bDragging && e.GetKeyCode() == WXK_ESCAPE) {
            p->AbortDragAndMove();  // the release that follows drops nothing
            return;
        }
        if (!p || !p->m_bMoveMode) {
            e.Skip();
            return;
        }
        switch (e.GetKeyCode()) {
            case WXK_UP:
            case WXK_LEFT:
            case WXK_DOWN:
            case WXK_RIGHT: p->MoveMark(e.GetKeyCode()); return;
            // Escape leaves the switch and is still passed on below, unlike the arrows and Enter,
            // which end here.
            case WXK_ESCAPE: p->CancelMove(); break;
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER:
                // not passed on: the frame would press its default button (Hide Left) with it
                p->CommitMove();
                return;
            default: break;
        }
        e.Skip();
    });
}

void CKorvoTreeView::OnCaptureLost(wxWindow* pWx) {
    if (auto* p = dynamic_cast<CKorvoTreeView*>(CWnd::FromWx(pWx))) p->AbortDragAndMove();
}

// Gives up whichever of the two modes is active without touching the document. With neither active
// it only clears the highlight and the insert mark, so it may be called at any time.
void CKorvoTreeView::AbortDragAndMove() {
    wxTreeCtrl* pTree = GetTreeCtrl();
    if (m_bDragging) {
        KillTimer(kDragTimer);
        ImageList_DragLeave(m_hWnd);
        ImageList_EndDrag();
        m_bDragging = 0;
        m_pDragImage.reset();
        m_hDragItem = wxTreeItemId();
        m_nDropMode = 0;
        // When this runs because the capture was lost, another window may hold it by now, so it is
        // released only if the tree still has it.
        if (GetCaptureWx() == pTree) ReleaseCapture();
    }
    if (m_bMoveMode) {
        EndMoveMode();
        if (GetCaptureWx() == pTree) ReleaseCapture();
    }
    TreeSelectDropTarget(pTree, wxTreeItemId());
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
}

// ---- item tests ---------------------------------------------------------------------------

bool CKorvoTreeView::IsDriveItem(const wxTreeItemId& item) const {
    // A drive is recognised by its label alone, so the test depends on the text shown in the tree.
    return item.IsOk() && IsDriveName(Ks(GetTreeCtrl()->GetItemText(item)));
}

// True for the top-level rows, whose parent is the control's root item, and not for that root item
// itself.
bool CKorvoTreeView::IsRootItem(const wxTreeItemId& item) const {
    return item.IsOk() && GetTreeCtrl()->GetItemParent(item) == GetTreeCtrl()->GetRootItem();
}

// The walk starts at the parent, so an item is not its own ancestor; callers that care about that
// case compare the two items themselves. An invalid item has no ancestors.
bool CKorvoTreeView::IsAncestorOf(const wxTreeItemId& ancestor, const wxTreeItemId& item) const {
    wxTreeCtrl* pTree = GetTreeCtrl();
    for (wxTreeItemId it = item.IsOk() ? pTree->GetItemParent(item) : wxTreeItemId(); it.IsOk();
         it = pTree->GetItemParent(it))
        if (it == ancestor) return true;
    return false;
}

wxTreeItemId CKorvoTreeView::PrevSibling(const wxTreeItemId& item) const {
    // Passing an invalid item through lets calls be chained, as in PrevSibling(PrevSibling(m)),
    // without a test at each step.
    return item.IsOk() ? GetTreeCtrl()->GetPrevSibling(item) : wxTreeItemId();
}

wxTreeItemId CKorvoTreeView::NextSibling(const wxTreeItemId& item) const {
    return item.IsOk() ? GetTreeCtrl()->GetNextSibling(item) : wxTreeItemId();
}

// Finds the row by height only, walking down from the first visible one, so a point beside the
// label or in the indent still hits the row. Outside the client area, or below the last row, the
// result is invalid.
wxTreeItemId CKorvoTreeView::HitTestRow(const wxPoint& pt) const {
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxSize client = pTree->GetClientSize();
    if (pt.x < 0 || pt.y < 0 || pt.x >= client.x || pt.y >= client.y) return {};
    const wxTreeItemId root = pTree->GetRootItem();
    for (wxTreeItemId it = pTree->GetFirstVisibleItem(); it.IsOk();) {
        wxRect rect;
        if (!pTree->GetBoundingRect(it, rect, false) || rect.y > pt.y) break;
        if (pt.y >= rect.y && pt.y < rect.y + rect.height) return it;
        // the next row: first child of an open item, else the next sibling up the tree
        wxTreeItemIdValue cookie;
        // From the last child of an open topic there is neither a child nor a next sibling, so the
        // loop climbs until some ancestor has a next sibling. It stops at the root, and an invalid
        // item then ends the walk.
        wxTreeItemId next = pTree->IsExpanded(it) ? pTree->GetFirstChild(it, cookie) : wxTreeItemId();
        for (wxTreeItemId up = it; !next.IsOk() && up.IsOk() && up != root; up = pTree->GetItemParent(up))
            next = pTree->GetNextSibling(up);
        it = next;
    }
    return {};
}

// ---- dragging a topic ---------------------------------------------------------------------

void CKorvoTreeView::OnBeginDrag(const wxPoint& pt, const wxTreeItemId& item) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    // Everything that can refuse or fail is checked before the image drag and the capture begin,
    // so an early return leaves nothing to undo.
    if (!item.IsOk() || m_bDragging) return;
    if (pTree->GetItemText(item) == "Favorites") {
        AfxMessageBox(u"Favorites may not be dragged.");
        return;
    }
    CNodeArray path;
    if (!GetItemPath(item, path) || IsDrivePath(path)) return;
    std::unique_ptr<CImageList> pImage(CreateTreeDragImage(pTree, item));
    CRect text;
    if (!pImage || !TreeGetItemRect(pTree, item, &text, TRUE)) return;
    // The hot spot is the pointer's offset within the label: grabbed at x 50 on a label starting
    // at 40, the image stays 10 pixels to the left of the pointer.
    ImageList_BeginDrag(pImage.get(), 0, pt.x - text.left, pt.y - text.top);
    // The image list functions count from the window's corner, not from the client area, hence the
    // conversion here and in OnDragMouseMove.
    const CPoint at = ClientToWindow(m_hWnd, CPoint{pt.x, pt.y});
    ImageList_DragEnter(m_hWnd, at.x, at.y);
    SetCapture(pTree, &OnCaptureLost);
    // The view owns the image for the whole drag; it is freed only after ImageList_EndDrag.
    m_pDragImage = std::move(pImage);
    m_hDragItem = item;
    m_bDragging = 1;
}

void CKorvoTreeView::OnDragMouseMove(const wxPoint& pt) {
    if (!m_bDragging || !m_pDragImage) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    // Each move stops the timer, and the end of the method may start it again with the longer
    // first wait, so scrolling or opening begins only once the pointer rests.
    KillTimer(kDragTimer);
    // Mode 0 means no place to drop: it stays in force when no row is hit below, and the release
    // ignores it.
    m_nDropMode = 0;
    const int height = pTree->GetClientSize().y;
    // With a zone of 10 and a height of 200, y 0 to 10 scrolls up and 190 to 200 scrolls down. A
    // pointer beyond the edge does neither.
    const bool nearTop = pt.y >= 0 && pt.y <= m_nScrollZone;
    const bool nearBottom = pt.y >= height - m_nScrollZone && pt.y <= height;
    const wxTreeItemId item = HitTestRow(pt);
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
    const CPoint at = ClientToWindow(m_hWnd, CPoint{pt.x, pt.y});
    // The image follows the pointer everywhere, also over places that take no drop.
    ImageList_DragMove(at.x, at.y);
    if (!item.IsOk()) {
        // The image is hidden while the tree redraws its highlight and shown again afterwards;
        // otherwise the repaint would leave bits of the image behind. The same pair surrounds the
        // other tree changes made during a drag.
        ImageList_DragShowNolock(FALSE);
        TreeSelectDropTarget(pTree, wxTreeItemId());
        ImageList_DragShowNolock(TRUE);
        SetCursor(IDC_NO);
        return;
    }
    const bool isDrive = IsDriveItem(item);
    const bool isFavorites = pTree->GetItemText(item) == "Favorites";
    CRect rc;
    TreeGetItemRect(pTree, item, &rc, FALSE);
    m_nDropMode = DropModeAt(rc, pt.y);
    bool needsExpand = false;
    if (m_nDropMode == 1) {
        if (isDrive || isFavorites) {
            // the release decides; no highlight promises a drop that will be refused
            TreeSelectDropTarget(pTree, wxTreeItemId());
            // Leaves before the timer is set, so resting here neither scrolls nor opens anything.
            return;
        }
        // Five pixels beyond the row are redrawn too: a row from 40 to 60 is repainted from 35 to
        // 65, which covers the edges where an insert mark would stand.
        pTree->RefreshRect(wxRect(rc.left, rc.top - 5, rc.Width(), rc.Height() + 10));
        pTree->Update();
        ImageList_DragShowNolock(FALSE);
        TreeSelectDropTarget(pTree, item);
        ImageList_DragShowNolock(TRUE);
        SetCursor(IDC_ARROW);
        // Only the middle band of a closed topic asks to be opened; near its edges the drop goes
        // beside it, and its children don't matter.
        needsExpand = pTree->ItemHasChildren(item) && !pTree->IsExpanded(item);
    } else {
        // places that would leave the topic where it is get no mark
        if (item == m_hDragItem || (m_nDropMode == 3 && item == PrevSibling(m_hDragItem)) ||
            (m_nDropMode == 2 && item == NextSibling(m_hDragItem)) || isFavorites || isDrive) {
            // With siblings A, B, C and B being dragged, both after A and before C are where B
            // already stands.
            TreeSelectDropTarget(pTree, wxTreeItemId());
            return;
        }
        ImageList_DragShowNolock(FALSE);
        TreeSelectDropTarget(pTree, wxTreeItemId());
        TreeSelectDropTarget(pTree, item);
        TreeSetInsertMark(pTree, item, m_nDropMode == 3);
        ImageList_DragShowNolock(TRUE);
        SetCursor(IDC_ARROW);
    }
    if (nearTop || nearBottom || needsExpand) SetTimer(kDragTimer, static_cast<UINT>(m_nScrollDelay));
}

// One tick of the timer: scroll by a line if the pointer is near an edge, otherwise open the
// closed topic under it. Returns true only if the tree really scrolled, which tells the caller to
// keep the timer going. With bFromList the topic to open is the given target, not the row under
// the pointer.
bool CKorvoTreeView::DragTimerStep(const wxPoint& pt, const wxTreeItemId& target, bool bFromList) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    const int height = pTree->GetClientSize().y;
    const bool nearTop = pt.y >= 0 && pt.y <= m_nScrollZone;
    const bool nearBottom = pt.y >= height - m_nScrollZone && pt.y <= height;
    if (nearTop || nearBottom) {
        const wxTreeItemId first = pTree->GetFirstVisibleItem();
        ImageList_DragShowNolock(FALSE);
        TreeScrollLine(pTree, nearTop ? SB_LINEUP : SB_LINEDOWN);
        ImageList_DragShowNolock(TRUE);
        // At either end of the tree the scroll changes nothing; the first visible row then stays
        // the same, and the step goes on to the opening of a topic.
        if (pTree->GetFirstVisibleItem() != first) {
            const wxTreeItemId under = HitTestRow(pt);
            const bool favorites = under.IsOk() && pTree->GetItemText(under) == "Favorites";
            // several rows never light up Favorites: they cannot go there
            if (!bFromList || !favorites) TreeSelectDropTarget(pTree, under);
            return true;
        }
    }
    const wxTreeItemId item = bFromList ? target : HitTestRow(pt);
    if (item.IsOk() && pTree->ItemHasChildren(item) && !pTree->IsExpanded(item)) {
        ImageList_DragShowNolock(FALSE);
        pTree->Collapse(item);  // drops the children: the expansion reads them again
        pTree->Expand(item);
        ImageList_DragShowNolock(TRUE);
    }
    return false;
}

void CKorvoTreeView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kDragTimer) return;
    // A tick may still arrive after the drag has ended; it must not scroll or open anything.
    if (!m_bDragging) {
        KillTimer(kDragTimer);
        return;
    }
    // Setting the same timer again replaces its interval, so the first wait is m_nScrollDelay and
    // the later ones are m_nScrollRepeat.
    SetTimer(kDragTimer, static_cast<UINT>(m_nScrollRepeat));
    // The pointer is read afresh because no motion event arrives while it rests.
    const CPoint screen = GetCursorPos();
    const wxPoint pt = GetTreeCtrl()->ScreenToClient(wxPoint(screen.x, screen.y));
    if (!DragTimerStep(pt, wxTreeItemId(), false)) KillTimer(kDragTimer);
}

void CKorvoTreeView::OnDragLButtonUp(const wxPoint& pt) {
    if (!m_bDragging || !m_pDragImage) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    // The image, the capture and the marks are all gone before a message box opens or the document
    // changes. m_nDropMode is left alone, because the switch and DropTopic still read it.
    KillTimer(kDragTimer);
    ImageList_DragLeave(m_hWnd);
    ImageList_EndDrag();
    ReleaseCapture();
    m_bDragging = 0;
    TreeSelectDropTarget(pTree, wxTreeItemId());
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
    m_pDragImage.reset();
    // Copied before the member is cleared; the rest of the method works on the copy.
    const wxTreeItemId dragged = m_hDragItem;
    m_hDragItem = wxTreeItemId();
    const wxTreeItemId item = HitTestRow(pt);
    if (!item.IsOk()) return;
    switch (m_nDropMode) {
        case 1:
            if (item == dragged)
                AfxMessageBox(u"A topic cannot be dropped onto itself");
            else if (item == pTree->GetItemParent(dragged))
                AfxMessageBox(u"A topic cannot be dropped onto its parent");
            else if (IsAncestorOf(dragged, item))
                AfxMessageBox(u"A topic cannot be dropped onto one of its children");
            else if (pTree->GetItemText(item) == "Favorites") {
                CString text;
                text.Format(u"Topics cannot be added to the %s topic.", u"Favorites");
                AfxMessageBox(text);
            } else
                DropTopic(item, dragged);
            break;
        case 2:
        case 3:
            // before or after a topic of its own subtree would lose the subtree
            if (IsAncestorOf(dragged, item))
                AfxMessageBox(u"A topic cannot be dropped onto one of its children");
            else
                DropTopic(item, dragged);
            break;
        default: break;
    }
}

void CKorvoTreeView::DropTopic(const wxTreeItemId& target, const wxTreeItemId& dragged) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    CNodeArray targetPath, draggedPath;
    // Both handles are turned into paths before the document is called. An item without a path
    // cancels the drop.
    if (!pDoc || !GetItemPath(target, targetPath) || !GetItemPath(dragged, draggedPath)) return;
    pDoc->MoveTopic(draggedPath, targetPath, m_nDropMode);
}

// ---- the "Move Up Down" mode --------------------------------------------------------------

void CKorvoTreeView::StartMoveMode(const wxTreeItemId& item) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    if (!item.IsOk() || m_bDragging) return;
    m_bMoveMode = 1;
    m_hMoveItem = item;
    SetCapture(pTree, &OnCaptureLost);
    pTree->SelectItem(item);
    pTree->SetFocus();
    // No mark to begin with: for an only child ShowFirstMark finds no place to offer, and Enter
    // then changes nothing.
    m_hMarkItem = wxTreeItemId();
    m_bMarkAfter = 1;
    ShowFirstMark();
    // The next motion event is swallowed by OnMoveModeMouseMove; otherwise it could replace the
    // mark just chosen, though the user meant the arrow keys.
    m_bSkipMouseMove = 1;
    // Chosen from the context menu, the mode starts while the menu still holds the keyboard,
    // which then goes back where it was: the mode takes it once the menu has gone.
    HWND hWnd = m_hWnd;
    // By the time this runs the mode may have ended, so both the view and the mode are tested
    // again.
    wxTheApp->CallAfter([hWnd] {
        auto* p = dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(hWnd));
        if (p && p->m_bMoveMode) p->GetTreeCtrl()->SetFocus();
    });
}

// Resets the state only. Hiding the mark and releasing the capture are separate steps, and whoever
// needs the moved item or the mark must copy them first, as CommitMove does.
void CKorvoTreeView::EndMoveMode() {
    m_bMoveMode = 0;
    m_hMarkItem = wxTreeItemId();
    m_hMoveItem = wxTreeItemId();
    m_bMarkAfter = 1;
    m_bSkipMouseMove = 0;
}

void CKorvoTreeView::MarkAt(const wxTreeItemId& item, BOOL bAfter, bool bScroll) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    // The old mark is removed before the new one is drawn, and the members record exactly what is
    // drawn, since CommitMove acts on them.
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
    m_bMarkAfter = bAfter;
    m_hMarkItem = item;
    TreeSetInsertMark(pTree, item, bAfter);
    if (bScroll) TreeEnsureVisible(pTree, item);
}

void CKorvoTreeView::ShowFirstMark() {
    if (!m_bMoveMode) {
        EndMoveMode();
        return;
    }
    const wxTreeItemId m = m_hMoveItem;
    // The first offer is the nearest real change. Moving B in A, B, C marks after C; moving C, the
    // last one, marks after A; moving B in A, B marks before A, which is possible only below the
    // root level.
    const wxTreeItemId mn = NextSibling(m), mp = PrevSibling(m), mpp = PrevSibling(mp);
    // the mark never stands after a drive: a drive's place is no topic's place
    if (mn.IsOk() && !IsDriveItem(mn))
        MarkAt(mn, TRUE, false);
    else if (mpp.IsOk())
        MarkAt(mpp, TRUE, false);
    else if (!IsRootItem(m) && mp.IsOk())
        MarkAt(mp, FALSE, false);
    GetTreeCtrl()->Refresh();
    GetTreeCtrl()->Update();
}

void CKorvoTreeView::MoveMark(int keyCode) {
    const wxTreeItemId m = m_hMoveItem;
    if (!m_bMoveMode || !m.IsOk()) {
        EndMoveMode();
        return;
    }
    wxTreeCtrl* pTree = GetTreeCtrl();
    // Without a mark, the arrows count from the moved topic itself.
    const wxTreeItemId c = m_hMarkItem.IsOk() ? m_hMarkItem : m;
    const wxTreeItemId cp = PrevSibling(c), cn = NextSibling(c);
    const wxTreeItemId mp = PrevSibling(m), mn = NextSibling(m);
    if (keyCode == WXK_UP || keyCode == WXK_LEFT) {
        if (!cp.IsOk()) {
            // The mark is already at the first sibling, so the one place left is before it, which
            // the root level does not have.
            if (!IsRootItem(c) && c != m) MarkAt(c, FALSE, true);
        } else if (IsDriveItem(cp)) {
        } else if (cp == m || cp == mp) {
            // After the moved topic and after its previous sibling are both its present place, so
            // the mark jumps over them. In A, B, M, D with the mark after D, Up goes straight to
            // after A.
            const wxTreeItemId x = PrevSibling(mp);
            if (x.IsOk()) {
                if (!IsDriveItem(x)) MarkAt(x, TRUE, true);
            } else {
                // The moved topic is second or first. In A, M, D with the mark after D, y is A,
                // the first child, and the mark goes before it. If M is first, there is no y and
                // the mark stays.
                const wxTreeItemId y = PrevSibling(cp);
                wxTreeItemIdValue cookie;
                if (!IsRootItem(cp) && y.IsOk() && y == pTree->GetFirstChild(pTree->GetItemParent(cp), cookie))
                    MarkAt(y, FALSE, true);
            }
        } else {
            MarkAt(cp, TRUE, true);
        }
    } else if (keyCode == WXK_DOWN || keyCode == WXK_RIGHT) {
        if (!cn.IsOk()) return;
        // From before an item, Down goes to the other side of the same item. If the moved topic
        // comes next, that would be its present place, so the mark goes on to after the topic
        // below it.
        if (!m_bMarkAfter) {
            if (cn != m)
                MarkAt(c, TRUE, true);
            else if (mn.IsOk())
                MarkAt(mn, TRUE, true);
        } else if (IsDriveItem(cn)) {
        } else if (cn == m || cn == mp) {
            // The downward jump over the present place: in A, B, M, D with the mark after A, Down
            // goes to after D.
            if (mn.IsOk() && !IsDriveItem(mn)) MarkAt(mn, TRUE, true);
        } else {
            MarkAt(cn, TRUE, true);
        }
    }
}

void CKorvoTreeView::OnMoveModeMouseMove(const wxPoint& pt) {
    if (m_bSkipMouseMove) {
        m_bSkipMouseMove = 0;
        return;
    }
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId m = m_hMoveItem;
    if (!m.IsOk()) {
        EndMoveMode();
        return;
    }
    const wxTreeItemId item = HitTestRow(pt);
    // Topics are reordered only among their siblings; over any other row the last mark stays.
    if (!item.IsOk() || pTree->GetItemParent(item) != pTree->GetItemParent(m)) return;
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
    // what Enter commits is what the user sees: no mark shown, none kept
    m_hMarkItem = wxTreeItemId();
    m_bMarkAfter = 1;
    BOOL bAfter = TRUE;
    wxTreeItemIdValue cookie;
    if (!IsRootItem(m) && item == pTree->GetFirstChild(pTree->GetItemParent(m), cookie)) {
        CRect text;
        TreeGetItemRect(pTree, item, &text, TRUE);
        // Only the first sibling below the root level offers a place before it, in the upper half
        // of its label: from 40 to 60, y 49 marks before and y 50 after.
        if (pt.y < text.top + (text.bottom - text.top) / 2) bAfter = FALSE;
    }
    // After the previous sibling the topic would not move, so no mark is shown there and Enter
    // does nothing.
    if (!(bAfter && item == PrevSibling(m))) MarkAt(item, bAfter, false);
    const int height = pTree->GetClientSize().y;
    if (pt.y >= height - m_nScrollZone)
        TreeEnsureVisible(pTree, item);
    else if (pt.y <= m_nScrollZone)
        TreeEnsureVisible(pTree, pTree->GetPrevVisible(item));
}

void CKorvoTreeView::CommitMove() {
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId m = m_hMoveItem;
    wxTreeItemId mark = m_hMarkItem;
    BOOL bAfter = m_bMarkAfter;
    // the root level has no place before an item: the same place is after the one above
    if (IsRootItem(m) && mark.IsOk() && !bAfter) {
        // Before B in A, B becomes after A. Before the first item there is nothing above, so the
        // mark turns invalid and the move is dropped below.
        mark = PrevSibling(mark);
        bAfter = TRUE;
    }
    TreeSetInsertMark(pTree, wxTreeItemId(), TRUE);
    // The mode ends before the message box or the document call, which may bring in further
    // events; m, mark and bAfter were copied for this reason.
    EndMoveMode();
    ReleaseCapture();
    if (!m.IsOk() || !mark.IsOk()) return;
    if (mark == m) {
        AfxMessageBox(u"Topic Location not changed.");
        return;
    }
    CKorvoDoc* pDoc = GetKorvoDoc();
    CNodeArray movedPath, markPath;
    if (!pDoc || !GetItemPath(m, movedPath) || !GetItemPath(mark, markPath)) return;
    pDoc->ReorderTopic(movedPath, markPath, bAfter);
}

void CKorvoTreeView::OnMoveModeLButtonDown(const wxPoint& pt) {
    CRect rc;
    // A click anywhere on the marked row accepts the move, as Enter does; a click elsewhere
    // cancels it.
    if (m_hMarkItem.IsOk() && TreeGetItemRect(GetTreeCtrl(), m_hMarkItem, &rc, FALSE) && pt.x >= rc.left &&
        pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) {
        // The mark on the topic itself means no change, so the mode ends quietly, without the
        // message CommitMove would show.
        if (m_hMarkItem == m_hMoveItem) {
            TreeSetInsertMark(GetTreeCtrl(), wxTreeItemId(), TRUE);
            EndMoveMode();
            ReleaseCapture();
            return;
        }
        CommitMove();
        return;
    }
    CancelMove();
}

void CKorvoTreeView::CancelMove() {
    TreeSetInsertMark(GetTreeCtrl(), wxTreeItemId(), TRUE);
    EndMoveMode();
    ReleaseCapture();
}

// ---- rows dropped from the list pane ------------------------------------------------------

void CKorvoTreeView::DropMediaItem(int nIndex, const wxTreeItemId& target) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || !target.IsOk() || nIndex < 0 || nIndex >= pDoc->m_CurrentTopic.m_Media.GetSize()) return;
    // The item and the path are copies, so they stay whole even if the operation changes the
    // current topic.
    const CMediaItem item = pDoc->m_CurrentTopic.m_Media[nIndex];
    const CNodeArray current = pDoc->m_CurrentTopic.m_Path;
    if (GetTreeCtrl()->GetItemText(target) == "Favorites") {
        // A drop on Favorites sets the flag instead of moving the row; a row that already has it
        // is left alone.
        if (!item.m_bFavorite) pDoc->SetFavorite(current, item, 1, 0);
        return;
    }
    CNodeArray targetPath;
    if (GetItemPath(target, targetPath) && !SamePath(targetPath, current))
        pDoc->MoveMediaItem(item, current, targetPath);
}

void CKorvoTreeView::DropMediaItems(const CUIntArray& indexes, const wxTreeItemId& target) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || indexes.IsEmpty() || !target.IsOk() || GetTreeCtrl()->GetItemText(target) == "Favorites") return;
    const CMediaArray& media = pDoc->m_CurrentTopic.m_Media;
    CMediaArray items;
    for (INT_PTR i = 0; i < indexes.GetSize(); ++i) {
        // All or nothing: one index out of range gives up the whole drop before the document is
        // touched. The indexes are unsigned, so the upper bound is the only one to test.
        if (indexes[i] >= static_cast<UINT>(media.GetSize())) return;
        items.Add(media[static_cast<INT_PTR>(indexes[i])]);
    }
    const CNodeArray current = pDoc->m_CurrentTopic.m_Path;
    CNodeArray targetPath;
    if (GetItemPath(target, targetPath) && !SamePath(targetPath, current))
        pDoc->MoveMediaItems(items, current, targetPath);
}
