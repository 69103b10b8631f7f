/*
 * Carries a drag with the mouse on GTK through wxWidgets: a picture that follows the pointer, the
 * capture and cursor, and the marks a tree shows for a drop. A drag image is built from a tree
 * item or list row, begun, entered on a window, moved, left and ended, each step checking the
 * state the one before it set in g_drag. Capture and cursor share a second group of globals that
 * is set and cleared together. Drop highlight and insertion mark are kept per tree in g_marks, and
 * whatever scrolls the tree here places the mark again.
 */
#include "platform/win/Drag.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/popupwin.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/win/Wnd.h"

// ---- CImageList ---------------------------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int) {
    // A list created again loses its images. The size is only recorded: Add does not compare a
    // bitmap with it.
    if (cx <= 0 || cy <= 0) return FALSE;
    m_cx = cx, m_cy = cy, m_nFlags = nFlags;
    m_images.clear();
    return TRUE;
}

int CImageList::Add(const wxBitmap& bitmap, const wxColour& crMask) {
    if (!bitmap.IsOk()) return -1;
    // wxBitmap shares its data between copies, so the mask goes onto a bitmap cut out anew and the
    // caller's own stays without one.
    wxBitmap copy = bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (m_nFlags & ILC_MASK) copy.SetMask(new wxMask(copy, crMask));
    m_images.push_back(copy);
    return GetImageCount() - 1;
}

// The mask given in Add takes effect only with ILD_TRANSPARENT; without it the whole rectangle is
// drawn.
BOOL ImageList_Draw(const CImageList* pList, int i, wxDC& dc, int x, int y, UINT fStyle) {
    if (!pList || i < 0 || i >= pList->GetImageCount()) return FALSE;
    dc.DrawBitmap(pList->GetImage(i), x, y, (fStyle & ILD_TRANSPARENT) != 0);
    return TRUE;
}

// ---- the drag image -----------------------------------------------------------------------

namespace {
// Shows the image; input passes through it to whatever lies below.
class CDragImageWnd : public wxPopupWindow {
public:
    // With wxBG_STYLE_PAINT nothing erases the window first, so the paint handler supplies every
    // pixel. A bitmap with a mask also cuts the window to its outline; one without a mask stays a
    // full rectangle.
    CDragImageWnd(wxWindow* pParent, const wxBitmap& bitmap)
        : wxPopupWindow(pParent, wxBORDER_NONE | wxFRAME_SHAPED), m_bitmap(bitmap) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetSize(bitmap.GetWidth(), bitmap.GetHeight());
        if (bitmap.GetMask()) SetShape(wxRegion(bitmap));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.DrawBitmap(m_bitmap, 0, 0, true);
        });
    }
    // Sets an empty input region, so that the pointer reaches the window underneath although the
    // image lies over it. It needs the GDK window and does nothing before there is one, which is
    // why PlaceDragWindow calls it after Show.
    void MakeInputTransparent() {
        GtkWidget* widget = GetHandle();
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        if (!window) return;
        cairo_region_t* none = cairo_region_create();
        gdk_window_input_shape_combine_region(window, none, 0, 0);
        cairo_region_destroy(none);
    }

private:
    wxBitmap m_bitmap;
};

// A drag passes through stages: bBegun holds from ImageList_BeginDrag to ImageList_EndDrag,
// bEntered between DragEnter and DragLeave, and bShown may go off and on while entered. The popup
// pWnd exists only from entering to leaving.
struct DragState {
    bool bBegun = false;
    wxBitmap bitmap;
    wxPoint hot;
    bool bEntered = false;
    HWND hLock = nullptr;
    wxPoint pos;  // in the lock window's coordinates
    bool bShown = false;
    CDragImageWnd* pWnd = nullptr;
};
DragState g_drag;  // user-interface thread only

// The outer top left corner of the lock window on the screen, not that of its client area; (0, 0)
// without a lock window, so that positions are then screen coordinates.
wxPoint LockOrigin() {
    if (!g_drag.hLock) return {0, 0};
    CWnd* pWnd = CWnd::FromHandle(g_drag.hLock);
    return pWnd && pWnd->GetWx() ? pWnd->GetWx()->GetScreenPosition() : wxPoint(0, 0);
}

