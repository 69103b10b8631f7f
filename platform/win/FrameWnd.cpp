#include "platform/win/FrameWnd.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/timer.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <map>

#include "platform/win/Dialog.h"

// ---- command ids ----
// wx ids stop at 0x7FFF; the class library's commands go up to 0xFFFF. Larger ones get a wx id
// of their own from this table.
namespace {
std::map<UINT, int>& WxIds() {
    static std::map<UINT, int> ids;
    return ids;
}
std::map<int, UINT>& CommandIds() {
    static std::map<int, UINT> ids;
    return ids;
}
}  // namespace

// Ids below 0x6000 pass unchanged; the rest are numbered from 0x6000 in order of first use. The
// first large command gets 0x6000, the next 0x6001, and asking again returns the same id. Up to
// 0x7FFF that leaves room for 8192 of them.
int WxIdFromCommand(UINT nID) {
    if (nID < 0x6000) return static_cast<int>(nID);
    auto it = WxIds().find(nID);
    if (it != WxIds().end()) return it->second;
    // The size is read before the inserts below, so the numbers run on without gaps.
    const int wxId = 0x6000 + static_cast<int>(WxIds().size());
    WxIds()[nID] = wxId;
    CommandIds()[wxId] = nID;
    return wxId;
}

UINT CommandFromWxId(int wxId) {
    // An id missing from the table was never translated, so it is already the command.
    auto it = CommandIds().find(wxId);
    return it != CommandIds().end() ? it->second : static_cast<UINT>(wxId);
}

// ---- CControlBar --------------------------------------------------------------------------

CSize CControlBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    (void)nLength;
    // Docked, a bar spans the frame's client width at its default height; with other modes it
    // keeps its default size.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        const CRect rect = GetDockingFrameRect();
        return {rect.Width(), m_sizeDefault.cy};
    }
    return m_sizeDefault;
}

CRect CControlBar::GetDockingFrameRect() const {
    CRect rect;
    if (m_pDockSite && !m_bFloating) m_pDockSite->GetClientRect(&rect);
    return rect;
}

void CControlBar::BindChildCommands() {
    // The lambdas capture the handle, not this: an event that comes when no object answers to the
    // handle finds null and is passed over.
    HWND hWnd = m_hWnd;
    GetWx()->Bind(wxEVT_BUTTON, [hWnd](wxCommandEvent& event) {
        CWnd* pWnd = CWnd::FromHandle(hWnd);
        // An unhandled button event is skipped so that it can travel on to the parent window.
        if (!pWnd || !pWnd->OnCmdMsg(static_cast<UINT>(event.GetId()))) event.Skip();
    });
    GetWx()->Bind(wxEVT_UPDATE_UI, [hWnd](wxUpdateUIEvent& event) {
        auto* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd));
        bool bEnable = true;
        // The bar's own window is left out, so an update can disable a control but not the whole
        // bar.
        if (pBar && event.GetEventObject() != pBar->GetWx() &&
            pBar->OnUpdateControl(static_cast<UINT>(event.GetId()), bEnable))
            event.Enable(bEnable);
    });
    // A double click on the bar's own background floats it or docks it again.
    GetWx()->Bind(wxEVT_LEFT_DCLICK, [hWnd](wxMouseEvent& event) {
        auto* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd));
        if (pBar && pBar->m_pDockSite) pBar->Float(!pBar->IsFloating());
        event.Skip();
    });
}

