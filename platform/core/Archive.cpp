#include "platform/core/Archive.h"

#include <cstring>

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

ULONGLONG CArchive::BytesLeft() const {
    ULONGLONG buffered = m_len - m_pos;
    return m_nFileLength > m_nFilePos ? m_nFileLength - m_nFilePos + buffered : buffered;
}

void CArchive::Write(const void* buffer, UINT count) {
    if (m_nMode != store) AfxThrowArchiveException(CArchiveException::readOnly, m_pFile->GetFilePath());
    auto* in = static_cast<const BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos == m_buf.size()) Flush();
        size_t n = std::min<size_t>(count - done, m_buf.size() - m_pos);
        std::memcpy(m_buf.data() + m_pos, in + done, n);
        m_pos += n;
        done += static_cast<UINT>(n);
    }
}

namespace {
template <typename T>
void PutLE(CArchive& ar, T v) {
    BYTE b[sizeof(T)];
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<BYTE>(u >> (8 * i));
    ar.Write(b, sizeof(T));
}
template <typename T>
T GetLE(CArchive& ar) {
    BYTE b[sizeof(T)];
    ar.ReadExact(b, sizeof(T));
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i);
    return static_cast<T>(u);
}
}  // namespace

CArchive& CArchive::operator<<(BYTE v) {
    PutLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(WORD v) {
    PutLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(int v) {
    PutLE(*this, static_cast<int32_t>(v));
    return *this;
}
CArchive& CArchive::operator<<(DWORD v) {
    PutLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG v) {
    PutLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG v) {
    PutLE(*this, v);
    return *this;
}
CArchive& CArchive::operator<<(const CString& s) {
    WriteArchiveString(s);
    return *this;
}
CArchive& CArchive::operator>>(BYTE& v) {
    v = GetLE<BYTE>(*this);
    return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
    v = GetLE<WORD>(*this);
    return *this;
}
CArchive& CArchive::operator>>(int& v) {
    v = GetLE<int32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
    v = GetLE<DWORD>(*this);
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& v) {
    v = GetLE<LONGLONG>(*this);
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& v) {
    v = GetLE<ULONGLONG>(*this);
    return *this;
}
CArchive& CArchive::operator>>(CString& s) {
    s = ReadArchiveString();
    return *this;
}

void CArchive::WriteArchiveString(const CString& s) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    ULONGLONG n = static_cast<ULONGLONG>(s.GetLength());
    if (n < 255) {
        *this << static_cast<BYTE>(n);
    } else {
        *this << static_cast<BYTE>(0xFF);
        if (n < 0xFFFE) {
            *this << static_cast<WORD>(n);
        } else {
            *this << static_cast<WORD>(0xFFFF);
            if (n < 0xFFFFFFFFull)
                *this << static_cast<DWORD>(n);
            else
                *this << static_cast<DWORD>(0xFFFFFFFF) << n;
        }
    }
    std::string bytes;
    bytes.reserve(s.str().size() * 2);
    for (char16_t c : s.str()) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

CString CArchive::ReadArchiveString() {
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
    if (len & 0xFFFFFFFF80000000ull)
        AfxThrowArchiveException(CArchiveException::arithmeticOverflow, m_pFile->GetFilePath());
    ULONGLONG bytes = unicode ? len * 2 : len;
    // a length the file cannot hold is malformed: refuse before allocating
    if (bytes > BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
    std::string raw(static_cast<size_t>(bytes), '\0');
    ReadExact(raw.data(), static_cast<UINT>(bytes));
    if (!unicode) return CString(WideFromNarrowText(raw));
    std::u16string out(static_cast<size_t>(len), u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                       (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    return CString(std::move(out));
}
