#pragma once
// Where a stream recording goes: the user's music folder, a file named after the station and
// the time it started.

#include <ctime>

#include "platform/core/String.h"

/// Settings key: the folder recordings go into instead of the music folder.
constexpr const char* kRecordFolderKey = "record_folder";

/// Where recordings go: the folder the settings name, else the user's music folder
/// (XDG_MUSIC_DIR of the user-dirs file, else ~/Music); it may not exist yet.
CString GetMusicFolder();
/// Makes the folder and its parents when missing; FALSE with the reason in strError.
BOOL EnsureFolder(const CString& strFolder, CString& strError);
/// "Station Name 2026-12-18 23-59-01.mp3": the station's name made safe for a file name (no
/// "/", control characters or format controls, no leading dot, at most 120 bytes), the local time, the
/// extension; "Recording" stands for a name with nothing left.
CString RecordingFileName(const CString& strStation, const std::tm& time, const CString& strExt);
/// The folder joined with RecordingFileName, with " (2)", " (3)" ... added before the
/// extension while such a file exists.
CString NewRecordingPath(const CString& strFolder, const CString& strStation, const std::tm& time,
                         const CString& strExt);