// Moves the bar's window between the main frame and a small frame of its own. Floating an already
// floating bar with a position just moves that frame; a request for the current state does
// nothing. Either change ends in RecalcLayout, because the view gains or loses the bar's space.
void CControlBar::Float(bool bFloat, const CPoint* pAt) {
    if (bFloat && m_bFloating && pAt && m_pFloatFrame) {
        m_pFloatFrame->Move(pAt->x, pAt->y);
        return;
    }
    if (bFloat == m_bFloating || !GetWx() || !m_pDockSite) return;
    wxWindow* pBar = GetWx();
    if (bFloat) {
        wxFrame* pOwner = m_pDockSite->GetFrameWx();
        // Without a position the bar opens 30 pixels below where it stands: from (100, 50) it goes
        // to (100, 80).
        const wxPoint at = pAt ? wxPoint(pAt->x, pAt->y) : pBar->GetScreenPosition() + wxPoint(0, 30);
        m_pFloatFrame =
            new wxFrame(pOwner, wxID_ANY, pOwner->GetTitle(), at, wxDefaultSize,
                        wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
        // Set before any layout is asked for: GetDockingFrameRect and RecalcLayout both go by this
        // flag.
        m_bFloating = true;
        pBar->Reparent(m_pFloatFrame);
        HWND hWnd = m_hWnd;
        m_pFloatFrame->Bind(wxEVT_SIZE, [hWnd](wxSizeEvent&) {
            if (auto* p = dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd))) p->FitFloating();
        });
        m_pFloatFrame->Bind(wxEVT_CLOSE_WINDOW, [hWnd](wxCloseEvent& event) {
            auto* p = dynamic_cast<CControlBar*>(CWnd::FromHandle(hWnd));
            // Closing the small frame docks the bar again. A close that can't be vetoed takes the
            // toolkit's default course.
            if (p && event.CanVeto()) {
                event.Veto();
                p->Float(false);
            } else {
                event.Skip();
            }
        });
        const CSize size = CalcDynamicLayout(0, LM_MRUWIDTH);
        m_pFloatFrame->SetClientSize(size.cx, size.cy);
        m_pFloatFrame->Show();
        // a window manager may place a new window by its own rules: ask again once it is shown
        gtk_window_move(GTK_WINDOW(m_pFloatFrame->GetHandle()), at.x, at.y);
    } else {
        m_bFloating = false;
        // The bar has to leave the small frame first, since destroying a window destroys its
        // children too. Destroy puts off the deletion, which matters because this branch also runs
        // inside that frame's own close handler.
        pBar->Reparent(m_pDockSite->GetFrameWx());
        m_pFloatFrame->Destroy();
        m_pFloatFrame = nullptr;
    }
    m_pDockSite->RecalcLayout();
}

// Fits the bar to the floating window's width, and the window to the height the bar then needs. If
// the client area is 26 pixels high and the bar asks for 52, the window grows to 52; the size
// event this causes finds the heights equal and goes no further. The window is never made lower
// here.
void CControlBar::FitFloating() {
    if (!m_pFloatFrame || !GetWx()) return;
    const wxSize client = m_pFloatFrame->GetClientSize();
    const CSize size = CalcDynamicLayout(client.x, LM_HORZ);
    GetWx()->SetSize(0, 0, client.x, size.cy);
    // a narrower bar takes a second row: the window grows so that it shows
    if (size.cy > client.y) m_pFloatFrame->SetClientSize(client.x, size.cy);
}

// ---- CDialogBar ---------------------------------------------------------------------------

BOOL CDialogBar::Create(CFrameWnd* pParent, const char* lpszTemplateName, DWORD dwStyle, UINT nID) {
    (void)dwStyle;
    if (!pParent || !pParent->GetFrameWx()) return FALSE;
    wxPanel* pPanel = wxXmlResource::Get()->LoadPanel(pParent->GetFrameWx(), lpszTemplateName);
    if (!pPanel) return FALSE;
    pPanel->SetId(static_cast<int>(nID));
    ApplyTemplateIds(pPanel);
    Attach(pPanel);
    m_pDockSite = pParent;
    // The size from the template becomes the default size, so it is read before a layout stretches
    // the panel. The bar joins the layout only when DockControlBar is called.
    const wxSize size = pPanel->GetSize();
    m_sizeDefault = {size.x, size.y};
    BindChildCommands();
    CreateGripper();
    return OnInitDialog();
}

wxWindow* CDialogBar::GetDlgItemWx(int nID) const { return GetWx() ? GetWx()->FindWindow(nID) : nullptr; }

// ---- CStatusBar ---------------------------------------------------------------------------

BOOL CStatusBar::Create(CFrameWnd* pParent, UINT nID) {
    if (!pParent || !pParent->GetFrameWx()) return FALSE;
    auto* pBar = new wxStatusBar(pParent->GetFrameWx(), WxIdFromCommand(nID));
    pParent->GetFrameWx()->SetStatusBar(pBar);
    Attach(pBar);
    // The frame needs this pointer for ID_VIEW_STATUS_BAR. The wx frame places its status bar
    // itself and keeps it out of the client area, so RecalcLayout needn't deal with it.
    pParent->m_pStatusBar = this;
    return TRUE;
}

