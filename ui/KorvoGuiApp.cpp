/*
 * Starts COM, then builds document, frame and views through one document template, and takes them
 * down in the opposite order on exit. InitInstance returns FALSE at the first step that fails.
 */
#include "ui/KorvoGuiApp.h"

#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "platform/dshow/ComBase.h"
#include "ui/KorvoSplitterView.h"
#include "ui/MainFrame.h"

CKorvoGuiApp::CKorvoGuiApp() = default;
CKorvoGuiApp::~CKorvoGuiApp() = default;

BOOL CKorvoGuiApp::InitInstance() {
    if (FAILED(CoInitialize(nullptr))) {
        AfxMessageBox(u"ERROR CKorvoApp::InitInstance Couldn't initialize COM");
        return FALSE;
    }
    m_bComReady = true;
    m_pDocTemplate = std::make_unique<CSingleDocTemplate>(
        128, [] { return new CKorvoDoc; }, [] { return new CMainFrame; }, RUNTIME_CLASS(CKorvoSplitterView));
    m_pDocTemplate->SetDocString(u"Korvo\n\nKorvo\n\n\nKorvo.Document\nKorvo Document");
    if (!m_pDocTemplate->OpenDocumentFile(FALSE)) return FALSE;
    CFrameWnd* pFrame = m_pDocTemplate->GetFrame();
    if (!pFrame) return FALSE;
    // Placed before it is shown, so the window does not appear elsewhere and then jump.
    if (auto* pMain = dynamic_cast<CMainFrame*>(pFrame)) pMain->RestorePlacement();
    pFrame->ShowWindow(SW_SHOWNORMAL);
    pFrame->UpdateWindow();
    return TRUE;
}

int CKorvoGuiApp::ExitInstance() {
    // The placement is read from the frame, so it must be saved before CloseAll.
    if (m_pDocTemplate)
        if (auto* pMain = dynamic_cast<CMainFrame*>(m_pDocTemplate->GetFrame())) pMain->SavePlacement();
    if (m_pDocTemplate) m_pDocTemplate->CloseAll();
    m_pDocTemplate.reset();
    if (m_bComReady) CoUninitialize();
    m_bComReady = false;
    return 0;
}