void PlaceDragWindow() {
    if (!g_drag.pWnd) return;
    // The hot spot stays under the pointer: with the lock window at (100, 50), a position of (30,
    // 40) and a hot spot of (5, 6), the image goes to (125, 84). It moves while hidden too, and so
    // reappears in the right place.
    g_drag.pWnd->Move(LockOrigin() + g_drag.pos - g_drag.hot);
    if (g_drag.bShown && !g_drag.pWnd->IsShown()) {
        g_drag.pWnd->Show();
        g_drag.pWnd->MakeInputTransparent();
    } else if (!g_drag.bShown && g_drag.pWnd->IsShown()) {
        g_drag.pWnd->Hide();
    }
    // Paints at once instead of waiting for the event loop to get round to it.
    if (g_drag.bShown) g_drag.pWnd->Update();
}

void DestroyDragWindow() {
    if (g_drag.pWnd) g_drag.pWnd->Destroy();
    g_drag.pWnd = nullptr;
}
}  // namespace

BOOL ImageList_BeginDrag(const CImageList* pList, int iTrack, int dxHotspot, int dyHotspot) {
    if (!pList || iTrack < 0 || iTrack >= pList->GetImageCount()) return FALSE;
    // Ends an earlier drag only after the arguments have passed, so a refused call leaves a
    // running drag as it was. The image is kept in g_drag, and the list is not consulted again.
    ImageList_EndDrag();
    g_drag.bBegun = true;
    g_drag.bitmap = pList->GetImage(iTrack);
    g_drag.hot = {dxHotspot, dyHotspot};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
    if (!g_drag.bBegun) return FALSE;
    g_drag.hLock = hwndLock;
    g_drag.pos = {x, y};
    g_drag.bEntered = true;
    g_drag.bShown = true;
    // Entering another window without leaving the first one reuses the popup; only its origin and
    // position change.
    if (!g_drag.pWnd) {
        wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        g_drag.pWnd = new CDragImageWnd(pParent, g_drag.bitmap);
    }
    PlaceDragWindow();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    if (!g_drag.bEntered) return FALSE;
    g_drag.pos = {x, y};
    PlaceDragWindow();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow) {
    if (!g_drag.bEntered) return FALSE;
    g_drag.bShown = fShow != FALSE;
    PlaceDragWindow();
    return TRUE;
}

// The handle is ignored, as there is only one drag. bBegun, the bitmap and the hot spot stay, so
// ImageList_DragEnter can show the image again without a new ImageList_BeginDrag.
BOOL ImageList_DragLeave(HWND) {
    g_drag.bEntered = false;
    g_drag.bShown = false;
    DestroyDragWindow();
    return TRUE;
}

void ImageList_EndDrag() {
    DestroyDragWindow();
    g_drag = DragState();
}

wxWindow* GetDragImageWindow() { return g_drag.pWnd && g_drag.pWnd->IsShown() ? g_drag.pWnd : nullptr; }

// ---- windows, pointer, capture, cursors ---------------------------------------------------

namespace {
// Finds the deepest shown window at a screen point. Siblings are tried from last to first, the
// later one counting as the upper. A hidden window, or one not containing the point, rules out its
// children as well.
wxWindow* ChildAt(wxWindow* pWx, const wxPoint& pt) {
    if (!pWx->IsShown() || !pWx->GetScreenRect().Contains(pt)) return nullptr;
    const wxWindowList& children = pWx->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Top-level children, such as dialogs, may lie outside their parent; WindowFromPoint
        // visits them through wxTopLevelWindows.
        if ((*it)->IsTopLevel()) continue;
        if (wxWindow* pHit = ChildAt(*it, pt)) return pHit;
    }
    return pWx;
}
}  // namespace

HWND WindowFromPoint(CPoint pt) {
    const wxPoint at(pt.x, pt.y);
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        // The drag image lies at the pointer and must not be found as its own drop target.
        if (*it == g_drag.pWnd) continue;
        if (wxWindow* pHit = ChildAt(*it, at)) {
            // The first hit decides: when it has no CWnd the result is null, and windows further
            // down are not tried.
            CWnd* pWnd = CWnd::FromWx(pHit);
            return pWnd ? pWnd->m_hWnd : nullptr;
        }
    }
    return nullptr;
}

CPoint GetCursorPos() {
    const wxPoint pt = wxGetMousePosition();
    return {pt.x, pt.y};
}

