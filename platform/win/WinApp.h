#pragma once
// Binding of the application object (CWinApp) to wxApp, and the single-document template that
// creates the document, the main frame and its view.

#include <functional>
#include <memory>

#include <wx/app.h>

#include "platform/win/FrameWnd.h"

/// The wx application: installs the window layer, loads the XRC templates beside the program
/// and runs the CWinApp's InitInstance / ExitInstance.
class CWxApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};

/// The program's own: a toolkit assertion goes to the debug log (KORVO_DEBUG=1) and the
/// program goes on; its box, whose Stop ends the process, never reaches a user. The GUI tests
/// keep the application's handler, which fails the test.
void RouteToolkitAssertionsToDebugLog();

/// Creates the one document with its frame and view.
class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT nIDResource, std::function<CDocument*()> createDocument,
                       std::function<CFrameWnd*()> createFrame, const CRuntimeClass* pViewClass);
    ~CSingleDocTemplate();

    /// The document string: fields separated by "\n".
    void SetDocString(const CString& docString) { m_strDocStrings = docString; }
    const CString& GetDocString() const { return m_strDocStrings; }

    /// New document: document, then the frame with its view, then OnNewDocument, then the
    /// initial update of the views. Null when any step fails (nothing is left behind).
    CDocument* OpenDocumentFile(BOOL bMakeVisible = TRUE);
    CDocument* GetDocument() const { return m_pDocument.get(); }
    /// The main frame while it exists.
    CFrameWnd* GetFrame() const;
    /// Closes the frame (if any) and deletes the document.
    void CloseAll();

private:
    UINT m_nIDResource;
    CString m_strDocStrings;
    std::function<CDocument*()> m_createDocument;
    std::function<CFrameWnd*()> m_createFrame;
    const CRuntimeClass* m_pViewClass;
    std::unique_ptr<CDocument> m_pDocument;
    HWND m_hwndFrame = nullptr;
};

/// The application's main window (the frame the template made), or null.
CWnd* AfxGetMainWnd();
