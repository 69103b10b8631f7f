#pragma once
// Drag feedback in the class library's terms: an image list holding the drag image, the
// ImageList_* drag functions (the image follows the pointer in a small input-transparent
// window of its own), mouse capture, stock cursors, and the tree control's drop highlight,
// insertion mark and line scrolling, drawn by us where the toolkit's tree has none.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/treebase.h>

#include <vector>

#include "platform/win/WinDefs.h"

class wxDC;
class wxListCtrl;
class wxTreeCtrl;
class wxWindow;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr int SM_CYHSCROLL = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int IDC_ARROW = 32512;
constexpr int IDC_NO = 32648;

/// Images of one size; a drag image is a list with one image.
class CImageList {
public:
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    /// Adds the bitmap with every pixel of crMask transparent (ImageList_AddMasked).
    int Add(const wxBitmap& bitmap, const wxColour& crMask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    const wxBitmap& GetImage(int i) const { return m_images[static_cast<size_t>(i)]; }
    CSize GetImageSize() const { return {m_cx, m_cy}; }
    wxColour GetBkColor() const { return m_crBk; }

    wxColour m_crBk = *wxWHITE;

private:
    int m_cx = 0, m_cy = 0;
    UINT m_nFlags = 0;
    std::vector<wxBitmap> m_images;
};

BOOL ImageList_Draw(const CImageList* pList, int i, wxDC& dc, int x, int y, UINT fStyle);
/// Starts a drag with image iTrack of the list; the hot spot is the image point under the pointer.
BOOL ImageList_BeginDrag(const CImageList* pList, int iTrack, int dxHotspot, int dyHotspot);
/// Shows the image at (x, y) in hwndLock's window coordinates (screen coordinates for the desktop).
BOOL ImageList_DragEnter(HWND hwndLock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL fShow);
BOOL ImageList_DragLeave(HWND hwndLock);
void ImageList_EndDrag();
/// The drag image's window while a drag shows it (for tests and screenshots), else null.
wxWindow* GetDragImageWindow();

/// The desktop window: coordinates relative to it are screen coordinates.
inline HWND GetDesktopWindow() { return nullptr; }
/// Our window under a screen point; the drag image never counts.
HWND WindowFromPoint(CPoint pt);
/// The pointer in screen coordinates (GetCursorPos / GetMessagePos).
CPoint GetCursorPos();
/// Client point to window point of hwnd: adds the client area's offset inside the window.
CPoint ClientToWindow(HWND hWnd, CPoint pt);

/// Mouse capture on a wx window (the window that gets the mouse events); a lost capture
/// calls onLost once. Capturing again first releases the previous capture.
void SetCapture(wxWindow* pWx, void (*onLost)(wxWindow*) = nullptr);
void ReleaseCapture();
wxWindow* GetCaptureWx();
/// Sets a stock cursor (IDC_NO, or IDC_ARROW for the window class's own) on the capturing window.
void SetCursor(int nIdc);
/// The stock cursor last set while a capture lasted (IDC_ARROW when none).
int GetCurrentCursorId();

int GetSystemMetrics(int nIndex);

// Tree control helpers with the tree-view messages' meaning.
/// The drag image of an item: its icon and text (CreateDragImage); caller owns it.
CImageList* CreateTreeDragImage(wxTreeCtrl* pTree, const wxTreeItemId& item);
/// The drag image of a report row: its icon and first column; *pOrigin gets the image's
/// top-left in the control's client coordinates. Caller owns it.
CImageList* CreateListDragImage(wxListCtrl* pList, long nRow, CPoint* pOrigin);
/// TVGN_DROPHILITE: highlights item as the drop target (an invalid item clears it).
void TreeSelectDropTarget(wxTreeCtrl* pTree, const wxTreeItemId& item);
wxTreeItemId TreeGetDropHilight(wxTreeCtrl* pTree);
/// TVM_SETINSERTMARK: a line before or after item; an invalid item removes it.
void TreeSetInsertMark(wxTreeCtrl* pTree, const wxTreeItemId& item, BOOL fAfter);
/// The insertion mark's item and side (invalid item when none).
wxTreeItemId TreeGetInsertMark(wxTreeCtrl* pTree, BOOL* pfAfter = nullptr);
/// The rows of the mark as shown (for tests): its line window, or null.
wxWindow* TreeGetInsertMarkWindow(wxTreeCtrl* pTree);
/// TVM_ENSUREVISIBLE.
void TreeEnsureVisible(wxTreeCtrl* pTree, const wxTreeItemId& item);
/// WM_VSCROLL with SB_LINEUP or SB_LINEDOWN: one item up or down.
void TreeScrollLine(wxTreeCtrl* pTree, int nCode);
/// The item's row rectangle (whole row when bWholeRow) in client coordinates, bottom exclusive.
BOOL TreeGetItemRect(wxTreeCtrl* pTree, const wxTreeItemId& item, CRect* pRect, BOOL bTextOnly);
