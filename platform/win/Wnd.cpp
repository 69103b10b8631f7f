#include "platform/win/Wnd.h"

#include "platform/win/KeyRepeat.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {
// The table of live windows. Handles are never reused within a run, so a stale handle
// can never reach a newer window.
std::mutex g_tableMutex;  // guards the three below
std::unordered_map<HWND, CWnd*> g_byHandle;
std::unordered_map<wxWindow*, HWND> g_byWx;
std::uintptr_t g_nextHandle = 0x10000;

// Holds the handle instead of a CWnd pointer, so a tick that comes after the window has gone does
// nothing.
class CWndTimer : public wxTimer {
public:
    CWndTimer(HWND hWnd, UINT_PTR nID) : m_hWnd(hWnd), m_nID(nID) {}
    void Notify() override {
        if (CWnd* pWnd = CWnd::FromHandle(m_hWnd)) pWnd->WindowProc(WM_TIMER, m_nID, 0);
    }

private:
    HWND m_hWnd;
    UINT_PTR m_nID;
};
}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    wxWindow* pWx = m_pWx;
    // Detaching comes first: the destroy event raised by Destroy then finds no object behind the
    // handle and cannot delete this one a second time. OnWxDestroyed is not called on this path.
    Detach();
    if (pWx) pWx->Destroy();
}

void CWnd::Attach(wxWindow* pWx, bool autoDelete) {
    if (m_pWx) Detach();
    m_pWx = pWx;
    m_bAutoDelete = autoDelete;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        m_hWnd = reinterpret_cast<HWND>(g_nextHandle++);
        g_byHandle[m_hWnd] = this;
        g_byWx[pWx] = m_hWnd;
    }
    // The handler captures the handle, not this, because the object may be deleted before the wx
    // window goes.
    HWND hWnd = m_hWnd;
    pWx->Bind(wxEVT_DESTROY, [hWnd](wxWindowDestroyEvent& event) {
        event.Skip();
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        // Destroy events of child windows travel up to their parents, so an event for another
        // window must not tear this one down.
        if (!pWnd || pWnd->m_pWx != event.GetWindow()) return;
        pWnd->OnWxDestroyed();
        const bool autoDel = pWnd->m_bAutoDelete;
        pWnd->Detach();
        if (autoDel) delete pWnd;
    });
}

void CWnd::Detach() {
    if (!m_pWx) return;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        g_byHandle.erase(m_hWnd);
        g_byWx.erase(m_pWx);
    }
    // A timer may be the one whose tick got us here: stop now, delete later.
    for (auto& entry : m_timers) {
        entry.second->Stop();
        wxTimer* pTimer = entry.second.release();
        if (wxTheApp)
            wxTheApp->CallAfter([pTimer] { delete pTimer; });
        else
            delete pTimer;
    }
    m_timers.clear();
    m_pWx = nullptr;
    m_hWnd = nullptr;
}

namespace {
std::vector<CContextMenuScope*> g_openMenus;  // user-interface thread only

// The window whose menu PopupMenuChoice shows, and the choice made in it.
struct PopupChoice {
    wxWindow* pOwner = nullptr;
    int nChoice = wxID_NONE;
};
PopupChoice g_popup;                // user-interface thread only
std::set<wxWindow*> g_popupOwners;  // windows whose handlers are bound, for good

// Bound once per window and never unbound: the handlers act only while that window's menu is
// open. (The toolkit prunes an unbound entry the next time it walks the table; when that walk
// is nested in another one over the same table, as in a focus event that selects a row, the
// outer walk finds nothing left to prune and asserts.)
void BindPopupOwner(wxWindow* pWx) {
    if (!g_popupOwners.insert(pWx).second) return;
    pWx->Bind(wxEVT_MENU, [pWx](wxCommandEvent& event) {
        if (g_popup.pOwner != pWx) return event.Skip();
        g_popup.nChoice = event.GetId();
    });
    // the menu's rows were set up before it opened: other update handlers stay out
    pWx->Bind(wxEVT_UPDATE_UI, [pWx](wxUpdateUIEvent& event) {
        if (g_popup.pOwner != pWx) event.Skip();
    });
    pWx->Bind(wxEVT_DESTROY, [pWx](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetWindow() == pWx) g_popupOwners.erase(pWx);
    });
}
}  // namespace

