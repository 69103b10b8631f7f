#pragma once
// Real input for GUI tests: events go through the X server (XTest) as a user's would, so the
// window manager, grabs and focus take part. Every call flushes and then pumps the wx loop.

#include <wx/gdicmn.h>

#include <functional>
#include <initializer_list>
#include <string>

class wxWindow;

namespace realinput {

/// Starts openbox on $DISPLAY unless a window manager already runs there and waits (bounded)
/// until it manages the screen; false with a message on stderr when none could be started.
bool EnsureWindowManager();

void MoveTo(const wxPoint& screen);
/// Press and release of a button (1 left, 2 middle, 3 right) at a screen point.
void Click(const wxPoint& screen, int button = 1);
inline void RightClick(const wxPoint& screen) { Click(screen, 3); }
void Press(int button);
void Release(int button);
/// The centre of a window, in screen coordinates.
wxPoint Centre(wxWindow* w);
/// One key press and release; modifiers are wxMOD_SHIFT / wxMOD_CONTROL / wxMOD_ALT.
/// keysym is an X keysym (XK_Escape, XK_Return, 'a' ...).
void Key(unsigned long keysym, int modifiers = 0);
/// Types printable ASCII text (Shift where a US keyboard needs it).
void Type(const std::string& text);
/// Runs step after ms from a timer, also inside a nested loop (a popup menu, a modal dialog);
/// inside it the input calls above send without pumping.
void After(int ms, std::function<void()> step);
/// Keys typed from inside After: e.g. Keys({XK_Down, XK_Down, XK_Return}).
void Keys(std::initializer_list<unsigned long> keysyms);

/// Asks the window manager to close a top-level X window, as its close box does.
void CloseByWindowManager(unsigned long xid);
/// The same for a GTK window (a GtkWidget*, not a wx window).
void CloseByWindowManager(void* gtkWindow);

/// Whether a lock key's light is on (Caps, Num or Scroll), as the server knows it.
bool LockOn(unsigned long lockKeysym);

}  // namespace realinput
