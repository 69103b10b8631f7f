#pragma once
// Drives and folder listings as the system shows them: the removable and optical media
// mounted now, named by their mount path (or, for an audio CD, by its device or image), and
// the entries of a folder, where an audio CD's root lists read-only Track01.cda, Track02.cda,
// ... made from the disc's table of contents. Tests install a drive table of their own.

#include <vector>

#include "platform/core/Types.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_CDROM = 5;

struct CDriveInfo {
    CString strName;  // the mount path; for an audio CD its device or its CUE image
    UINT nType = DRIVE_REMOVABLE;
};

/// The drives now, in the system's order (the test table when one is set).
std::vector<CDriveInfo> GetDrives();
/// DRIVE_REMOVABLE or DRIVE_CDROM for a listed drive, DRIVE_NO_ROOT_DIR when it is not there.
UINT GetDriveType(const CString& name);
/// Replaces the system's drives by a table (tests); nullptr goes back to the system's.
void SetDriveTable(const std::vector<CDriveInfo>* pTable);
BOOL HasDriveTable();
/// Where the system's mounted drives come from (the window layer's volume monitor).
using SystemDrivesFn = std::vector<CDriveInfo> (*)();
void SetSystemDrives(SystemDrivesFn fn);

/// One entry of a folder listing.
struct CFindEntry {
    CString strName;
    BOOL bDirectory = FALSE;
    BOOL bReadOnly = FALSE;  // nobody may write it
    CString strTitle;        // an audio track's title from its cue sheet; empty when none
};
/// The entries of a folder (not "." and ".."), in the file system's order; an audio CD's
/// root gives its tracks. FALSE when the folder cannot be listed.
BOOL ListFolderEntries(const CString& folder, std::vector<CFindEntry>& entries);

/// The audio tracks of a disc or cue sheet (their numbers, ascending); empty when the source
/// holds no audio CD or a sheet cannot be played.
std::vector<int> GetAudioCdTracks(const CString& source);
/// Whether a cue sheet can be played; FALSE with why not, as a sentence naming the sheet.
BOOL CheckCueSheet(const CString& path, CString& strError);
/// A CD track's title from its cue sheet ("Performer - Title" when the track's performer is not
/// the disc's) as a plain name (no control or format characters); empty when the sheet names none.
CString GetCdTrackTitle(const CString& trackPath);