namespace {
// Null marks a pane that is no lock indicator; SetIndicators makes it stretch and UpdateIndicators
// leaves its text alone.
const char* IndicatorText(UINT nID) {
    switch (nID) {
        case ID_INDICATOR_CAPS: return "CAP";
        case ID_INDICATOR_NUM: return "NUM";
        case ID_INDICATOR_SCRL: return "SCRL";
        default: return nullptr;
    }
}

bool LockIsOn(UINT nID) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (!keymap) return false;
    switch (nID) {
        case ID_INDICATOR_CAPS: return gdk_keymap_get_caps_lock_state(keymap);
        case ID_INDICATOR_NUM: return gdk_keymap_get_num_lock_state(keymap);
        case ID_INDICATOR_SCRL: return gdk_keymap_get_scroll_lock_state(keymap);
        default: return false;
    }
}
}  // namespace

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    auto* pBar = static_cast<wxStatusBar*>(GetWx());
    if (!pBar || nIDCount <= 0) return FALSE;
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    std::vector<int> widths, styles;
    for (UINT id : m_ids) {
        const char* text = IndicatorText(id);
        widths.push_back(text ? pBar->GetTextExtent(text).x + 20 : -1);  // room for the text and the borders
        // An indicator is a sunken box, there with its lock off too; the message pane has no border.
        styles.push_back(text ? wxSB_SUNKEN : wxSB_FLAT);
    }
    pBar->SetFieldsCount(nIDCount, widths.data());
    pBar->SetStatusStyles(nIDCount, styles.data());
    UpdateIndicators();
    // the locks change anywhere on the desktop, not only through keys sent to us
    auto* pTimer = new wxTimer(pBar);
    HWND hWnd = m_hWnd;
    pBar->Bind(wxEVT_TIMER, [hWnd](wxTimerEvent&) {
        if (auto* p = dynamic_cast<CStatusBar*>(CWnd::FromHandle(hWnd))) p->UpdateIndicators();
    });
    pTimer->Start(250);
    pBar->Bind(wxEVT_DESTROY, [pTimer, pBar](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetWindow() == pBar) delete pTimer;
    });
    return TRUE;
}

void CStatusBar::UpdateIndicators() {
    auto* pBar = static_cast<wxStatusBar*>(GetWx());
    if (!pBar) return;
    for (int i = 0; i < static_cast<int>(m_ids.size()) && i < pBar->GetFieldsCount(); ++i)
        if (const char* text = IndicatorText(m_ids[i])) {
            const wxString want = LockIsOn(m_ids[i]) ? wxString(text) : wxString();
            // This runs four times a second, so the text is set only when it differs, which spares
            // needless repainting.
            if (pBar->GetStatusText(i) != want) pBar->SetStatusText(want, i);
        }
}

void CStatusBar::SetPaneText(int nIndex, const CString& text) {
    if (auto* pBar = static_cast<wxStatusBar*>(GetWx()))
        if (nIndex >= 0 && nIndex < pBar->GetFieldsCount())
            pBar->SetStatusText(wxString::FromUTF8(text.ToUtf8()), nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const {
    auto* pBar = static_cast<wxStatusBar*>(GetWx());
    if (!pBar || nIndex < 0 || nIndex >= pBar->GetFieldsCount()) return {};
    return CString::FromUtf8(pBar->GetStatusText(nIndex).utf8_string());
}

// ---- CFrameWnd ----------------------------------------------------------------------------

namespace {
// The toolkit holds a new window back until the window manager has said how wide its frame is;
// meanwhile the window stays at a placeholder size of two pixels by one, and showing it lays it
// out in that size until the window manager's answer arrives. A menu bar laid out in two pixels
// complains ("gtk_distribute_natural_allocation"), so it stays out of the layout until the
// window manager's real size arrives. (The frame's client size counts it all along.)
void HoldMenuBarUntilSized(wxFrame* pFrame, wxMenuBar* pMenuBar) {
    GtkWidget* window = pFrame->GetHandle();
    GtkWidget* bar = pMenuBar->GetHandle();
    // A window already on screen has its real size, so there is nothing to wait for.
    if (!window || !bar || gtk_widget_get_mapped(window)) return;
    gtk_widget_hide(bar);
    // The window manager's real size arrives as a configure event, before the layout in that
    // size: shown there, the menu bar is laid out with the rest, and the window painted once.
    g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEventConfigure* e, gpointer data) {
                         // Still the placeholder size: stay connected and wait. An event of 800 by
                         // 600 goes on to show the bar. Returning FALSE lets the toolkit's own
                         // handling continue in both cases.
                         if (e->width <= 2 || e->height <= 2) return FALSE;
                         // The menu bar serves as the handler's user data, so matching on it
                         // removes just this handler. The reference taken when connecting keeps
                         // the bar alive until here and is given up last.
                         g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
                         gtk_widget_show(static_cast<GtkWidget*>(data));
                         g_object_unref(data);
                         return FALSE;
                     }),
                     g_object_ref(bar));
}

