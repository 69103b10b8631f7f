/*
 * Drives the program under test with XTest pointer and key events sent over GDK's own X
 * connection. The input calls end in one shared step that syncs with the server and then pumps the
 * event loop, so the program can react before the test goes on. While a step scheduled with After
 * runs, a shared flag turns that pumping off, because the nested loop around the step already
 * dispatches events. Starting the window manager is separate: it uses a connection of its own and
 * polls a root window property.
 */
#include "RealInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/defs.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"

namespace realinput {
namespace {

Display* Dpy() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

bool s_inStep = false;  // inside an After step: a nested loop runs, do not pump from here

void Flush() {
    // The sync returns once the server has processed the fake input, so its events exist before
    // Pump looks for them; False keeps events that are already queued.
    XSync(Dpy(), False);
    if (!s_inStep) Pump();
}

// The window named by the root's _NET_SUPPORTING_WM_CHECK, when it exists and names itself
// the same way (a stale property of a dead manager does not count).
bool WindowManagerRuns(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // Xlib returns format 32 data as an array of longs, which is why the cast to Window holds on
    // 64-bit too. The buffer is freed even when the type or count is wrong.
    auto readWindow = [&](Window w, Window& out) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok =
            XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            type == XA_WINDOW && n == 1 && data;
        if (ok) out = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return ok;
    };
    Window child = 0, self = 0;
    if (!readWindow(DefaultRootWindow(d), child)) return false;
    // The id may name a window that is gone, and Xlib's default handler would end the process on
    // BadWindow. The XSync below lets late errors arrive before the old handler is back.
    XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool ok = readWindow(child, self) && self == child;
    XSync(d, False);
    XSetErrorHandler(old);
    return ok;
}

}  // namespace

bool EnsureWindowManager() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "cannot open the display\n");
        return false;
    }
    bool ok = WindowManagerRuns(d);
    if (!ok) {
        const pid_t pid = fork();
        if (pid == 0) {
            // its own session, no inherited output: the test runner must not wait for it, and it
            // ends with the display
            setsid();
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            // Reached only when execlp fails; 127 tells the parent to give up at once, and _exit
            // skips the exit handlers and stdio buffers copied from the parent.
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        bool exited = false;
        // Polls every 50 ms for up to 15 s. A failed fork (pid -1) skips waitpid and simply runs
        // into the deadline.
        while (!(ok = WindowManagerRuns(d)) && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (!exited && pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;  // another starter may have won the race: keep looking a while
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ok) fprintf(stderr, "no window manager on the display (is openbox installed?)\n");
    }
    XCloseDisplay(d);
    return ok;
}

void MoveTo(const wxPoint& p) {
    XTestFakeMotionEvent(Dpy(), -1, p.x, p.y, CurrentTime);
    Flush();
}

void Press(int button) {
    XTestFakeButtonEvent(Dpy(), button, True, CurrentTime);
    Flush();
}

void Release(int button) {
    XTestFakeButtonEvent(Dpy(), button, False, CurrentTime);
    Flush();
}

void Click(const wxPoint& p, int button) {
    MoveTo(p);
    if (!s_inStep) PumpFor(30);
    // press and release reach the program together, as a quick click does
    XTestFakeButtonEvent(Dpy(), button, True, CurrentTime);
    XTestFakeButtonEvent(Dpy(), button, False, CurrentTime);
    Flush();
}

wxPoint Centre(wxWindow* w) {
    const wxSize s = w->GetSize();
    return w->GetScreenPosition() + wxPoint(s.x / 2, s.y / 2);
}

void Key(unsigned long keysym, int modifiers) {
    Display* d = Dpy();
    std::vector<KeyCode> mods;
    if (modifiers & wxMOD_SHIFT) mods.push_back(XKeysymToKeycode(d, XK_Shift_L));
    if (modifiers & wxMOD_CONTROL) mods.push_back(XKeysymToKeycode(d, XK_Control_L));
    if (modifiers & wxMOD_ALT) mods.push_back(XKeysymToKeycode(d, XK_Alt_L));
    for (KeyCode m : mods) XTestFakeKeyEvent(d, m, True, CurrentTime);
    // A keycode names a key, not a character: the shift level is lost here, so the caller must
    // pass wxMOD_SHIFT for a capital.
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Releases in reverse order, so no modifier stays held for later input.
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
    Flush();
}

void After(int ms, std::function<void()> step) {
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, step = std::move(step)](wxTimerEvent&) {
        s_inStep = true;
        step();
        s_inStep = false;
        // The timer owns itself through its handler; deleting it directly here would destroy the
        // lambda while it still runs.
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(ms);
}

void Type(const std::string& text) {
    static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (char c : text) {
        const bool shift = (c >= 'A' && c <= 'Z') || shifted.find(c) != std::string::npos;
        // Keysyms of printable ASCII equal the character codes. 'Q' becomes 'q' plus Shift, while
        // ':' keeps its own keysym and gets Shift from the list.
        unsigned long keysym = static_cast<unsigned char>(c);
        if (c >= 'A' && c <= 'Z') keysym = static_cast<unsigned long>(c - 'A' + 'a');
        Key(keysym, shift ? wxMOD_SHIFT : 0);
    }
}

void Keys(std::initializer_list<unsigned long> keysyms) {
    for (unsigned long k : keysyms) Key(k);
}

void CloseByWindowManager(unsigned long xid) {
    Display* d = Dpy();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or the user
    // Sent to the root with these masks, the message reaches the window manager, which holds the
    // redirect there, and not the window itself.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    Flush();
}

void CloseByWindowManager(void* gtkWindow) {
    // A widget that is not realized has no GdkWindow, so nothing is sent.
    if (GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(gtkWindow))) CloseByWindowManager(gdk_x11_window_get_xid(w));
}

bool LockOn(unsigned long lockKeysym) {
    Display* d = Dpy();
    const char* name = lockKeysym == XK_Caps_Lock  ? "Caps Lock"
                       : lockKeysym == XK_Num_Lock ? "Num Lock"
                                                   : "Scroll Lock";
    const Atom atom = XInternAtom(d, name, False);
    int index = -1;
    Bool on = False;
    // When the keyboard has no indicator of that name the lock counts as off.
    if (XkbGetNamedIndicator(d, atom, &index, &on, nullptr, nullptr)) return on;
    return false;
}

}  // namespace realinput
