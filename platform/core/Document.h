#pragma once
// A small document/view of our own: the document keeps its views and sends them hints.
// Window binding lives in platform/win; this part needs no display.

#include <vector>

#include "platform/core/Types.h"

class CDocument;

class CView : public CObject {
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    /// Called by UpdateAllViews for every view but the sender.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
        (void)pSender;
        (void)lHint;
        (void)pHint;
    }
    /// Called once the view joined its document.
    virtual void OnInitialUpdate() {}

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CObject {
public:
    ~CDocument() override;
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    virtual BOOL OnNewDocument() { return TRUE; }
    virtual void OnCloseDocument() {}
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    void SetTitle(const CString& title) { m_strTitle = title; }
    const CString& GetTitle() const { return m_strTitle; }

    /// Something was changed since the last save (the document sets and clears it).
    BOOL m_bModified = FALSE;

protected:
    CString m_strTitle;

private:
    std::vector<CView*> m_views;
};

/// The application object's base: InitInstance and the main window handle.
class CWinApp : public CObject {
public:
    CWinApp();
    ~CWinApp() override;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    HWND m_hMainWnd = nullptr;
};

/// The one application object, or null.
CWinApp* AfxGetApp();
