// The control bar's gripper: a ridge at the bar's left edge. Dragging it shows the outline of
// where the bar would go (thin at a dock side, thick where it would float) and on release
// docks the bar at the frame's top or bottom or floats it there. A double click toggles.

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <cstdlib>
#include <memory>

#include "platform/win/Drag.h"
#include "platform/win/FrameWnd.h"

namespace {
constexpr int kGripperWidth = 5;

class CGripperWnd : public wxWindow {
public:
    // Sits two pixels below the bar's top and is four shorter than the bar, so a bar 30 high gets
    // a gripper 26 high; max keeps the height positive.
    explicit CGripperWnd(wxWindow* pParent)
        : wxWindow(pParent, wxID_ANY, wxPoint(0, 2), wxSize(kGripperWidth, std::max(1, pParent->GetSize().y - 4)),
                   wxBORDER_NONE) {
        SetCursor(wxCursor(wxCURSOR_SIZING));
        SetToolTip("Drag to float or dock the bar");
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const int h = GetClientSize().y;
            // two raised ridges: light left and top, dark right and bottom
            for (int x : {0, 3}) {
                dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
                // Light lines fall in columns 0 and 3 and dark ones in 1 and 4, so column 2 stays
                // free and the ridges just fill kGripperWidth.
                dc.DrawLine(x, 1, x, h - 1);
                dc.SetPen(wxPen(wxColour(110, 110, 110)));
                dc.DrawLine(x + 1, 1, x + 1, h - 1);
            }
        });
    }
};

CPoint Screen(wxWindow* pWx, const wxPoint& pt) {
    const wxPoint s = pWx->ClientToScreen(pt);
    return {s.x, s.y};
}

// A hollow rectangle: the border drawn, the inside transparent.
CImageList* OutlineImage(CSize size, int thickness) {
    // The mask colour: Add makes these pixels transparent, so it must differ from the border's
    // grey.
    const wxColour inside(255, 0, 255);
    // At least one inside pixel remains: thickness 4 gives no less than 9 by 9.
    wxBitmap bitmap(std::max(size.cx, 2 * thickness + 1), std::max(size.cy, 2 * thickness + 1), 24);
    {
        // The inner scope deselects the bitmap from the DC before the image list copies it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(60, 60, 60)));
        dc.Clear();
        dc.SetBrush(wxBrush(inside));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(thickness, thickness, bitmap.GetWidth() - 2 * thickness, bitmap.GetHeight() - 2 * thickness);
    }
    // The caller owns the list; OnGripperMove hands it to g_pOutline.
    auto* pList = new CImageList;
    pList->Create(bitmap.GetWidth(), bitmap.GetHeight(), ILC_MASK, 0, 1);
    pList->Add(bitmap, inside);
    return pList;
}

std::unique_ptr<CImageList> g_pOutline;  // user-interface thread only: one gripper drag at a time
}  // namespace

void CControlBar::CreateGripper() {
    wxWindow* pBar = GetWx();
    if (!pBar || m_pGripper) return;
    m_pGripper = new CGripperWnd(pBar);
    HWND hWnd = m_hWnd;
    // Handlers look the bar up by handle on every event instead of keeping a pointer, so an event
    // with no bar behind it is dropped.
    auto self = [hWnd] { return dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd)); };
    wxWindow* pGrip = m_pGripper;
    pBar->Bind(wxEVT_SIZE, [pGrip](wxSizeEvent& e) {
        e.Skip();
        pGrip->SetSize(0, 2, kGripperWidth, std::max(1, e.GetSize().y - 4));
    });
    pGrip->Bind(wxEVT_LEFT_DOWN, [self, pGrip](wxMouseEvent& e) {
        if (CControlBar* p = self()) p->OnGripperDown(Screen(pGrip, e.GetPosition()));
    });
    pGrip->Bind(wxEVT_MOTION, [self, pGrip](wxMouseEvent& e) {
        if (CControlBar* p = self()) p->OnGripperMove(Screen(pGrip, e.GetPosition()));
    });
    pGrip->Bind(wxEVT_LEFT_UP, [self, pGrip](wxMouseEvent& e) {
        if (CControlBar* p = self()) p->OnGripperUp(Screen(pGrip, e.GetPosition()));
    });
    // A double click arrives instead of a second press, so m_bGripPressed stays false and the
    // release after it does nothing in OnGripperUp.
    pGrip->Bind(wxEVT_LEFT_DCLICK, [self](wxMouseEvent&) {
        CControlBar* p = self();
        if (p && p->m_pDockSite) p->Float(!p->IsFloating());
    });
}

