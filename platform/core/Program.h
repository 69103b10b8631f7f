#pragma once
// Seams through which the lower layers reach the running program without knowing it, in the
// manner of SetPostMessageImpl: the program folder, and the status line that workers write
// and the window showing their progress reads. The application installs both; without it the
// program folder is the current folder and status lines go nowhere.

#include "platform/core/Message.h"
#include "platform/core/String.h"

using ProgramFolderFn = CString (*)();
using StatusLineFn = void (*)(const CString& text);

/// Installs the implementations; each returns the previous one.
ProgramFolderFn SetProgramFolderImpl(ProgramFolderFn fn);
StatusLineFn SetStatusLineImpl(StatusLineFn fn);

/// The folder the program started in: default data files, reference lists, filter modules.
CString GetProgramFolder();

/// A worker's progress line (any thread): stored in the status slot, then UM_STATUS_TEXT to
/// hNotify so its window reads it, then the status pause so each line can be read. Nothing
/// happens without a window to notify.
void PostStatus(HWND hNotify, const CString& text);
/// The pause after each status line: 250 ms unless tests or the command line ask for less.
void SetStatusPause(DWORD nMilliseconds);