// Turns client coordinates into those the drag image functions take, counted from the window's
// outer corner. If the client area starts 2 right and 24 down, (10, 10) becomes (12, 34). An
// unknown handle gives the point back unchanged.
CPoint ClientToWindow(HWND hWnd, CPoint pt) {
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd || !pWnd->GetWx()) return pt;
    const wxPoint offset = pWnd->GetWx()->ClientToScreen(wxPoint(0, 0)) - pWnd->GetWx()->GetScreenPosition();
    return {pt.x + offset.x, pt.y + offset.y};
}

namespace {
void ResetCursor(wxWindow* pWx);
// The capture's owner, its callback and the cursor id belong together: wherever the owner becomes
// null, the callback is cleared and the id returns to IDC_ARROW.
wxWindow* g_pCapture = nullptr;
void (*g_onCaptureLost)(wxWindow*) = nullptr;
int g_nCursor = IDC_ARROW;

std::set<wxWindow*> g_captureHooked;  // windows whose capture handlers are bound, for good

void OnCaptureLost(wxWindow* pWx) {
    // The callback is saved and the state cleared before it runs, so it may call SetCapture itself
    // without the new capture being wiped afterwards.
    auto onLost = g_onCaptureLost;
    ResetCursor(pWx);
    g_pCapture = nullptr;
    g_onCaptureLost = nullptr;
    g_nCursor = IDC_ARROW;
    if (onLost) onLost(pWx);
}

// Bound once per window and never unbound, as binding for each capture and unbinding after it
// would leave unbound entries in the window's table, which make the toolkit assert when it
// prunes them during a focus event. The handlers act only while that window has the capture.
void HookCaptureWindow(wxWindow* pWx) {
    if (!g_captureHooked.insert(pWx).second) return;
    pWx->Bind(wxEVT_MOUSE_CAPTURE_LOST, [pWx](wxMouseCaptureLostEvent& event) {
        if (g_pCapture != pWx) return event.Skip();
        OnCaptureLost(pWx);
    });
    pWx->Bind(wxEVT_DESTROY, [pWx](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows travel up to this handler too and must not end the
        // parent's capture.
        if (event.GetWindow() != pWx) return;
        // A later window may get the same address; left in the set, it would never have its
        // handlers bound.
        g_captureHooked.erase(pWx);
        if (g_pCapture != pWx) return;
        g_pCapture = nullptr;
        g_onCaptureLost = nullptr;
        g_nCursor = IDC_ARROW;
    });
}
}  // namespace

void SetCapture(wxWindow* pWx, void (*onLost)(wxWindow*)) {
    if (!pWx) return;
    // The earlier capture ends without its onLost being called: that callback reports a loss from
    // outside, not a release made here.
    if (g_pCapture) ReleaseCapture();
    HookCaptureWindow(pWx);
    g_pCapture = pWx;
    g_onCaptureLost = onLost;
    if (!pWx->HasCapture()) pWx->CaptureMouse();
}

void ReleaseCapture() {
    wxWindow* pWx = g_pCapture;
    if (!pWx) return;
    // Cleared before ReleaseMouse, so that a capture-lost event arriving during the release finds
    // no owner and the callback stays silent.
    g_pCapture = nullptr;
    g_onCaptureLost = nullptr;
    ResetCursor(pWx);
    g_nCursor = IDC_ARROW;
    if (pWx->HasCapture()) pWx->ReleaseMouse();
}

wxWindow* GetCaptureWx() { return g_pCapture; }

