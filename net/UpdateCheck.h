#pragma once
// "Check For Updates": asks the download server for the newest release number and compares
// it with the program's version.

#include "platform/core/Types.h"

/// Runs the check without showing its answer: strMessage and nType (MB_* flags) are the one
/// box to show. strVersion is the program's version ("d.d.d.d"), downloads go to
/// strDataFolder + "/results.txt". TRUE when the check answered (newer or latest version),
/// FALSE when it failed. Message boxes of the downloader itself may appear meanwhile.
BOOL RunUpdateCheck(const CString& strVersion, const CString& strDataFolder, CString& strMessage, UINT& nType);

enum VersionFileResult { versionUnreadable, versionFailed, versionNewer, versionLatest };
/// Reads the downloaded version file: versionUnreadable with strText the message when it cannot
/// be opened or is too long; else the comparison with strVersion, strText the last number read.
VersionFileResult ReadVersionFile(const CString& scratch, const CString& strVersion, CString& strText);

/// Runs the check and shows its answer in a message box; returns what RunUpdateCheck did.
BOOL CheckForUpdates(const CString& strVersion, const CString& strDataFolder);