int PopupMenuChoice(wxWindow* pWx, wxMenu& menu, const wxPoint& pt) {
    if (!pWx) return wxID_NONE;
    BindPopupOwner(pWx);
    const PopupChoice outer = g_popup;
    g_popup = PopupChoice{pWx, wxID_NONE};
    pWx->PopupMenu(&menu, pt);
    const int choice = g_popup.nChoice;
    g_popup = outer;
    return choice;
}

CContextMenuScope::CContextMenuScope(wxWindow* pOwner, wxMenu* pMenu) : m_pOwner(pOwner), m_pMenu(pMenu) {
    g_openMenus.push_back(this);
}

CContextMenuScope::~CContextMenuScope() {
    g_openMenus.erase(std::find(g_openMenus.begin(), g_openMenus.end(), this));
    // Each destroy is queued rather than run here, so the code that opened the menu can finish
    // with its window first. The handle is looked up again because the window may be gone by then.
    for (HWND hWnd : m_deferred)
        wxTheApp->CallAfter([hWnd] {
            if (CWnd* pWnd = CWnd::FromHandle(hWnd)) pWnd->DestroyWindow();
        });
}

// TRUE does not always mean the window is gone: when an open context menu depends on it, it is
// only hidden and its handle stays valid until the queued destroy runs.
BOOL CWnd::DestroyWindow() {
    wxWindow* pWx = m_pWx;
    if (!pWx) return FALSE;
    for (CContextMenuScope* pOpen : g_openMenus) {
        bool holdsOwner = false;
        // Climbs from the menu's owner towards the top. With the menu on a pane inside a frame,
        // destroying the frame matches at the pane's ancestor, while destroying a sibling pane
        // never matches.
        for (wxWindow* p = pOpen->m_pOwner; p && !holdsOwner; p = p->GetParent()) holdsOwner = p == pWx;
        if (!holdsOwner) continue;
        // Repeated calls while the menu is open record the handle once.
        if (std::find(pOpen->m_deferred.begin(), pOpen->m_deferred.end(), m_hWnd) == pOpen->m_deferred.end())
            pOpen->m_deferred.push_back(m_hWnd);
        pWx->Hide();
        gtk_menu_popdown(GTK_MENU(pOpen->m_pMenu->m_menu));
        return TRUE;
    }
    // OnWxDestroyed runs while the handle still works. Detach then takes the object out of the
    // table, so the event from Destroy is ignored and the object is deleted just once, here.
    OnWxDestroyed();
    const bool autoDel = m_bAutoDelete;
    Detach();
    pWx->Destroy();
    if (autoDel) delete this;
    return TRUE;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto it = g_byHandle.find(hWnd);
    return it == g_byHandle.end() ? nullptr : it->second;
}

bool CWnd::IsWindow(HWND hWnd) { return FromHandle(hWnd) != nullptr; }

CWnd* CWnd::FromWx(wxWindow* pWx) {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    for (; pWx; pWx = pWx->GetParent()) {
        auto it = g_byWx.find(pWx);
        // An unbound wx window, such as a plain child control, passes the search on to its parent.
        if (it == g_byWx.end()) continue;
        // Reads the map directly: FromHandle would lock the same non-recursive mutex again and
        // hang.
        auto wnd = g_byHandle.find(it->second);
        return wnd == g_byHandle.end() ? nullptr : wnd->second;
    }
    return nullptr;
}