// A position given before the first show reaches the window manager only with the toolkit's
// first size request after it; showing waits for the window manager's frame extents, and any
// relayout meanwhile sends the size hints again without the position. The window manager then
// places the window itself, and moving it afterwards paints it twice. So the frame's position
// is given again just before the toolkit's show handler runs, which sends it with the hints.
void KeepPositionUntilShown(wxFrame* pFrame) {
    struct Watch {
        GtkWidget* window;
        wxFrame* pFrame;
    };
    auto* pWatch = new Watch{pFrame->GetHandle(), pFrame};
    if (!pWatch->window || gtk_widget_get_mapped(pWatch->window)) {
        delete pWatch;
        return;
    }
    // The toolkit sets the pointer to null when the window is destroyed, which is how the hook
    // learns that its target is gone.
    g_object_add_weak_pointer(G_OBJECT(pWatch->window), reinterpret_cast<gpointer*>(&pWatch->window));
    // an emission hook runs before the class handler, which sends the first size request
    g_signal_add_emission_hook(
        g_signal_lookup("show", GTK_TYPE_WIDGET), 0,
        +[](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
            auto* p = static_cast<Watch*>(data);
            if (!p->window) return FALSE;  // destroyed before it was shown
            // A hook sees the signal for all widgets, not for one instance. TRUE keeps it
            // installed while others are shown; FALSE removes it, and the destroy function below
            // then frees the record.
            if (g_value_get_object(&params[0]) != p->window) return TRUE;
            const wxPoint at = p->pFrame->GetPosition();
            gtk_window_move(GTK_WINDOW(p->window), at.x, at.y);
            return FALSE;
        },
        pWatch,
        +[](gpointer data) {
            auto* p = static_cast<Watch*>(data);
            // While the window lives, the weak pointer must be withdrawn before the record is
            // deleted, or the toolkit would later write null into freed memory.
            if (p->window) g_object_remove_weak_pointer(G_OBJECT(p->window), reinterpret_cast<gpointer*>(&p->window));
            delete p;
        });
}
}  // namespace

wxFrame* CFrameWnd::GetFrameWx() const { return static_cast<wxFrame*>(GetWx()); }

void CFrameWnd::Present(const std::string& startupId) {
    wxFrame* pWx = GetFrameWx();
    if (!pWx) return;
    if (pWx->IsIconized()) pWx->Iconize(false);
    GtkWindow* window = GTK_WINDOW(pWx->GetHandle());
    // A launcher's id ends in "_TIME<the user's click>": the window manager lets a window
    // come forward for a click newer than the user's last action elsewhere.
    guint32 time = GDK_CURRENT_TIME;
    if (const size_t at = startupId.rfind("_TIME"); at != std::string::npos)
        time = static_cast<guint32>(std::strtoul(startupId.c_str() + at + 5, nullptr, 10));
    if (!startupId.empty()) gtk_window_set_startup_id(window, startupId.c_str());
    gtk_window_present_with_time(window, time);
}

