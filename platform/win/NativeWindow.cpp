// The X11 window id behind a handle, for embedding video. wxGTK windows are not native
// GDK windows by default; the overlay needs one of its own.

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/app.h>
#include <wx/window.h>

#include "platform/win/Wnd.h"

std::uintptr_t WxNativeWindowId(HWND hWnd) {
    if (!wxIsMainThread()) return 0;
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
    return static_cast<std::uintptr_t>(gdk_x11_window_get_xid(window));
#else
    return 0;
#endif
}