// The root of each chain: its null base pointer is what ends the walk in FindEntry.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CWnd::FindEntry(UINT message, UINT nID) const {
    // Derived tables come first, so an entry there hides one for the same message and id in a base
    // class. A row with a null handler ends each table.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn; ++e)
            if (e->nMessage == message && e->nID == nID) return e;
    }
    return nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only commands carry an id: wParam 0x00010064 is looked up as id 0x64. Other messages search
    // with id 0, which is what ON_MESSAGE and ON_WM_TIMER store.
    const UINT nID = message == WM_COMMAND ? LOWORD(wParam) : 0;
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(message, nID)) return e->pfn(this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

BOOL CWnd::OnCmdMsg(UINT nID) {
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, nID)) {
        e->pfn(this, nID, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    if (!m_pWx) return 0;
    auto& pTimer = m_timers[nIDEvent];
    // A timer stopped by KillTimer stays in the map and is reused; starting one that is running
    // restarts it with the new interval.
    if (!pTimer) pTimer = std::make_unique<CWndTimer>(m_hWnd, nIDEvent);
    pTimer->Start(static_cast<int>(nElapse));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    auto it = m_timers.find(nIDEvent);
    // FALSE both for an id that was never set and for a timer already stopped.
    if (it == m_timers.end() || !it->second->IsRunning()) return FALSE;
    it->second->Stop();  // kept: we may be inside its own tick
    return TRUE;
}

bool CWnd::IsTimerRunning(UINT_PTR nIDEvent) const {
    auto it = m_timers.find(nIDEvent);
    return it != m_timers.end() && it->second->IsRunning();
}

void CWnd::SetWindowText(const CString& text) {
    if (m_pWx) m_pWx->SetLabel(wxString::FromUTF8(text.ToUtf8()));
}

CString CWnd::GetWindowText() const { return m_pWx ? CString::FromUtf8(m_pWx->GetLabel().utf8_string()) : CString(); }

void CWnd::EnableWindow(BOOL bEnable) {
    if (m_pWx) m_pWx->Enable(bEnable != FALSE);
}

BOOL CWnd::IsWindowEnabled() const { return m_pWx && m_pWx->IsEnabled(); }

void CWnd::ShowWindow(int nCmdShow) {
    if (m_pWx) m_pWx->Show(nCmdShow != SW_HIDE);
}

BOOL CWnd::IsWindowVisible() const { return m_pWx && m_pWx->IsShownOnScreen(); }

void CWnd::SetFocus() {
    if (m_pWx) m_pWx->SetFocus();
}

bool CWnd::HasFocus() const { return m_pWx && wxWindow::FindFocus() == m_pWx; }

void CWnd::GetClientRect(CRect* pRect) const {
    *pRect = CRect{};
    if (!m_pWx) return;
    const wxSize size = m_pWx->GetClientSize();
    // Left and top stay 0, so right and bottom equal the client width and height.
    pRect->right = size.x;
    pRect->bottom = size.y;
}

void CWnd::MoveWindow(const CRect& rect, BOOL bRepaint) {
    if (!m_pWx) return;
    m_pWx->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
    if (bRepaint) m_pWx->Refresh();
}

void CWnd::Invalidate() {
    if (m_pWx) m_pWx->Refresh();
}

void CWnd::UpdateWindow() {
    if (m_pWx) m_pWx->Update();
}

HWND GetFocus() {
    CWnd* pWnd = CWnd::FromWx(wxWindow::FindFocus());
    return pWnd ? pWnd->m_hWnd : nullptr;
}

void SetFocus(HWND hWnd) {
    if (CWnd* pWnd = CWnd::FromHandle(hWnd)) pWnd->SetFocus();
}

bool IsWindow(HWND hWnd) { return CWnd::IsWindow(hWnd); }

namespace {
// TRUE means only that the message was queued; the handler's result is dropped.
BOOL WxPostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!CWnd::IsWindow(hWnd) || !wxTheApp) return FALSE;
    // The window may be gone by the time the loop gets here: look it up again.
    wxTheApp->CallAfter([=] {
        if (CWnd* pWnd = CWnd::FromHandle(hWnd)) pWnd->WindowProc(message, wParam, lParam);
    });
    return TRUE;
}

LRESULT WxSendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Queuing here would make this thread wait for work that only it can run, so the handler is
    // called directly.
    if (wxIsMainThread()) {
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        return pWnd ? pWnd->WindowProc(message, wParam, lParam) : 0;
    }
    // From another thread: the handler still runs on the user-interface thread; wait for it,
    // but give up when the window goes away meanwhile.
    if (!CWnd::IsWindow(hWnd) || !wxTheApp) return 0;
    // Shared with the queued call, because the sender may give up and return before that call sets
    // the result.
    auto result = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> done = result->get_future();
    wxTheApp->CallAfter([=] {
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        result->set_value(pWnd ? pWnd->WindowProc(message, wParam, lParam) : 0);
    });
    // The wait ends as soon as the result is ready; the 100 ms only sets how often the window is
    // checked. A 250 ms handler outlasts two waits and ends the third.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (!CWnd::IsWindow(hWnd)) return 0;
    return done.get();
}
}  // namespace

std::uintptr_t WxNativeWindowId(HWND hWnd);  // NativeWindow.cpp
void InstallWxMessageBoxHandler();           // MessageBoxWx.cpp
void InstallUiWait();                        // UiWait.cpp

void InstallWindowLayer() {
    // PostMessage and SendMessage reach the functions above through these hooks, so they must be
    // in place before any window posts or sends.
    SetPostMessageImpl(&WxPostMessage);
    SetSendMessageImpl(&WxSendMessage);
    SetNativeWindowIdImpl(&WxNativeWindowId);
    InstallWxMessageBoxHandler();
    InstallKeyRepeatTracker();
    InstallUiWait();
}
