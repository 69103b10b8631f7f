#pragma once
// The application object of the windowed program: CKorvoApp with the start-up sequence that
// creates the document, the main window and its panes.

#include <memory>
#include <string>

#include "app/KorvoApp.h"
#include "platform/win/WinApp.h"

class CKorvoGuiApp : public CKorvoApp {
public:
    CKorvoGuiApp();
    ~CKorvoGuiApp() override;
    /// Template, new document with frame and views, show the window, clipboard format.
    BOOL InitInstance() override;
    int ExitInstance() override;
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    /// What the command line gave to play (a URI), empty for none.
    std::string m_strStartUri;

private:
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    bool m_bComReady = false;
};
