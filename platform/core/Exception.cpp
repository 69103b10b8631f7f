/*
 * Turns error codes into exceptions and exceptions into readable sentences. An errno value is
 * reduced to a cause and thrown with the original number and the file name; GetErrorMessage later
 * builds the text from the cause and name, and ReportError shows it. Archive errors follow the
 * same path but carry no system error number.
 */
#include "platform/core/Exception.h"

#include <cerrno>
#include <cstring>

#include "platform/core/MessageBox.h"

int CException::ReportError(UINT type) const {
    CString text;
    // Both overrides in this file return TRUE, so this text serves other derived classes that have
    // no message.
    if (!GetErrorMessage(text)) text = u"An unexpected error occurred.";
    return AfxMessageBox(text, type);
}

// Several errno values share one cause, so the mapping cannot be reversed; ThrowOsError therefore
// stores the errno value beside the cause. removeCurrentDir, directoryFull, lockViolation and
// endOfFile never come from here and must be named by the thrower.
int CFileException::OsErrorToException(int err) {
    switch (err) {
        case 0: return none;
        case ENOENT: return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return badPath;
        case EMFILE:
        case ENFILE: return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST: return accessDenied;
        case EBADF: return invalidFile;
        case EBUSY: return sharingViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return diskFull;
        case ESPIPE:
        case EINVAL: return badSeek;
        case EIO: return hardIO;
        default: return genericException;
    }
}

void CFileException::ThrowOsError(int err, const CString& fileName) {
    throw CFileException(OsErrorToException(err), err, fileName);
}

BOOL CFileException::GetErrorMessage(CString& text) const {
    // Keeps the message a full sentence when the exception was thrown without a file name.
    CString name = m_strFileName.IsEmpty() ? CString(u"an unnamed file") : m_strFileName;
    switch (m_cause) {
        case none: text.Format(u"No error occurred."); break;
        case fileNotFound: text.Format(u"%s was not found.", name); break;
        case badPath: text.Format(u"%s contains an invalid path.", name); break;
        case tooManyOpenFiles:
            text.Format(u"%s could not be opened because there are too many open files.", name);
            break;
        case accessDenied: text.Format(u"Access to %s was denied.", name); break;
        case invalidFile: text.Format(u"An invalid file handle was associated with %s.", name); break;
        case removeCurrentDir:
            text.Format(u"%s could not be removed because it is the current directory.", name);
            break;
        case directoryFull: text.Format(u"%s could not be created because the directory is full.", name); break;
        case badSeek: text.Format(u"Seek failed on %s.", name); break;
        case hardIO: text.Format(u"A hardware I/O error was reported while accessing %s.", name); break;
        case sharingViolation: text.Format(u"A sharing violation occurred while accessing %s.", name); break;
        case lockViolation: text.Format(u"A locking violation occurred while accessing %s.", name); break;
        case diskFull: text.Format(u"Disk full while accessing %s.", name); break;
        case endOfFile: text.Format(u"An attempt was made to access %s past its end.", name); break;
        // genericException ends here, as does any number outside the enum, since m_cause is a
        // plain int.
        default: text.Format(u"An unknown error occurred while accessing %s.", name); break;
    }
    return TRUE;
}

BOOL CArchiveException::GetErrorMessage(CString& text) const {
    CString name = m_strFileName.IsEmpty() ? CString(u"an unnamed file") : m_strFileName;
    switch (m_cause) {
        case endOfFile: text.Format(u"An attempt was made to access %s past its end.", name); break;
        // These three read alike to the user; m_cause still tells them apart.
        case badIndex:
        case badClass:
        case badSchema: text.Format(u"Unexpected file format in %s.", name); break;
        case arithmeticOverflow: text.Format(u"Unexpected file format in %s (arithmetic overflow).", name); break;
        case readOnly: text.Format(u"Tried to write to %s, which is open for reading.", name); break;
        case writeOnly: text.Format(u"Tried to read from %s, which is open for writing.", name); break;
        // none has no case of its own here, so unlike in CFileException it gives an error text.
        default: text.Format(u"An unexpected error occurred while reading or writing %s.", name); break;
    }
    return TRUE;
}

// The caller chooses the cause itself; osError is only carried along and is not mapped.
void AfxThrowFileException(int cause, LONG osError, const CString& fileName) {
    throw CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, const CString& fileName) { throw CArchiveException(cause, fileName); }
