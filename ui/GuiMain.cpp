// The windowed program: the application object, then wx runs the start-up and the loop.

#include <wx/init.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ContentsPrefetch.h"
#include "app/ProgramHelp.h"
#include "app/StationDbPrefetch.h"
#include "desktop/AppInstance.h"
#include "platform/core/Paths.h"
#include "platform/win/FontSetUp.h"
#include "platform/win/WinApp.h"
#include "ui/KorvoGuiApp.h"

namespace {
// The folder the user started us in, before the program moves to its own: a relative path on
// the command line means a file there.
const std::string g_strLaunchFolder = GetCurrentDirectoryString().ToUtf8();
// The program works in the folder of its shipped files wherever it was started from: beside the
// executable in a build, <prefix>/share/korvo when installed. The default files and the
// settings file are looked for there, never in whatever folder a shell happened to be in.
[[maybe_unused]] const bool g_bInProgramFolder = chdir(GetShippedFilesFolder().ToUtf8().c_str()) == 0;
// Constructed after that, so the start-up folder is the program folder.
CKorvoGuiApp theApp;

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "korvo: %s\n%s", message.c_str(), HelpText(KorvoHelp()).c_str());
    return 2;
}
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CWxApp);

int main(int argc, char** argv) {
    std::string target;
    bool bOptionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!bOptionsDone && a == "--version") {
            std::printf("%s\n", VersionLine("korvo").c_str());
            return 0;
        }
        if (!bOptionsDone && (a == "--help" || a == "-h")) {
            std::fputs(HelpText(KorvoHelp()).c_str(), stdout);
            return 0;
        }
        if (!bOptionsDone && a == "--") {
            bOptionsDone = true;
        } else if (!bOptionsDone && a.size() > 1 && a[0] == '-') {
            return BadUsage("unknown option " + a);
        } else if (!target.empty()) {
            return BadUsage("one file or URL at a time");
        } else {
            target = a;
        }
    }
    const std::string uri = CAppInstance::ArgumentUri(target, g_strLaunchFolder);
    if (!target.empty() && uri.empty()) return BadUsage("cannot name " + target + " as a file");
    // One program per user: a running one plays what this start was given.
    std::string error;
    switch (CAppInstance::Instance().Claim(uri, &error)) {
        case CAppInstance::HandedOver: return 0;
        case CAppInstance::Failed:
            std::fprintf(stderr, "korvo: Korvo is running but did not answer: %s\n", error.c_str());
            return 1;
        default: break;
    }
    theApp.m_strStartUri = uri;
    // Video is embedded into an X11 window; on a Wayland desktop the program runs on XWayland.
    setenv("GDK_BACKEND", "x11", 0);
    // The font configuration, the Contents and the station database (needed only by the radio
    // dialogs) are read while the toolkit starts and the windows are made.
    StartFontSetUp();
    StartContentsPrefetch();
    StartStationDbPrefetch();
    RouteToolkitAssertionsToDebugLog();
    // wx and GTK see the program's name alone: the file is ours to open.
    int wxArgc = 1;
    return wxEntry(wxArgc, argv);
}
