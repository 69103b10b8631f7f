/*
 * Moves bytes between a CFile and one buffer, in one direction fixed by the mode. When loading,
 * m_pos runs up to m_len and FillBuffer then fetches the next block; when storing, m_pos runs up
 * to the buffer's size and Flush writes it out. Strings and fixed-size fields share that buffer
 * and position. A storing archive must end with Close, since the destructor drops what is still
 * buffered.
 */
#include "platform/core/Archive.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The size is raised to at least 64 before the cast, so a negative one cannot turn into a huge
// allocation. With a size of 0, Write would loop forever and Read would take every refill for the
// end of the file.
CArchive::CArchive(CFile* pFile, UINT mode, int bufSize)
    : m_pFile(pFile), m_nMode(mode), m_buf(static_cast<size_t>(bufSize < 64 ? 64 : bufSize)) {
    if (m_nMode == load && m_pFile) {
        m_nFileLength = m_pFile->GetLength();
        m_nFilePos = m_pFile->GetPosition();
    }
}

CArchive::~CArchive() {
    // Flushing in a destructor could throw; callers Close() to commit their data.
    m_pFile = nullptr;
}

void CArchive::Flush() {
    if (m_nMode == store && m_pFile && m_pos > 0) {
        m_pFile->Write(m_buf.data(), static_cast<UINT>(m_pos));
        // Reset only after the write: if that throws, the bytes are still in the buffer.
        m_pos = 0;
    }
}

void CArchive::Close() {
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_pos = m_len = 0;
    m_pFile = nullptr;
}

void CArchive::FillBuffer() {
    m_len = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
    m_pos = 0;
    m_nFilePos += m_len;
}

UINT CArchive::Read(void* buffer, UINT count) {
    if (m_nMode != load) AfxThrowArchiveException(CArchiveException::writeOnly, m_pFile->GetFilePath());
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos >= m_len) {
            FillBuffer();
            // An empty refill means the end of the file, so the caller gets a short count and no
            // exception.
            if (m_len == 0) break;
        }
        size_t n = std::min<size_t>(count - done, m_len - m_pos);
        std::memcpy(out + done, m_buf.data() + m_pos, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count) {
    if (Read(buffer, count) != count) AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
}

// With a file of 100 bytes, 64 of them buffered and 10 consumed, this gives 36 + 54 = 90. The
// comparison keeps the subtraction from wrapping if the file grew after its length was taken.
ULONGLONG CArchive::BytesLeft() const {
    ULONGLONG buffered = m_len - m_pos;
    return m_nFileLength > m_nFilePos ? m_nFileLength - m_nFilePos + buffered : buffered;
}

void CArchive::Write(const void* buffer, UINT count) {
    if (m_nMode != store) AfxThrowArchiveException(CArchiveException::readOnly, m_pFile->GetFilePath());
    auto* in = static_cast<const BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // A full buffer goes out only when more bytes need the room, so the last block waits for
        // Flush or Close.
        if (m_pos == m_buf.size()) Flush();
        size_t n = std::min<size_t>(count - done, m_buf.size() - m_pos);
        std::memcpy(m_buf.data() + m_pos, in + done, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
}

CArchive& CArchive::operator<<(const CString& s) {
    WriteArchiveString(s);
    return *this;
}
CArchive& CArchive::operator>>(CString& s) {
    ReadArchiveString(s);
    return *this;
}

void CArchive::WriteArchiveString(const CString& s) {
    const std::u16string& text = s.str();
    // Most strings are short and fit the buffer: mark, one-byte length and characters at once.
    if constexpr (std::endian::native == std::endian::little) {
        const size_t bytes = text.size() * 2;
        // Lengths from 255 up need the longer prefix, because a length byte of 0xFF announces a
        // wider field. The 4 bytes are the mark and the length.
        if (m_nMode == store && text.size() < 255 && m_buf.size() - m_pos >= 4 + bytes) {
            BYTE* p = m_buf.data() + m_pos;
            p[0] = 0xFF;
            p[1] = 0xFE;
            p[2] = 0xFF;
            p[3] = static_cast<BYTE>(text.size());
            std::memcpy(p + 4, text.data(), bytes);
            m_pos += 4 + bytes;
            return;
        }
    }
    // The mark and the length prefix, then the characters as they are held (UTF-16LE).
    BYTE head[18] = {0xFF, 0xFE, 0xFF};
    size_t n = 3;
    // Appends v to head, low byte first. A length of 300 becomes FF FE FF, FF, 2C 01. The longest
    // prefix takes 3 + 1 + 2 + 4 + 8 = 18 bytes, the size of head.
    auto put = [&](ULONGLONG v, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) head[n++] = static_cast<BYTE>(v >> (8 * i));
    };
    ULONGLONG len = text.size();
    if (len < 255) {
        put(len, 1);
    } else {
        put(0xFF, 1);
        // The limit is 0xFFFE, not 0xFFFF: after an FF byte the reader takes the word 0xFFFE for
        // the UTF-16 mark, so a length of 65534 moves to the 32-bit field.
        if (len < 0xFFFE) {
            put(len, 2);
        } else {
            put(0xFFFF, 2);
            if (len < 0xFFFFFFFFull) {
                put(len, 4);
            } else {
                put(0xFFFFFFFF, 4);
                put(len, 8);
            }
        }
    }
    Write(head, static_cast<UINT>(n));
    if constexpr (std::endian::native == std::endian::little) {
        Write(text.data(), static_cast<UINT>(text.size() * 2));
    } else {
        for (char16_t c : text) *this << static_cast<WORD>(c);
    }
}

