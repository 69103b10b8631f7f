// The windowed program: the application object, then wx runs the start-up and the loop.

#include <wx/init.h>

#include <cstdlib>

#include "ui/KorvoGuiApp.h"

namespace {
// Constructed before main, so the start-up folder is the folder the program was started in.
CKorvoGuiApp theApp;
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CWxApp);

int main(int argc, char** argv) {
    // Video is embedded into an X11 window; on a Wayland desktop the program runs on XWayland.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
