#pragma once
// CWnd: a window of ours bound to one wx window. Its HWND is a key into a thread-safe table of
// live windows, so a message posted to a window that is gone is refused instead of crashing.
// Each window class has one message table (BEGIN_MESSAGE_MAP) mapping messages and command ids
// to handlers; WindowProc walks the class chain to find one.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/WinDefs.h"

class wxMenu;
class wxPoint;
class wxWindow;
class wxTimer;
class CWnd;

/// One row of a message table: a message (and a command id for WM_COMMAND) and its handler.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nID;
    LRESULT (*pfn)(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                     \
public:                                           \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass = theClass;                                                   \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Handler: LRESULT OnX(WPARAM, LPARAM).
#define ON_MESSAGE(msg, memberFn) \
    {(msg), 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<ThisClass*>(w)->memberFn(wp, lp); }},
// Handler: void OnX() for a menu or button command id.
#define ON_COMMAND(id, memberFn)                                                 \
    {WM_COMMAND, static_cast<UINT>(id), [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(w)->memberFn();                                 \
         return 1;                                                               \
     }},
// Handler: void OnTimer(UINT_PTR nIDEvent).
#define ON_WM_TIMER()                                                    \
    {WM_TIMER, 0, [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT {            \
         static_cast<ThisClass*>(w)->OnTimer(static_cast<UINT_PTR>(wp)); \
         return 0;                                                       \
     }},
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, nullptr }                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    /// The window's handle; null before Attach and after the window is gone.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    wxWindow* GetWx() const { return m_pWx; }

    /// Binds a wx window and gives it a new handle. With autoDelete the object deletes itself
    /// once the wx window is destroyed (views, panes and frames do this, as the class library's).
    void Attach(wxWindow* pWx, bool autoDelete = false);
    /// Destroys the wx window (and with it every child); the handle goes at once.
    virtual BOOL DestroyWindow();

    /// The live window behind a handle, or null. User-interface thread only.
    static CWnd* FromHandle(HWND hWnd);
    /// Whether a handle names a live window (any thread).
    static bool IsWindow(HWND hWnd);
    /// The window of ours that holds a wx window (or the nearest ancestor that is one), or null.
    static CWnd* FromWx(wxWindow* pWx);

    /// Runs the message through the message tables; DefWindowProc when no entry matches.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// A menu or button command: the window's own table; frames route on.
    virtual BOOL OnCmdMsg(UINT nID);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    /// Starts (or restarts) timer nIDEvent; WM_TIMER with wParam = nIDEvent every elapse ms.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);
    bool IsTimerRunning(UINT_PTR nIDEvent) const;

    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void SetFocus();
    bool HasFocus() const;
    void GetClientRect(CRect* pRect) const;
    void MoveWindow(const CRect& rect, BOOL bRepaint = TRUE);
    void Invalidate();
    void UpdateWindow();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    /// Called when the wx window is destroyed, before the handle goes.
    virtual void OnWxDestroyed() {}

private:
    void Detach();
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT nID) const;

    wxWindow* m_pWx = nullptr;
    bool m_bAutoDelete = false;
    std::map<UINT_PTR, std::unique_ptr<wxTimer>> m_timers;
};

/// A context menu runs a loop of its own until it closes. A window destroyed meanwhile (a pane
/// replaced when playback starts or ends, the frame on a quit from the desktop) would pull the
/// menu's owner from under that loop, which then never ends. While a scope lives, destroying
/// the owner or a window holding it closes the menu and hides the window; the destroy itself
/// runs once the menu has returned and its caller has unwound.
class CContextMenuScope {
public:
    CContextMenuScope(wxWindow* pOwner, wxMenu* pMenu);
    ~CContextMenuScope();
    CContextMenuScope(const CContextMenuScope&) = delete;
    CContextMenuScope& operator=(const CContextMenuScope&) = delete;
    /// Whether the owner is going: a choice made must not run on it.
    bool OwnerGoing() const { return !m_deferred.empty(); }

private:
    friend class CWnd;
    wxWindow* m_pOwner;
    wxMenu* m_pMenu;
    std::vector<HWND> m_deferred;
};

/// Shows the menu at pt (pWx's client coordinates) and returns the chosen item's id, or
/// wxID_NONE; while it is open, no update handler elsewhere changes its items. Unlike the
/// toolkit's GetPopupMenuSelectionFromUser it leaves no unbound handler in pWx's table: an
/// unbound entry there makes a focus event handled later trip the toolkit's own assertion.
int PopupMenuChoice(wxWindow* pWx, wxMenu& menu, const wxPoint& pt);

/// The window of ours that has the keyboard focus, or null.
HWND GetFocus();
/// Gives the focus to the window behind the handle (nothing when it is gone).
void SetFocus(HWND hWnd);
bool IsWindow(HWND hWnd);

/// Calls fn on the user-interface thread whenever the video window behind hWnd (see
/// GetNativeWindowId) is uncovered: sinks draw a still picture once, and X leaves the uncovered
/// part black until someone asks them to draw it again.
void SetNativeWindowExposedHandler(HWND hWnd, std::function<void()> fn);

/// Installs the wx implementations of PostMessage, SendMessage, GetNativeWindowId and the
/// message box handler. Called once the wx application exists.
void InstallWindowLayer();
