/*
 * Holds the replaceable program-folder and status-line hooks, and sends progress lines to a
 * window. The text is stored before the message is posted, so the window finds it when it handles
 * UM_STATUS_TEXT. The pause then blocks the calling thread; a pause of 0 skips it.
 */
#include "platform/core/Program.h"

#include <atomic>

#include "platform/core/Paths.h"
#include "platform/core/Sync.h"

namespace {
std::atomic<ProgramFolderFn> g_folder{nullptr};
std::atomic<StatusLineFn> g_status{nullptr};
std::atomic<DWORD> g_statusPause{250};
}  // namespace

ProgramFolderFn SetProgramFolderImpl(ProgramFolderFn fn) { return g_folder.exchange(fn); }
StatusLineFn SetStatusLineImpl(StatusLineFn fn) { return g_status.exchange(fn); }

CString GetProgramFolder() {
    ProgramFolderFn fn = g_folder.load();
    return fn ? fn() : GetCurrentDirectoryString();
}

void PostStatus(HWND hNotify, const CString& text) {
    if (!hNotify) return;
    if (StatusLineFn fn = g_status.load()) fn(text);
    PostMessage(hNotify, UM_STATUS_TEXT, 0, 0);
    if (DWORD pause = g_statusPause.load()) Sleep(pause);
}

void SetStatusPause(DWORD nMilliseconds) { g_statusPause = nMilliseconds; }