// Creates the frame hidden, then the menus, the event handlers and, through OnCreate, the view. If
// OnCreate returns -1 the window is destroyed and the result is FALSE. Showing is left to
// InitialUpdateFrame or the caller.
BOOL CFrameWnd::LoadFrame(const CString& title, const std::vector<CMenuPopupDef>& menus, CCreateContext* pContext,
                          CSize size) {
    auto* pFrame =
        new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title.ToUtf8()), wxDefaultPosition, wxSize(size.cx, size.cy));
    Attach(pFrame, true);
    // Has to come before the first show, as it does nothing for a window already mapped.
    KeepPositionUntilShown(pFrame);
    if (!menus.empty()) {
        auto* pMenuBar = new wxMenuBar;
        for (const CMenuPopupDef& popup : menus) {
            auto* pMenu = new wxMenu;
            for (const CMenuItemDef& item : popup.items) {
                if (item.nID == ID_SEPARATOR)
                    pMenu->AppendSeparator();
                else if (item.bCheckable)
                    pMenu->AppendCheckItem(WxIdFromCommand(item.nID), wxString::FromUTF8(item.strText.ToUtf8()));
                else
                    pMenu->Append(WxIdFromCommand(item.nID), wxString::FromUTF8(item.strText.ToUtf8()));
            }
            pMenuBar->Append(pMenu, wxString::FromUTF8(popup.strText.ToUtf8()));
        }
        pFrame->SetMenuBar(pMenuBar);
        HoldMenuBarUntilSized(pFrame, pMenuBar);
    }
    HWND hWnd = m_hWnd;
    auto self = [hWnd] { return dynamic_cast<CFrameWnd*>(CWnd::FromHandle(hWnd)); };
    pFrame->Bind(wxEVT_MENU, [self](wxCommandEvent& event) {
        CFrameWnd* p = self();
        if (!p || !p->OnCmdMsg(CommandFromWxId(event.GetId()))) event.Skip();
    });
    pFrame->Bind(wxEVT_UPDATE_UI, [self](wxUpdateUIEvent& event) {
        CFrameWnd* p = self();
        if (!p) return event.Skip();
        CCmdUI cmdUI(CommandFromWxId(event.GetId()));
        // The command's own handler comes first; the status bar's check mark is a default for when
        // nobody answers, and the rest is left to the toolkit.
        if (p->OnUpdateCommand(cmdUI)) {
            event.Enable(cmdUI.m_bEnable);
            if (event.IsCheckable()) event.Check(cmdUI.m_bCheck);
            if (!cmdUI.m_strText.IsEmpty()) event.SetText(wxString::FromUTF8(cmdUI.m_strText.ToUtf8()));
        } else if (cmdUI.m_nID == ID_VIEW_STATUS_BAR) {
            event.Check(p->m_pStatusBar && p->m_pStatusBar->GetWx() && p->m_pStatusBar->GetWx()->IsShown());
        } else {
            event.Skip();
        }
    });
    pFrame->Bind(wxEVT_SIZE, [self](wxSizeEvent&) {
        if (CFrameWnd* p = self()) p->RecalcLayout();
    });
    pFrame->Bind(wxEVT_CLOSE_WINDOW, [self](wxCloseEvent& event) {
        CFrameWnd* p = self();
        // OnCloseQuery is asked only if the close can still be refused; a forced close goes
        // straight to DestroyWindow.
        if (p && event.CanVeto() && !p->OnCloseQuery()) {
            event.Veto();
            return;
        }
        if (p)
            p->DestroyWindow();
        else
            event.Skip();
    });
    pFrame->Bind(wxEVT_ACTIVATE, [self](wxActivateEvent& event) {
        if (CFrameWnd* p = self()) p->OnActivate(event.GetActive());
        event.Skip();
    });
    if (OnCreate(pContext) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Bars docked during OnCreate may have been laid out before the view existed, so the final
    // division is made here.
    RecalcLayout();
    return TRUE;
}

int CFrameWnd::OnCreate(CCreateContext* pContext) { return OnCreateClient(pContext) ? 0 : -1; }

BOOL CFrameWnd::OnCreateClient(CCreateContext* pContext) {
    // A frame without a view class is valid and counts as success; it just has no client view.
    if (!pContext || !pContext->m_pNewViewClass) return TRUE;
    CWndView* pView = pContext->m_pNewViewClass->CreateObject();
    if (!pView) return FALSE;
    if (!pView->Create(GetFrameWx(), pContext)) return FALSE;  // the view deleted itself
    // The first view becomes both the client, which RecalcLayout sizes, and the active view, which
    // gets commands first.
    m_hwndClient = pView->m_hWnd;
    SetActiveView(pView);
    return TRUE;
}

CWndView* CFrameWnd::GetActiveView() const { return dynamic_cast<CWndView*>(CWnd::FromHandle(m_hwndActiveView)); }

void CFrameWnd::SetActiveView(CWndView* pView, BOOL bNotify) {
    (void)bNotify;
    // Kept as a handle, so GetActiveView looks the view up afresh and gives null if the handle no
    // longer leads to one.
    m_hwndActiveView = pView ? pView->m_hWnd : nullptr;
}

