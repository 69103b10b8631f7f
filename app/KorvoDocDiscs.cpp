// Finding a DVD or an audio CD in the optical drives.

#include "app/KorvoDoc.h"
#include "platform/core/Drives.h"

// Walks the optical drives in order and stops at the first whose root listing holds the wanted
// disc's marker: a VIDEO_TS directory for a DVD, or a read-only Track01.cda file for an audio CD.
BOOL FindMediaOnDrive(const CString& root, CString& out, BOOL bDvd) {
    CString folder = root;
    if (folder.IsEmpty() || (folder[folder.GetLength() - 1] != u'/' && folder[folder.GetLength() - 1] != u'\\'))
        folder += u"/";
    std::vector<CFindEntry> entries;
    if (!ListFolderEntries(folder, entries)) return FALSE;
    for (const CFindEntry& entry : entries) {
        if (entry.bDirectory) {
            if (bDvd && entry.strName == u"VIDEO_TS") {
                out = folder + u"VIDEO_TS/";
                return TRUE;
            }
        } else if (!bDvd && entry.bReadOnly && entry.strName == u"Track01.cda") {
            // A CD yields the root as given, without the added slash; a DVD yields its folder.
            out = root;
            return TRUE;
        }
    }
    return FALSE;
}

// When no drive matches, both stored paths keep their values.
BOOL CKorvoDoc::FindMediaDrive(BOOL bDvd) {
    for (const CDriveInfo& drive : GetDrives()) {
        if (drive.nType != DRIVE_CDROM) continue;
        CString found;
        if (FindMediaOnDrive(drive.strName, found, bDvd)) {
            (bDvd ? m_strDvdPath : m_strCdPath) = found;
            return TRUE;
        }
    }
    return FALSE;
}
