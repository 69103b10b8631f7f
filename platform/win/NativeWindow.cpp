// The X11 window id behind a handle, for embedding video. A video sink draws into a plain X
// child window that we keep covering the wx window: the GDK window of a GTK 3 widget, even
// made native, does not show what another X client draws into it.

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/app.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/win/Wnd.h"

namespace {
std::map<HWND, unsigned long> g_children;           // user-interface thread only
std::map<HWND, std::function<void()>> g_onExposed;  // the same

#ifdef GDK_WINDOWING_X11
// Sees every X event of the display: the children are ours, not GDK's.
GdkFilterReturn OnChildExposed(GdkXEvent* xevent, GdkEvent*, gpointer) {
    const XEvent* e = static_cast<XEvent*>(xevent);
    if (e->type != Expose || e->xexpose.count != 0) return GDK_FILTER_CONTINUE;
    for (const auto& [hWnd, child] : g_children) {
        if (child != e->xexpose.window) continue;
        auto handler = g_onExposed.find(hWnd);
        if (handler != g_onExposed.end()) wxTheApp->CallAfter(handler->second);
    }
    return GDK_FILTER_CONTINUE;
}
#endif
}  // namespace

void SetNativeWindowExposedHandler(HWND hWnd, std::function<void()> fn) {
    if (fn)
        g_onExposed[hWnd] = std::move(fn);
    else
        g_onExposed.erase(hWnd);
}

std::uintptr_t WxNativeWindowId(HWND hWnd) {
    if (!wxIsMainThread()) return 0;
    auto known = g_children.find(hWnd);
    if (known != g_children.end()) return known->second;
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd || !pWnd->GetWx()) return 0;
    wxWindow* pWx = pWnd->GetWx();
    GtkWidget* widget = pWx->GetHandle();
    if (!widget) return 0;
    gtk_widget_realize(widget);
    GdkWindow* window = pWx->GTKGetDrawingWindow();
    if (!window) window = gtk_widget_get_window(widget);
    if (!window) return 0;
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_WINDOW(window)) return 0;  // a Wayland session without XWayland backend
    if (!gdk_window_ensure_native(window)) return 0;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const wxSize size = pWx->GetClientSize();
    const Window child = XCreateSimpleWindow(display, gdk_x11_window_get_xid(window), 0, 0, std::max(1, size.x),
                                             std::max(1, size.y), 0, 0, BlackPixel(display, DefaultScreen(display)));
    // The child selects no input but its exposure: mouse and keys go on to the wx window below.
    XSelectInput(display, child, ExposureMask);
    static const bool filtered = [] {
        gdk_window_add_filter(nullptr, &OnChildExposed, nullptr);
        return true;
    }();
    (void)filtered;
    XMapWindow(display, child);
    XFlush(display);
    g_children[hWnd] = child;
    pWx->Bind(wxEVT_SIZE, [display, child](wxSizeEvent& event) {
        event.Skip();
        XResizeWindow(display, child, std::max(1, event.GetSize().x), std::max(1, event.GetSize().y));
        XFlush(display);
    });
    // X destroys the child with its parent; only our note of it has to go.
    pWx->Bind(wxEVT_DESTROY, [hWnd](wxWindowDestroyEvent& event) {
        event.Skip();
        g_children.erase(hWnd);
        g_onExposed.erase(hWnd);
    });
    return child;
#else
    return 0;
#endif
}