namespace {
// The no-entry shape: the theme's, else the X cursor font's circle (the toolkit's own stock
// choice for it is a skull).
GdkCursor* NoEntryCursor(GdkDisplay* display) {
    static GdkCursor* cursor = nullptr;
    // Created on the first call and kept for the life of the process.
    if (cursor) return cursor;
    for (const char* name : {"not-allowed", "crossed_circle"})
        if ((cursor = gdk_cursor_new_from_name(display, name))) return cursor;
    cursor = gdk_cursor_new_for_display(display, GDK_CIRCLE);
    return cursor;
}

// Null while the window has no GDK window yet; callers then leave the cursor alone.
GdkWindow* GrabWindow(wxWindow* pWx) {
    GdkWindow* window = pWx->GTKGetDrawingWindow();
    if (!window && pWx->GetConnectWidget()) window = gtk_widget_get_window(pWx->GetConnectWidget());
    return window;
}

// The toolkit's pointer grab keeps the cursor it started with wherever the pointer goes: grab
// again (the same window, the toolkit's event mask) with the new one, as SetCursor does it.
void RegrabWithCursor(GdkWindow* window, GdkCursor* cursor) {
    GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    const GdkEventMask mask = GdkEventMask(GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                           GDK_POINTER_MOTION_HINT_MASK | GDK_POINTER_MOTION_MASK);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gdk_device_grab(device, window, GDK_OWNERSHIP_NONE, FALSE, mask, cursor, GDK_CURRENT_TIME);
#pragma GCC diagnostic pop
}

void ResetCursor(wxWindow* pWx) {
    pWx->SetCursor(wxNullCursor);
    // A null cursor makes the GDK window show its parent's again.
    if (GdkWindow* window = GrabWindow(pWx)) gdk_window_set_cursor(window, nullptr);
}
}  // namespace

void SetCursor(int nIdc) {
    // Works only during a capture. As each capture starts at IDC_ARROW, asking for the arrow first
    // changes nothing.
    if (!g_pCapture) return;
    if (nIdc == g_nCursor) return;
    g_nCursor = nIdc;
    g_pCapture->SetCursor(wxNullCursor);
    GdkWindow* window = GrabWindow(g_pCapture);
    if (!window) return;
    // IDC_NO alone has a shape of its own; any other id gives the default cursor. The window can
    // take null for that, while the new grab is handed the standard cursor explicitly.
    GdkCursor* cursor = nIdc == IDC_NO ? NoEntryCursor(gdk_window_get_display(window)) : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (g_pCapture->HasCapture()) RegrabWithCursor(window, cursor ? cursor : wxSTANDARD_CURSOR->GetCursor());
}

int GetCurrentCursorId() { return g_nCursor; }

int GetSystemMetrics(int nIndex) {
    if (nIndex != SM_CYHSCROLL) return 0;
    const int cy = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    return cy > 0 ? cy : 17;  // the usual Windows value when the theme gives none
}

// ---- tree control helpers -----------------------------------------------------------------

