// korvo-tool check-update: the "Check For Updates" command without a window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "net/UpdateCheck.h"
#include "platform/core/MessageBox.h"
#include "tools/ToolCommand.h"

namespace {
int CheckUpdate(const std::vector<std::string>& args) {
    if (!args.empty()) return ToolFail(ToolUsage("check-update"));
    CKorvoApp app;
    // Boxes raised along the way (the downloader's own) are collected and printed with the answer.
    std::vector<std::string> boxes;
    MessageBoxHandler previous = SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.strText.ToUtf8());
        return IDOK;
    });
    CString dataFolder;
    BOOL haveFolder = app.GetUserDataFolder(dataFolder);
    CString version;
    BOOL ok = FALSE;
    CString message;
    if (haveFolder) {
        app.GetFileVersionString(version);
        UINT type = MB_OK;
        ok = RunUpdateCheck(version, dataFolder, message, type);
    }
    SetMessageBoxHandler(previous);
    if (haveFolder) boxes.push_back(message.ToUtf8());
    std::FILE* out = ok ? stdout : stderr;
    for (const std::string& text : boxes) {
        std::fputs(text.c_str(), out);
        if (text.empty() || text.back() != '\n') std::fputc('\n', out);
    }
    return ok ? 0 : 1;
}
}  // namespace

KORVO_TOOL_COMMAND(check_update, "check-update", CheckUpdate);