// Returns the dock side for a screen point, or 0 to float. A band of one bar height on both sides
// of each edge counts: with the client top at 100 and h 30, y from 70 to 130 docks at the top. In
// a frame so low that the bands overlap, the top is tested first and wins.
DWORD CControlBar::DockSideAt(CPoint pt) const {
    if (!m_pDockSite || !m_pDockSite->GetFrameWx() || !GetWx()) return 0;
    wxFrame* pFrame = m_pDockSite->GetFrameWx();
    const wxPoint origin = pFrame->ClientToScreen(wxPoint(0, 0));
    const wxSize client = pFrame->GetClientSize();
    const int h = std::max(GetWx()->GetSize().y, m_sizeDefault.cy);
    if (pt.x < origin.x || pt.x >= origin.x + client.x) return 0;
    if ((m_dwAllowed & CBRS_ALIGN_TOP) && pt.y >= origin.y - h && pt.y <= origin.y + h) return CBRS_ALIGN_TOP;
    const int bottom = origin.y + client.y;
    if ((m_dwAllowed & CBRS_ALIGN_BOTTOM) && pt.y >= bottom - h && pt.y <= bottom + h) return CBRS_ALIGN_BOTTOM;
    return 0;
}

void CControlBar::DockAt(DWORD dwSide) {
    if (!m_pDockSite) return;
    m_dwDockSide = (dwSide & CBRS_ALIGN_BOTTOM) ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP;
    if (m_bFloating)
        Float(false);
    else
        m_pDockSite->RecalcLayout();
}

// Gives in screen coordinates the rectangle the bar would take if released at pt; the outline and
// the final drop both use it, so they agree.
CRect CControlBar::GripperTarget(CPoint pt, DWORD* pSide) const {
    *pSide = DockSideAt(pt);
    if (*pSide && m_pDockSite) {
        wxFrame* pFrame = m_pDockSite->GetFrameWx();
        const wxPoint origin = pFrame->ClientToScreen(wxPoint(0, 0));
        const wxSize client = pFrame->GetClientSize();
        const int h = std::max(GetWx()->GetSize().y, 8);
        const int top = *pSide == CBRS_ALIGN_TOP ? origin.y : origin.y + client.y - h;
        return {origin.x, top, origin.x + client.x, top + h};
    }
    const wxSize size = m_pFloatFrame ? m_pFloatFrame->GetSize() : wxSize(m_sizeDefault.cx, m_sizeDefault.cy);
    // Keeps the pointer on the spot it grabbed: offset (10, 5) and pointer (400, 300) put the
    // corner at (390, 295).
    const int left = pt.x - m_ptGripOffset.x, top = pt.y - m_ptGripOffset.y;
    return {left, top, left + size.x, top + size.y};
}

void CControlBar::OnGripperDown(CPoint pt) {
    if (!m_pDockSite || !GetWx()) return;
    m_bGripPressed = true;
    m_bGripTracking = false;
    m_ptGripStart = pt;
    const wxPoint origin = m_pFloatFrame ? m_pFloatFrame->GetPosition() : GetWx()->GetScreenPosition();
    m_ptGripOffset = {pt.x - origin.x, pt.y - origin.y};
    // If the capture is taken away, the callback is there to end the drag without moving the bar.
    SetCapture(m_pGripper, &OnGripperCaptureLost);
}

void CControlBar::OnGripperMove(CPoint pt) {
    if (!m_bGripPressed) return;
    if (!m_bGripTracking) {
        // Moves within the system's drag distance still count as a click, so with a distance of 4
        // only the fifth pixel starts a drag.
        if (std::abs(pt.x - m_ptGripStart.x) <= wxSystemSettings::GetMetric(wxSYS_DRAG_X) &&
            std::abs(pt.y - m_ptGripStart.y) <= wxSystemSettings::GetMetric(wxSYS_DRAG_Y))
            return;
        m_bGripTracking = true;
        // The empty size differs from a real target, so the first move builds the outline.
        m_sizeFeedback = {};
    }
    DWORD side = 0;
    const CRect target = GripperTarget(pt, &side);
    const CSize size{target.Width(), target.Height()};
    if (!(size == m_sizeFeedback)) {
        // a new outline: thin where the bar docks, thick where it floats
        ImageList_EndDrag();
        g_pOutline.reset(OutlineImage(size, side ? 2 : 4));
        ImageList_BeginDrag(g_pOutline.get(), 0, 0, 0);
        ImageList_DragEnter(GetDesktopWindow(), target.left, target.top);
        m_sizeFeedback = size;
    }
    ImageList_DragMove(target.left, target.top);
}

// Also runs after a plain click, when no image was begun; the drag calls accept that.
void CControlBar::EndGripperDrag() {
    m_bGripPressed = false;
    m_bGripTracking = false;
    m_sizeFeedback = {};
    ImageList_DragLeave(GetDesktopWindow());
    ImageList_EndDrag();
    g_pOutline.reset();
}

void CControlBar::OnGripperCaptureLost(wxWindow* pWx) {
    if (auto* p = dynamic_cast<CControlBar*>(CWnd::FromWx(pWx))) p->EndGripperDrag();
}

void CControlBar::OnGripperUp(CPoint pt) {
    if (!m_bGripPressed) return;
    // Read before EndGripperDrag clears it.
    const bool tracking = m_bGripTracking;
    // ReleaseCapture drops the lost-capture callback without running it, so the drag is ended
    // explicitly on the next line.
    ReleaseCapture();
    EndGripperDrag();
    if (!tracking) return;
    DWORD side = 0;
    const CRect target = GripperTarget(pt, &side);
    if (side) {
        DockAt(side);
    } else {
        const CPoint at{target.left, target.top};
        Float(true, &at);
    }
}
