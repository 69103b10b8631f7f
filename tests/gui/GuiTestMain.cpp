// The GUI test programs' main: a real wx application on the display (Xvfb in CI, with openbox
// started when no window manager runs) with the program's dialog templates loaded. wx asserts become test failures, and
// a message box nobody expected fails the test instead of blocking it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Wnd.h"

namespace {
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

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Pump() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

void InstallUnexpectedBoxHandler() {
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        ADD_FAILURE() << "unexpected message box: " << request.strText.ToUtf8();
        return IDOK;
    });
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();  // no display needed

    // windows are placed, decorated and focused by a window manager, as on a desktop
    if (!realinput::EnsureWindowManager()) return 1;
    wxApp::SetInstance(new CTestWxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    InstallWindowLayer();
    InstallUnexpectedBoxHandler();
    if (!AfxLoadResources(PathJoin(GetModuleFolder(), u"res"))) {
        fprintf(stderr, "no dialog templates beside the test program\n");
        return 1;
    }
    int result = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
