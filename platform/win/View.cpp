/*
 * Builds a view in a fixed order: wx window, handle, document registration, then OnCreate, so an
 * OnCreate override already finds the handle and the document in place.
 */
#include "platform/win/View.h"

#include <wx/panel.h>

#include "platform/win/FrameWnd.h"

BOOL CWndView::Create(wxWindow* pParent, CCreateContext* pContext) {
    wxWindow* pWx = CreateWx(pParent);
    if (!pWx) return FALSE;
    Attach(pWx, true);
    if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
    if (OnCreate(pContext) == -1) {
        // The view was attached with autoDelete, so this call also deletes the object: after FALSE
        // the caller must drop its pointer.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

CFrameWnd* CWndView::GetParentFrame() const {
    for (wxWindow* pWx = GetWx() ? GetWx()->GetParent() : nullptr; pWx; pWx = pWx->GetParent())
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromWx(pWx))) return pFrame;
    return nullptr;
}

wxWindow* CWndView::CreateWx(wxWindow* pParent) {
    return new wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
}

int CWndView::OnCreate(CCreateContext*) { return 0; }
