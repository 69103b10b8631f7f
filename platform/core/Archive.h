#pragma once
// CArchive: buffered little-endian binary reading and writing on a CFile, with the class
// library's length-prefixed string encoding. Reads past the end throw CArchiveException.

#include <vector>

#include "platform/core/File.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT mode, int bufSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    CFile* GetFile() const { return m_pFile; }
    /// Writes out the buffer (storing); the file stays open.
    void Flush();
    /// Flushes and detaches from the file.
    void Close();
    /// Detaches without flushing (after an error).
    void Abort();

    /// Raw bytes; Read returns the count read (less at the end of the file).
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    /// Reads exactly count bytes or throws endOfFile.
    void ReadExact(void* buffer, UINT count);
    /// Bytes left in the file from the current read position (for sanity checks on counts).
    ULONGLONG BytesLeft() const;

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(int v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONGLONG v);
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(CString& s);

    /// The archive string: FF FE FF mark then UTF-16LE, with the escalating length prefix.
    void WriteArchiveString(const CString& s);
    /// Accepts the UTF-16 form and the 8-bit form; a length with bit 31 set is refused.
    CString ReadArchiveString();

private:
    void FillBuffer();
    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    size_t m_pos = 0;  // next byte to read / next free byte to write
    size_t m_len = 0;  // bytes valid in the buffer when loading
    // Loading: the file's length and the file position just past the buffer, so BytesLeft
    // needs no system call per string.
    ULONGLONG m_nFileLength = 0;
    ULONGLONG m_nFilePos = 0;
};