CString CArchive::ReadArchiveString() {
    CString s;
    ReadArchiveString(s);
    return s;
}

void CArchive::ReadArchiveString(CString& s) {
    // Most strings are short UTF-16 ones wholly in the buffer: taken from it at once.
    if constexpr (std::endian::native == std::endian::little) {
        if (m_nMode == load && m_len - m_pos >= 4) {
            const BYTE* p = m_buf.data() + m_pos;
            // Nothing is consumed until the whole string is known to be buffered; otherwise the
            // general path below starts again at the same first byte.
            if (p[0] == 0xFF && p[1] == 0xFE && p[2] == 0xFF && p[3] < 0xFF && m_len - m_pos - 4 >= p[3] * 2u) {
                const size_t len = p[3];
                std::u16string& out = s.str();
                // In a file of UTF-16 strings and 32-bit fields the characters lie on even
                // offsets: copied once, without filling the string first.
                if (reinterpret_cast<std::uintptr_t>(p + 4) % alignof(char16_t) == 0) {
                    out.assign(reinterpret_cast<const char16_t*>(p + 4), len);
                } else {
                    out.resize(len);
                    std::memcpy(out.data(), p + 4, len * 2);
                }
                m_pos += 4 + len * 2;
                return;
            }
        }
    }
    // The length prefix, with the UTF-16 mark (FF FE FF) taken before the real length.
    bool unicode = false;
    ULONGLONG len;
    BYTE b;
    *this >> b;
    if (b < 0xFF) {
        len = b;
    } else {
        WORD w;
        *this >> w;
        // The mark's first FF was read as a length byte, and its other two, FE FF, make this word
        // in little-endian order. The real length starts after it, again with a single byte.
        if (w == 0xFFFE) {
            unicode = true;
            *this >> b;
            if (b < 0xFF) {
                len = b;
                goto have_length;
            }
            *this >> w;
        }
        if (w < 0xFFFF) {
            len = w;
        } else {
            DWORD d;
            *this >> d;
            if (d < 0xFFFFFFFF)
                len = d;
            else
                *this >> len;
        }
    }
have_length:
    // Lengths of 2^31 and more are refused, so the doubled byte count is at most 0xFFFFFFFE and
    // still fits the UINT that ReadExact takes.
    if (len & 0xFFFFFFFF80000000ull)
        AfxThrowArchiveException(CArchiveException::arithmeticOverflow, m_pFile->GetFilePath());
    ULONGLONG bytes = unicode ? len * 2 : len;
    // a length the file cannot hold is malformed: refuse before allocating
    if (bytes > BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
    if (!unicode) {
        m_narrow.resize(static_cast<size_t>(bytes));
        ReadExact(m_narrow.data(), static_cast<UINT>(bytes));
        s = CString(WideFromNarrowText(m_narrow));
        return;
    }
    std::u16string& out = s.str();
    out.resize(static_cast<size_t>(len));
    ReadExact(out.data(), static_cast<UINT>(bytes));
    if constexpr (std::endian::native != std::endian::little)
        for (char16_t& c : out) c = static_cast<char16_t>((c >> 8) | (c << 8));
}

int ReadArchiveCount(CArchive& ar, ULONGLONG minRecordSize) {
    int n = 0;
    ar >> n;
    // Dividing the bytes left avoids a product that could overflow. With 100 bytes left and
    // records of at least 8, a count of 12 passes and 13 is refused. A minimum size of 0 counts as
    // 1, and a count of 0 passes even at the end of the file.
    if (n < 0 || (n > 0 && static_cast<ULONGLONG>(n) > ar.BytesLeft() / (minRecordSize ? minRecordSize : 1)))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFile()->GetFilePath());
    return n;
}
