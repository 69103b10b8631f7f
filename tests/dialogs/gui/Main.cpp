// The dialog test program: a real wx application on the display (Xvfb in CI) with the
// program's dialog templates loaded. wx asserts and unexpected message boxes fail the test.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstring>

#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Wnd.h"

namespace {
// Runs all tests inside a wx application that main starts and shuts down itself. The window layer,
// the message box handler and the dialog templates are set up before the first test. An assert in
// wx or a message box that no test expects becomes a test failure and does not wait for a user.
class CTestWxApp : public wxApp {
public:
    bool OnInit() override { return true; }
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override {
        ADD_FAILURE_AT(wxString(file).utf8_string().c_str(), line)
            << "wx assert in " << wxString(func).utf8_string() << ": " << wxString(cond).utf8_string() << " "
            << wxString(msg).utf8_string();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display, so this comes before wx is started.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();

    wxApp::SetInstance(new CTestWxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    InstallWindowLayer();
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.strText.ToUtf8();
        // The answer lets the calling code go on after the failure is noted.
        return IDOK;
    });
    if (!AfxLoadResources(PathJoin(GetModuleFolder(), u"res"))) {
        fprintf(stderr, "no dialog templates beside the test program\n");
        return 1;
    }
    int result = 0;
    {
        // Tests run under an active event loop, which ends with this block, before wx is cleaned
        // up.
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
