#pragma once
// The whole program in the test process: a program folder with the default files (a prepared
// Contents), empty user folders of its own (HOME and XDG_*: the data under root/data, the
// window's placement under root/config), the application's start-up sequence and its windows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/support/UserFolders.h"
#include "ui/KorvoGuiApp.h"
#include "ui/MainFrame.h"

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The Contents the program starts with (written as the default KorvoContents.dat).
    virtual void FillContents(CKorvoDoc& doc);

    CKorvoDoc* Doc() const { return app->m_pDoc; }
    CMainFrame* Frame() const { return GetMainFrame(); }
    CControlsBar& Bar() const { return Frame()->m_wndControlsBar; }
    /// PlayFile and the opening after it, as the window's loop runs it; true when it plays.
    bool PlayAndWait(const CString& path, int timeoutMs = 10000) const;

    std::filesystem::path root, oldCwd;
    std::optional<korvo_test::ScopedUserFolders> userFolders;
    std::unique_ptr<CKorvoGuiApp> app;
};

CMediaItem MakeItem(int type, const char* name, const char* url, std::initializer_list<const char*> topics,
                    int fav = 0);
