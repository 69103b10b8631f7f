/*
 * Ties the application object to the toolkit's start and exit, and builds the single document with
 * its frame and view. OnInit sets up the window layer and the resources before InitInstance runs,
 * and OnExit takes the layer down after ExitInstance. The template owns its document but knows the
 * frame by handle, so GetFrame gives null once the frame has gone. The application's m_hMainWnd is
 * kept in step with that handle, and AfxGetMainWnd reads it.
 */
#include "platform/win/WinApp.h"

#include <wx/frame.h>

#include "platform/core/DebugLog.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"

void RouteToolkitAssertionsToDebugLog() {
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            DebugLog("toolkit assertion \"%s\" failed in %s() at %s:%d%s%s", cond.utf8_string().c_str(),
                     func.utf8_string().c_str(), file.utf8_string().c_str(), line, msg.empty() ? "" : ": ",
                     msg.utf8_string().c_str());
        });
}

bool CWxApp::OnInit() {
    InstallWindowLayer();
    AfxLoadResources(PathJoin(GetShippedFilesFolder(), u"res"));
    CWinApp* pApp = AfxGetApp();
    // Returning false makes the toolkit leave without entering its event loop.
    if (!pApp || !pApp->InitInstance()) return false;
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->GetWx()) SetTopWindow(pMain->GetWx());
    return true;
}

int CWxApp::OnExit() {
    CWinApp* pApp = AfxGetApp();
    const int code = pApp ? pApp->ExitInstance() : 0;
    // Cleared after ExitInstance, which may still post, send or show a message.
    SetPostMessageImpl(nullptr);
    SetSendMessageImpl(nullptr);
    SetNativeWindowIdImpl(nullptr);
    SetMessageBoxHandler(nullptr);
    wxApp::OnExit();
    return code;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, std::function<CDocument*()> createDocument,
                                       std::function<CFrameWnd*()> createFrame, const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_createDocument(std::move(createDocument)),
      m_createFrame(std::move(createFrame)),
      m_pViewClass(pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAll(); }

CFrameWnd* CSingleDocTemplate::GetFrame() const { return dynamic_cast<CFrameWnd*>(CWnd::FromHandle(m_hwndFrame)); }

CDocument* CSingleDocTemplate::OpenDocumentFile(BOOL bMakeVisible) {
    (void)m_nIDResource;
    CloseAll();
    m_pDocument.reset(m_createDocument());
    if (!m_pDocument) return nullptr;
    CFrameWnd* pFrame = m_createFrame();
    // The document has to exist by now, since the view joins it while the frame loads.
    CCreateContext context{m_pViewClass, m_pDocument.get()};
    if (!pFrame || !pFrame->LoadFrameFromResource(m_nIDResource, &context)) {
        // a frame whose window failed deleted itself
        m_pDocument.reset();
        return nullptr;
    }
    m_hwndFrame = pFrame->m_hWnd;
    // Set before OnNewDocument, so code called from there already finds the main window.
    if (CWinApp* pApp = AfxGetApp()) pApp->m_hMainWnd = m_hwndFrame;
    if (!m_pDocument->OnNewDocument()) {
        CloseAll();
        return nullptr;
    }
    pFrame->InitialUpdateFrame(m_pDocument.get(), bMakeVisible);
    return m_pDocument.get();
}

void CSingleDocTemplate::CloseAll() {
    if (CFrameWnd* pFrame = GetFrame()) pFrame->DestroyWindow();
    // Another window may have become the main one meanwhile; its handle is left alone.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_hMainWnd == m_hwndFrame) pApp->m_hMainWnd = nullptr;
    m_hwndFrame = nullptr;
    m_pDocument.reset();
}

CWnd* AfxGetMainWnd() {
    CWinApp* pApp = AfxGetApp();
    return pApp ? CWnd::FromHandle(pApp->m_hMainWnd) : nullptr;
}