namespace {
wxString ItemText(wxTreeCtrl* pTree, const wxTreeItemId& item) { return pTree->GetItemText(item); }

// The label as the control draws it: icon, gap, text, on the control's background.
wxBitmap DrawLabel(wxWindow* pCtl, wxImageList* pImages, int nImage, const wxString& text, int height) {
    wxMemoryDC measure;
    measure.SetFont(pCtl->GetFont());
    const wxSize extent = measure.GetTextExtent(text);
    // An icon takes 16 pixels and a gap of 4. Text 50 wide and 14 high with an icon in a row of 20
    // gives a bitmap of 74 by 20: icon at y 2, text at (22, 3), and the grey frame from x 20 round
    // the text only.
    const int iconW = pImages && nImage >= 0 ? 16 + 4 : 0;
    const int width = std::max(1, iconW + extent.x + 4);
    height = std::max(height, std::max(extent.y, 16));
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(pCtl->GetBackgroundColour()));
    dc.Clear();
    if (iconW) pImages->Draw(nImage, dc, 0, (height - 16) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    dc.SetFont(pCtl->GetFont());
    dc.SetTextForeground(pCtl->GetForegroundColour());
    dc.DrawText(text, iconW + 2, (height - extent.y) / 2);
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(iconW, 0, width - iconW, height);
    // The bitmap must be out of the device context before others may use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Drop highlight and insertion mark are independent of each other. The three pieces are child
// windows of the tree, which destroys them with itself, so these pointers own nothing.
struct TreeMarks {
    wxTreeItemId drop;
    wxTreeItemId mark;
    bool bAfter = true;
    wxWindow* pLine = nullptr;
    wxWindow* pTickLeft = nullptr;
    wxWindow* pTickRight = nullptr;
};
std::map<wxTreeCtrl*, TreeMarks> g_marks;  // user-interface thread only
void PlaceMark(wxTreeCtrl* pTree, TreeMarks& marks);

// Makes a tree's entry on first use and binds its handlers just that once. The reference stays
// valid when other trees are added, until this tree is destroyed.
TreeMarks& MarksOf(wxTreeCtrl* pTree) {
    auto it = g_marks.find(pTree);
    if (it != g_marks.end()) return it->second;
    pTree->Bind(wxEVT_DESTROY, [pTree](wxWindowDestroyEvent& event) {
        event.Skip();
        // The mark's pieces are children of the tree, and their destroy events arrive here as
        // well.
        if (event.GetWindow() == pTree) g_marks.erase(pTree);
    });
    // a deleted item must not stay the drop target or the mark's place
    pTree->Bind(wxEVT_TREE_DELETE_ITEM, [pTree](wxTreeEvent& event) {
        event.Skip();
        auto found = g_marks.find(pTree);
        if (found == g_marks.end()) return;
        if (found->second.drop == event.GetItem()) found->second.drop = wxTreeItemId();
        if (found->second.mark == event.GetItem()) {
            // With no valid item PlaceMark hides the pieces.
            found->second.mark = wxTreeItemId();
            PlaceMark(pTree, found->second);
        }
    });
    return g_marks[pTree];
}

wxWindow* MakeMarkPiece(wxTreeCtrl* pTree) {
    auto* pPiece = new wxWindow(pTree, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE);
    pPiece->SetBackgroundColour(*wxBLACK);
    pPiece->Hide();
    return pPiece;
}

// Puts the line and its two end ticks on the boundary before or after the mark item.
void PlaceMark(wxTreeCtrl* pTree, TreeMarks& marks) {
    wxRect rect;
    const bool visible = marks.mark.IsOk() && pTree->GetBoundingRect(marks.mark, rect, false);
    if (!visible) {
        for (wxWindow* p : {marks.pLine, marks.pTickLeft, marks.pTickRight})
            if (p) p->Hide();
        return;
    }
    if (!marks.pLine) {
        marks.pLine = MakeMarkPiece(pTree);
        marks.pTickLeft = MakeMarkPiece(pTree);
        marks.pTickRight = MakeMarkPiece(pTree);
    }
    // GetBottom is the last pixel inside the row: for a row at 40 and 20 high, after gives 59 and
    // before gives 39. After one row and before the next thus meet at the same y, with the line
    // covering a pixel of each.
    const int y = marks.bAfter ? rect.GetBottom() : rect.GetTop() - 1;
    const int left = rect.GetLeft();
    // The line ends 2 pixels short of the client area's right edge but is at least 8 long, even
    // for an item far to the right.
    const int right = std::max(left + 8, pTree->GetClientSize().x - 2);
    marks.pLine->SetSize(left, y, right - left, 2);
    // The ticks reach 3 pixels above and 3 below the line, which is 2 thick.
    marks.pTickLeft->SetSize(left, y - 3, 2, 8);
    marks.pTickRight->SetSize(right - 2, y - 3, 2, 8);
    for (wxWindow* p : {marks.pLine, marks.pTickLeft, marks.pTickRight}) {
        p->Show();
        p->Raise();
        p->Refresh();
    }
}
}  // namespace

// The caller owns the returned list. It is created without ILC_MASK, so the label is dragged as an
// opaque rectangle on the tree's background. Null when the tree gives no rectangle for the item.
CImageList* CreateTreeDragImage(wxTreeCtrl* pTree, const wxTreeItemId& item) {
    if (!pTree || !item.IsOk()) return nullptr;
    wxRect rect;
    if (!pTree->GetBoundingRect(item, rect, true)) return nullptr;
    const wxBitmap bitmap =
        DrawLabel(pTree, pTree->GetImageList(), pTree->GetItemImage(item), ItemText(pTree, item), rect.height);
    auto* pList = new CImageList;
    pList->Create(bitmap.GetWidth(), bitmap.GetHeight(), 0, 1, 0);
    pList->m_crBk = pTree->GetBackgroundColour();
    pList->Add(bitmap, pList->m_crBk);
    return pList;
}

CImageList* CreateListDragImage(wxListCtrl* pList, long nRow, CPoint* pOrigin) {
    if (!pList || nRow < 0 || nRow >= pList->GetItemCount()) return nullptr;
    wxRect rect;
    if (!pList->GetItemRect(nRow, rect, wxLIST_RECT_BOUNDS)) return nullptr;
    wxListItem info;
    info.SetId(nRow);
    info.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
    pList->GetItem(info);
    const wxBitmap bitmap = DrawLabel(pList, pList->GetImageList(wxIMAGE_LIST_SMALL), info.GetImage(),
                                      pList->GetItemText(nRow), rect.height);
    auto* pImages = new CImageList;
    pImages->Create(bitmap.GetWidth(), bitmap.GetHeight(), 0, 1, 0);
    pImages->m_crBk = pList->GetBackgroundColour();
    pImages->Add(bitmap, pImages->m_crBk);
    // The row's corner in the list's client coordinates, written only on success.
    if (pOrigin) *pOrigin = {rect.x, rect.y};
    return pImages;
}

void TreeSelectDropTarget(wxTreeCtrl* pTree, const wxTreeItemId& item) {
    TreeMarks& marks = MarksOf(pTree);
    // Called for each pointer movement, this would otherwise repaint the same highlight every
    // time. An invalid item removes the highlight.
    if (marks.drop == item) return;
    if (marks.drop.IsOk()) pTree->SetItemDropHighlight(marks.drop, false);
    marks.drop = item;
    if (item.IsOk()) pTree->SetItemDropHighlight(item, true);
    pTree->Update();
}

wxTreeItemId TreeGetDropHilight(wxTreeCtrl* pTree) { return MarksOf(pTree).drop; }

// An invalid item hides the mark.
void TreeSetInsertMark(wxTreeCtrl* pTree, const wxTreeItemId& item, BOOL fAfter) {
    TreeMarks& marks = MarksOf(pTree);
    marks.mark = item;
    marks.bAfter = fAfter != FALSE;
    PlaceMark(pTree, marks);
}

wxTreeItemId TreeGetInsertMark(wxTreeCtrl* pTree, BOOL* pfAfter) {
    TreeMarks& marks = MarksOf(pTree);
    // The side last set, also when there is no mark; true before any was set.
    if (pfAfter) *pfAfter = marks.bAfter;
    return marks.mark;
}

wxWindow* TreeGetInsertMarkWindow(wxTreeCtrl* pTree) {
    TreeMarks& marks = MarksOf(pTree);
    return marks.pLine && marks.pLine->IsShown() ? marks.pLine : nullptr;
}

void TreeEnsureVisible(wxTreeCtrl* pTree, const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    pTree->EnsureVisible(item);
    // Scrolling moves the rows, so the mark's place is worked out again from its item.
    PlaceMark(pTree, MarksOf(pTree));
}

void TreeScrollLine(wxTreeCtrl* pTree, int nCode) {
    const wxTreeItemId first = pTree->GetFirstVisibleItem();
    if (!first.IsOk()) return;
    // Every code but SB_LINEUP scrolls down; at either end of the tree there is no further row and
    // nothing moves.
    const wxTreeItemId to = nCode == SB_LINEUP ? pTree->GetPrevVisible(first) : pTree->GetNextVisible(first);
    wxRect rect;
    if (!to.IsOk() || !pTree->GetBoundingRect(to, rect, false)) return;
    int ppuX = 0, ppuY = 0, startX = 0, startY = 0;
    pTree->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    pTree->GetViewStart(&startX, &startY);
    if (ppuY <= 0) return;
    // the control scrolls in whole units: round so that the row's top just leaves the top edge
    const int pixels = startY * ppuY + rect.y;
    // With 10 pixels a unit, the view at unit 3 and the row at y 14, the row's top is at 44 and
    // the view goes to unit 5. The -1 leaves the horizontal position alone.
    pTree->Scroll(-1, std::max(0, (pixels + ppuY - 1) / ppuY));
    pTree->Update();
    PlaceMark(pTree, MarksOf(pTree));
}

// With bTextOnly the label's own rectangle, otherwise the row across the whole client width,
// whatever the item's indent. Right and bottom lie just outside: x 10 and width 50 give 60. On
// FALSE pRect is left untouched.
BOOL TreeGetItemRect(wxTreeCtrl* pTree, const wxTreeItemId& item, CRect* pRect, BOOL bTextOnly) {
    wxRect rect;
    if (!item.IsOk() || !pTree->GetBoundingRect(item, rect, bTextOnly != FALSE)) return FALSE;
    if (bTextOnly)
        *pRect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    else
        *pRect = {0, rect.y, pTree->GetClientSize().x, rect.y + rect.height};
    return TRUE;
}
