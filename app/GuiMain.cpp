// The windowed program: the application object, then wx runs the start-up and the loop.

#include <wx/init.h>

#include "ui/KorvoGuiApp.h"

namespace {
// Constructed before main, so the start-up folder is the folder the program was started in.
CKorvoGuiApp theApp;
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CWxApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
