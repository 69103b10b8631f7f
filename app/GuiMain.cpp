// The windowed program: the application object, then wx runs the start-up and the loop.

#include <wx/init.h>

#include <unistd.h>

#include <cstdlib>

#include "app/ContentsPrefetch.h"
#include "app/StationDbPrefetch.h"
#include "platform/core/Paths.h"
#include "platform/win/FontSetUp.h"
#include "ui/KorvoGuiApp.h"

namespace {
// An installed program starts in the folder of its shipped files, as a build starts in its own
// folder: that is where the default files and the settings file are looked for.
[[maybe_unused]] const bool g_bInProgramFolder =
    !IsInstalledProgram() || chdir(GetShippedFilesFolder().ToUtf8().c_str()) == 0;
// Constructed before main, so the start-up folder is the folder the program was started in.
CKorvoGuiApp theApp;
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CWxApp);

int main(int argc, char** argv) {
    // Video is embedded into an X11 window; on a Wayland desktop the program runs on XWayland.
    setenv("GDK_BACKEND", "x11", 0);
    // The font configuration, the Contents and the station database (needed only by the radio
    // dialogs) are read while the toolkit starts and the windows are made.
    StartFontSetUp();
    StartContentsPrefetch();
    StartStationDbPrefetch();
    return wxEntry(argc, argv);
}
