#pragma once
// CArchive: buffered little-endian binary reading and writing on a CFile, with the class
// library's length-prefixed string encoding. Reads past the end throw CArchiveException.

#include <cstdint>
#include <string>
#include <type_traits>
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

    CArchive& operator<<(BYTE v) { return PutLE(v); }
    CArchive& operator<<(WORD v) { return PutLE(v); }
    CArchive& operator<<(int v) { return PutLE(static_cast<int32_t>(v)); }
    CArchive& operator<<(DWORD v) { return PutLE(v); }
    CArchive& operator<<(LONGLONG v) { return PutLE(v); }
    CArchive& operator<<(ULONGLONG v) { return PutLE(v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& v) { return GetLE(v); }
    CArchive& operator>>(WORD& v) { return GetLE(v); }
    CArchive& operator>>(int& v) {
        int32_t u;
        GetLE(u);
        v = u;
        return *this;
    }
    CArchive& operator>>(DWORD& v) { return GetLE(v); }
    CArchive& operator>>(LONGLONG& v) { return GetLE(v); }
    CArchive& operator>>(ULONGLONG& v) { return GetLE(v); }
    CArchive& operator>>(CString& s);

    /// The archive string: FF FE FF mark then UTF-16LE, with the escalating length prefix.
    void WriteArchiveString(const CString& s);
    /// Accepts the UTF-16 form and the 8-bit form; a length with bit 31 set is refused.
    CString ReadArchiveString();
    /// The same, into a string of the caller's (no temporary).
    void ReadArchiveString(CString& s);

private:
    void FillBuffer();
    // The fixed-size fields go straight to and from the buffer when they fit; the byte loops
    // compile to single loads and stores.
    template <typename T>
    CArchive& PutLE(T v) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        BYTE b[sizeof(T)];
        BYTE* p = m_nMode == store && m_buf.size() - m_pos >= sizeof(T) ? m_buf.data() + m_pos : b;
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<BYTE>(u >> (8 * i));
        if (p == b)
            Write(b, sizeof(T));
        else
            m_pos += sizeof(T);
        return *this;
    }
    template <typename T>
    CArchive& GetLE(T& v) {
        BYTE b[sizeof(T)];
        const BYTE* p = b;
        if (m_nMode == load && m_len - m_pos >= sizeof(T)) {
            p = m_buf.data() + m_pos;
            m_pos += sizeof(T);
        } else {
            ReadExact(b, sizeof(T));
        }
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
        v = static_cast<T>(u);
        return *this;
    }
    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    size_t m_pos = 0;  // next byte to read / next free byte to write
    size_t m_len = 0;  // bytes valid in the buffer when loading
    // Loading: the file's length and the file position just past the buffer, so BytesLeft
    // needs no system call per string.
    ULONGLONG m_nFileLength = 0;
    ULONGLONG m_nFilePos = 0;
    std::string m_narrow;  // an 8-bit string's bytes, reused
};

/// Reads a record count and refuses (badIndex) a negative one, or one whose records, at
/// minRecordSize bytes each at least, cannot fit in what is left of the file: nothing is
/// allocated for a count a damaged file makes up.
int ReadArchiveCount(CArchive& ar, ULONGLONG minRecordSize);
