#pragma once
// The class library's exceptions: only the file and archive classes throw them.

#include "platform/core/MessageBox.h"

class CException : public CObject {
public:
    /// Fills the text with a readable message; false when there is none.
    virtual BOOL GetErrorMessage(CString& text) const = 0;
    /// Shows the standard message for the error in a message box.
    int ReportError(UINT type = MB_OK | MB_ICONEXCLAMATION) const;
    void Delete() {}
};

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    CFileException(int cause = none, LONG osError = -1, const CString& fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    /// Maps an errno value to a cause.
    static int OsErrorToException(int err);
    [[noreturn]] static void ThrowOsError(int err, const CString& fileName = CString());
    BOOL GetErrorMessage(CString& text) const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, arithmeticOverflow };
    CArchiveException(int cause = none, const CString& fileName = CString())
        : m_cause(cause), m_strFileName(fileName) {}
    BOOL GetErrorMessage(CString& text) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const CString& fileName = CString());
[[noreturn]] void AfxThrowArchiveException(int cause, const CString& fileName = CString());
