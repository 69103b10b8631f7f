#pragma once
// Views bound to windows: a CWnd that is also a document's CView, created by run-time class
// (the splitter and the document template create views by class, as the class library does).

#include "platform/core/Document.h"
#include "platform/win/Wnd.h"

class CWndView;
class CFrameWnd;

/// A class that can be created by name at run time.
struct CRuntimeClass {
    const char* m_lpszClassName;
    CWndView* (*m_pfnCreateObject)();
    CWndView* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(theClass)                        \
public:                                                    \
    static const CRuntimeClass class##theClass;            \
    const CRuntimeClass* GetRuntimeClass() const override; \
    static CWndView* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass)                                                             \
    const CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject};         \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return &theClass::class##theClass; } \
    CWndView* theClass::CreateObject() { return new theClass; }

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

/// What a frame or splitter passes to the views it creates.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
};

class CWndView : public CWnd, public CView {
public:
    /// Creates the view's window under a parent and joins the context's document.
    /// The object deletes itself when its window is destroyed.
    BOOL Create(wxWindow* pParent, CCreateContext* pContext);
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    bool IsKindOf(const CRuntimeClass* pClass) const { return pClass && GetRuntimeClass() == pClass; }
    /// The frame window that holds the view, or null.
    CFrameWnd* GetParentFrame() const;

protected:
    /// Makes the view's wx window (a plain panel unless overridden).
    virtual wxWindow* CreateWx(wxWindow* pParent);
    /// After the window exists: -1 fails the creation.
    virtual int OnCreate(CCreateContext* pContext);
};
