#pragma once
// CFile, CStdioFile and CAtomicFile on POSIX files. Names are CStrings, converted to UTF-8
// paths at the edge; a "\" in a name that came from a file is taken as the separator.

#include <cstdio>
#include <string>

#include "platform/core/Exception.h"

struct CFileStatus {
    LONGLONG m_size = 0;
    LONGLONG m_mtime = 0;
    BOOL m_bDirectory = FALSE;
    CString m_szFullName;
};

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    /// Opens or throws CFileException.
    CFile(const CString& fileName, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const CString& fileName, UINT openFlags, CFileException* pError = nullptr);
    virtual void Close();
    /// Closes without throwing.
    virtual void Abort();
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    BOOL IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strFileName; }

    static void Remove(const CString& fileName);
    static void Rename(const CString& oldName, const CString& newName);
    /// False when the status cannot be read (the file does not exist).
    static BOOL GetStatus(const CString& fileName, CFileStatus& status);

protected:
    int m_fd = -1;
    CString m_strFileName;
};

/// Text (or raw) stream file on stdio. Narrow text lines are decoded with the code-page rule.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const CString& fileName, UINT openFlags);
    ~CStdioFile() override;

    BOOL Open(const CString& fileName, UINT openFlags, CFileException* pError = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void Flush() override;

    /// Next line without its line end (LF, or CR LF as text mode delivers it); FALSE at the end.
    /// In binary mode the file is read as UTF-16LE code units.
    virtual BOOL ReadString(CString& line);
    /// Writes the text as is (narrow in text mode, UTF-16LE in binary mode).
    virtual void WriteString(const CString& text);

    FILE* m_pStream = nullptr;

protected:
    UINT m_nStdioFlags = 0;

private:
    // Set while a created text file is written to a temporary file beside it (Close renames).
    std::string m_tempPath;
    std::string m_resolvedTarget;
};

/// Writes go to a temporary file beside the target (NAME.tmp-XXXXXX), which replaces the target
/// only on Commit: a crash or a full disk never leaves a half-written file behind. A target that
/// is a symbolic link keeps it: the file it points to is replaced. CStdioFile does the same for
/// every file it creates for writing (Close commits, Abort and the destructor drop).
class CAtomicFile : public CFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;
    /// Opens the temporary file for writing; the target is untouched until Commit. A device or
    /// a pipe is opened and written as it is.
    BOOL Open(const CString& fileName, UINT openFlags = modeCreate | modeWrite,
              CFileException* pError = nullptr) override;
    /// Flushes to disk and renames over the target; throws CFileException on failure.
    void Commit();
    /// Drops the temporary file (also done by the destructor when not committed).
    void Abort() override;
    void Close() override { Commit(); }
    void Write(const void* buffer, UINT count) override;

private:
    CString m_strTarget;
    std::string m_tempPath;
    std::string m_resolvedTarget;
};

/// Writes bytes as the whole new content of a file through CAtomicFile: the old file stays
/// until the new one is complete. False when it could not be written.
bool WriteWholeFile(const CString& fileName, const std::string& bytes);

/// Removes temporary files of our own naming left by writers that died (a crash, kill -9): in
/// folder, those of fileName only when it is given, else all. Returns how many went.
int RemoveStaleTempFiles(const CString& folder, const CString& fileName = CString());

/// UTF-8 file-system path for a CString name ("\" accepted as a separator).
std::string NativePath(const CString& name);