// The client view is consulted only when there is no active view; an active view without a
// document gives null.
CDocument* CFrameWnd::GetActiveDocument() const {
    if (CWndView* pView = GetActiveView()) return pView->GetDocument();
    if (auto* pClient = dynamic_cast<CWndView*>(CWnd::FromHandle(m_hwndClient))) return pClient->GetDocument();
    return nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    (void)pDoc;
    // The view gets its initial update before the frame is shown. Other views of the document are
    // not called here.
    if (auto* pClient = dynamic_cast<CWndView*>(CWnd::FromHandle(m_hwndClient))) pClient->OnInitialUpdate();
    if (bMakeVisible) ShowWindow(SW_SHOW);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, DWORD dwSide) {
    if (!pBar) return;
    pBar->m_pDockSite = this;
    // Anything but the bottom flag docks at the top.
    pBar->m_dwDockSide = (dwSide & CBRS_ALIGN_BOTTOM) ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP;
    // Docking a bar again can change its side but keeps its one entry and its place in the order.
    if (std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end()) m_bars.push_back(pBar);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CWnd* pBar, BOOL bShow, BOOL bDelay) {
    (void)bDelay;
    if (!pBar || !pBar->GetWx()) return;
    pBar->GetWx()->Show(bShow != FALSE);
    // The size event makes the wx frame place its status bar again, which RecalcLayout doesn't
    // handle.
    if (GetFrameWx()) GetFrameWx()->SendSizeEvent();
    RecalcLayout();
}

// Stacks the docked bars inward from the top and bottom edges in m_bars order and gives the view
// what is left. With a client area of 800 by 600, a top bar of 26 and a bottom bar of 40, the
// bottom bar starts at 560 and the view gets 800 by 534 from y = 26. Hidden and floating bars take
// no space.
void CFrameWnd::RecalcLayout() {
    wxFrame* pFrame = GetFrameWx();
    if (!pFrame) return;
    const wxSize client = pFrame->GetClientSize();
    int top = 0, bottom = client.y;
    for (CControlBar* pBar : m_bars) {
        wxWindow* pWx = pBar->GetWx();
        if (!pWx || !pWx->IsShown() || pBar->IsFloating()) continue;
        const CSize size = pBar->CalcDynamicLayout(-1, LM_HORZDOCK | LM_HORZ | LM_COMMIT);
        if (pBar->m_dwDockSide == CBRS_ALIGN_BOTTOM) {
            bottom -= size.cy;
            pWx->SetSize(0, bottom, client.x, size.cy);
        } else {
            pWx->SetSize(0, top, client.x, size.cy);
            top += size.cy;
        }
    }
    // In a window too low for its bars the height would turn negative, so it stops at zero.
    if (CWnd* pClient = CWnd::FromHandle(m_hwndClient))
        pClient->GetWx()->SetSize(0, top, client.x, std::max(0, bottom - top));
}

BOOL CFrameWnd::OnDocumentCommand(CDocument*, UINT) { return FALSE; }

// The first taker ends the search: the base class, the active view, the document hook, the frame's
// own commands, then the document's remaining views. A view can therefore override a frame command
// such as ID_APP_EXIT, but only if it is the active one.
BOOL CFrameWnd::OnCmdMsg(UINT nID) {
    if (CWnd::OnCmdMsg(nID)) return TRUE;
    CWndView* pActive = GetActiveView();
    if (pActive && pActive->OnCmdMsg(nID)) return TRUE;
    CDocument* pDoc = GetActiveDocument();
    if (pDoc && OnDocumentCommand(pDoc, nID)) return TRUE;
    switch (nID) {
        // Close raises the close event, so OnCloseQuery still has its say.
        case ID_APP_EXIT: GetFrameWx()->Close(); return TRUE;
        case ID_VIEW_STATUS_BAR:
            if (m_pStatusBar && m_pStatusBar->GetWx()) ShowControlBar(m_pStatusBar, !m_pStatusBar->GetWx()->IsShown());
            return TRUE;
        default: break;
    }
    // Offer it to the document's other views in turn.
    if (pDoc) {
        // Held by value, so the loop doesn't depend on the document's list staying unchanged while
        // a view handles the command.
        const std::vector<CView*> views = pDoc->GetViews();
        for (CView* pView : views) {
            auto* pWndView = dynamic_cast<CWndView*>(pView);
            if (pWndView && pWndView != pActive && pWndView->OnCmdMsg(nID)) return TRUE;
        }
    }
    return FALSE;
}

BOOL CFrameWnd::ExecuteCommand(UINT nID) { return OnCmdMsg(nID); }

CString CFrameWnd::GetMenuText(UINT nID) const {
    wxFrame* pFrame = GetFrameWx();
    if (!pFrame || !pFrame->GetMenuBar()) return {};
    // The menu was built with translated ids, so the lookup needs the same translation. The label
    // comes with its mnemonic and shortcut text; an unknown command gives an empty string.
    wxMenuItem* pItem = pFrame->GetMenuBar()->FindItem(WxIdFromCommand(nID));
    return pItem ? CString::FromUtf8(pItem->GetItemLabel().utf8_string()) : CString();
}
