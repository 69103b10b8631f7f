/*
 * Brings the windowed program up and takes it down again: COM first, then the document template,
 * which makes the document, the frame and its panes, then the visible window. URIs to play, from
 * this start or a later one, go through one deliver function that posts them to the frame's event
 * loop. ExitInstance saves the frame's state while the frame still exists, closes the documents
 * and releases COM last.
 */
#include "ui/KorvoGuiApp.h"

#include <wx/frame.h>
#include "app/KorvoDoc.h"

#include "desktop/AppInstance.h"
#include "platform/core/MessageBox.h"
#include "platform/dshow/ComBase.h"
#include "ui/KorvoSplitterView.h"
#include "ui/MainFrame.h"

CKorvoGuiApp::CKorvoGuiApp() = default;
CKorvoGuiApp::~CKorvoGuiApp() = default;

// A FALSE return can leave the template unset or without a frame, which is why ExitInstance tests
// each before use.
BOOL CKorvoGuiApp::InitInstance() {
    if (FAILED(CoInitialize(nullptr))) {
        AfxMessageBox(u"ERROR CKorvoApp::InitInstance Couldn't initialize COM");
        return FALSE;
    }
    // Pairs CoUninitialize with a CoInitialize that succeeded.
    m_bComReady = true;
    m_pDocTemplate = std::make_unique<CSingleDocTemplate>(
        128, [] { return new CKorvoDoc; }, [] { return new CMainFrame; }, RUNTIME_CLASS(CKorvoSplitterView));
    m_pDocTemplate->SetDocString(u"Korvo\n\nKorvo\n\n\nKorvo.Document\nKorvo Document");
    if (!m_pDocTemplate->OpenDocumentFile(FALSE)) return FALSE;
    CFrameWnd* pFrame = m_pDocTemplate->GetFrame();
    if (!pFrame) return FALSE;
    // Before ShowWindow, so the window first appears where it was left.
    if (auto* pMain = dynamic_cast<CMainFrame*>(pFrame)) pMain->RestorePlacement();
    pFrame->ShowWindow(SW_SHOWNORMAL);
    pFrame->UpdateWindow();
    if (auto* pMain = dynamic_cast<CMainFrame*>(pFrame); pMain && pMain->GetFrameWx()) {
        // What this start was given, then what later starts of the program hand over: each
        // once the loop runs, never inside a start-up step (a box at start runs the loop).
        HWND hwndMain = pFrame->m_hWnd;
        // Captures the window handle instead of a pointer: the frame is looked up now and again
        // when the deferred call runs, and a frame that has gone by then drops the request.
        auto deliver = [hwndMain](const std::string& uri, const std::string& startupId, bool bPresent) {
            auto* pMainNow = dynamic_cast<CMainFrame*>(CWnd::FromHandle(hwndMain));
            if (!pMainNow || !pMainNow->GetFrameWx()) return;
            pMainNow->GetFrameWx()->CallAfter([hwndMain, uri, startupId, bPresent] {
                auto* pLater = dynamic_cast<CMainFrame*>(CWnd::FromHandle(hwndMain));
                if (!pLater) return;
                if (bPresent) pLater->Present(startupId);
                if (!uri.empty()) pLater->PlayUri(uri);
            });
        };
        // Queued before the handler is set, so this start's URI comes ahead of later ones. It
        // needs no Present, as the window has just been shown.
        if (!m_strStartUri.empty()) deliver(m_strStartUri, std::string(), false);
        CAppInstance::Instance().SetHandler(
            [deliver](const std::string& uri, const std::string& startupId) { deliver(uri, startupId, true); });
    }
    return TRUE;
}

int CKorvoGuiApp::ExitInstance() {
    CAppInstance::Instance().Release();
    if (m_pDocTemplate)
        if (auto* pMain = dynamic_cast<CMainFrame*>(m_pDocTemplate->GetFrame())) {
            // Must precede CloseAll, after which there is no frame to read from.
            pMain->SavePlacement();
            pMain->SavePlayerPrefs();
        }
    if (m_pDocTemplate) m_pDocTemplate->CloseAll();
    m_pDocTemplate.reset();
    if (m_bComReady) CoUninitialize();
    m_bComReady = false;
    return 0;
}
