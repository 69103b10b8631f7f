/*
 * Paints the panes' small icons with drawing calls, so no image files are needed, and collects
 * them in an image list.
 */
#include "ui/PaneIcons.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

namespace {
wxBitmap DrawIcon(int id) {
    wxBitmap bmp(16, 16, 32);
    bmp.UseAlpha();
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    switch (id) {
        case 141:
        case 142: {
            dc.SetBrush(wxBrush(id == 141 ? wxColour(40, 170, 60) : wxColour(240, 200, 30)));
            const wxPoint tri[] = {{3, 2}, {13, 8}, {3, 14}};
            dc.DrawPolygon(3, tri);
            break;
        }
        case 143:
            dc.SetBrush(wxBrush(wxColour(240, 200, 60)));
            // The tab comes first; the body then overlaps its lowest row, which joins the two into
            // one outline.
            dc.DrawRectangle(1, 3, 6, 3);
            dc.DrawRectangle(1, 5, 14, 9);
            break;
        case 145:
            dc.SetBrush(wxBrush(wxColour(200, 200, 215)));
            dc.DrawCircle(8, 8, 7);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawCircle(8, 8, 2);
            break;
        // Any id without a case of its own gets the drive box.
        default:
            dc.SetBrush(wxBrush(wxColour(150, 150, 150)));
            dc.DrawRectangle(1, 4, 14, 8);
            dc.SetBrush(wxBrush(wxColour(40, 200, 40)));
            dc.DrawRectangle(11, 9, 2, 2);
            break;
    }
    // The bitmap must be released from the device context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}
}  // namespace

// An icon's index in the list is its position in ids, not the id. The caller owns the returned
// list.
wxImageList* MakePaneImageList(const int* ids, int count) {
    auto* list = new wxImageList(16, 16, true, 3);
    for (int i = 0; i < count; ++i) list->Add(DrawIcon(ids[i]));
    return list;
}
