#pragma once
// File-system helpers of the layer: current folder, existence, copies, folder creation.

#include "platform/core/Types.h"

/// The process's current directory.
CString GetCurrentDirectoryString();
/// Joins a folder and a name with the platform separator.
CString PathJoin(const CString& folder, const CString& name);
bool FileExists(const CString& path);
bool DirectoryExists(const CString& path);
/// Creates the folder and its parents; true when it exists afterwards.
bool CreateDirectoryTree(const CString& path);
/// Copies a file; with failIfExists an existing target is left alone and the call fails.
bool CopyFileTo(const CString& source, const CString& target, bool failIfExists);
/// Keeps a copy of a file the program could not read, beside it as
/// NAME.unreadable-YYYYMMDD-HHMMSS (local time), before anything may write over it. A copy
/// with the same bytes kept earlier is reused. Returns the copy's full path; empty on failure.
CString KeepUnreadableCopy(const CString& path);
/// Value of an environment variable, empty when unset.
CString GetEnvString(const char* name);
/// Folder of the running executable.
CString GetModuleFolder();
/// The user's configuration folder of ours: $XDG_CONFIG_HOME/Korvo (default ~/.config/Korvo),
/// created when missing; empty when it cannot be made.
CString GetUserConfigFolder();
/// True when the running program is an installed one: its templates are not beside it but
/// in <prefix>/share/korvo.
bool IsInstalledProgram();
/// The files that ship with the program (default data, templates, help): beside the
/// executable in a build, <prefix>/share/korvo when installed.
CString GetShippedFilesFolder();
/// The hicolor icon theme folder holding the program's icons (SIZExSIZE/apps/ID.png): the
/// desktop's own in <prefix>/share/icons when installed, res/hicolor beside a built program.
CString GetIconThemeFolder();
/// The folder holding the filter folders: the start-up folder, or <prefix>/lib/korvo when
/// the program is installed.
CString GetFilterBaseFolder(const CString& startupDir);
