/*
 * Keeps the link between documents and views consistent from both ends: whichever is destroyed
 * first clears the other's pointer to it, and neither owns the other. The latest application
 * object constructed is the one AfxGetApp returns.
 */
#include "platform/core/Document.h"

#include <algorithm>

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CDocument::~CDocument() {
    for (CView* v : m_views) v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end()) return;
    if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end()) return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // a view may add or remove views while handling a hint: walk a copy
    std::vector<CView*> views = m_views;
    // A view that left m_views during an earlier OnUpdate may already be destroyed, so the live
    // list is checked before each call. Views added meanwhile wait for the next update.
    for (CView* v : views)
        if (v != pSender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(pSender, lHint, pHint);
}

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() { g_app = this; }
CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
