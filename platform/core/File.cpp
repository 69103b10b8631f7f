#include "platform/core/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string NativePath(const CString& name) {
    std::string p = name.ToUtf8();
    for (auto& c : p)
        if (c == '\\') c = '/';
    return p;
}

namespace {
int PosixFlags(UINT f) {
    int flags = 0;
    if (f & CFile::modeReadWrite)
        flags = O_RDWR;
    else if (f & CFile::modeWrite)
        flags = O_WRONLY;
    else
        flags = O_RDONLY;
    if (f & CFile::modeCreate) {
        flags |= O_CREAT;
        if (!(f & CFile::modeNoTruncate)) flags |= O_TRUNC;
    }
    return flags | O_CLOEXEC;
}

// Sharing modes become advisory locks: deny-write and exclusive take a shared or exclusive lock.
bool ApplyShareLock(int fd, UINT f) {
    UINT share = f & 0x70;
    if (share == CFile::shareExclusive ||
        ((f & (CFile::modeWrite | CFile::modeReadWrite)) && share == CFile::shareDenyWrite))
        return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (share == CFile::shareDenyWrite) return flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    return true;
}
}  // namespace

CFile::CFile(const CString& fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e)) throw e;
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    if (m_fd >= 0) Abort();
    m_strFileName = fileName;
    std::string path = NativePath(fileName);
    int fd = ::open(path.c_str(), PosixFlags(openFlags), 0644);
    if (fd < 0) {
        if (pError) *pError = CFileException(CFileException::OsErrorToException(errno), errno, fileName);
        return FALSE;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (pError) *pError = CFileException(CFileException::accessDenied, EISDIR, fileName);
        return FALSE;
    }
    if (!ApplyShareLock(fd, openFlags)) {
        ::close(fd);
        if (pError) *pError = CFileException(CFileException::sharingViolation, EWOULDBLOCK, fileName);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

void CFile::Close() {
    if (m_fd >= 0) {
        int r = ::close(m_fd);
        m_fd = -1;
        if (r != 0) CFileException::ThrowOsError(errno, m_strFileName);
    }
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    size_t done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0) CFileException::ThrowOsError(ENOSPC, m_strFileName);
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const {
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (fstat(m_fd, &st) != 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength) {
    if (ftruncate(m_fd, static_cast<off_t>(newLength)) != 0) CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Flush() {
    if (m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL) CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Remove(const CString& fileName) {
    if (::unlink(NativePath(fileName).c_str()) != 0) CFileException::ThrowOsError(errno, fileName);
}

void CFile::Rename(const CString& oldName, const CString& newName) {
    if (::rename(NativePath(oldName).c_str(), NativePath(newName).c_str()) != 0)
        CFileException::ThrowOsError(errno, oldName);
}

BOOL CFile::GetStatus(const CString& fileName, CFileStatus& status) {
    struct stat st;
    if (::stat(NativePath(fileName).c_str(), &st) != 0) return FALSE;
    status.m_size = st.st_size;
    status.m_mtime = st.st_mtime;
    status.m_bDirectory = S_ISDIR(st.st_mode);
    status.m_szFullName = fileName;
    return TRUE;
}

// ---- CStdioFile ----

CStdioFile::CStdioFile(const CString& fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e)) throw e;
}

CStdioFile::~CStdioFile() {
    if (m_pStream) std::fclose(m_pStream);
    m_pStream = nullptr;
    m_fd = -1;
}

BOOL CStdioFile::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    if (!CFile::Open(fileName, openFlags, pError)) return FALSE;
    const char* mode;
    if (openFlags & modeReadWrite)
        mode = (openFlags & modeCreate) && !(openFlags & modeNoTruncate) ? "w+" : "r+";
    else if (openFlags & modeWrite)
        mode = (openFlags & modeNoTruncate) ? "a" : "w";
    else
        mode = "r";
    m_pStream = fdopen(m_fd, mode);
    if (!m_pStream) {
        int err = errno;
        CFile::Abort();
        if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, fileName);
        return FALSE;
    }
    m_nStdioFlags = openFlags;
    return TRUE;
}

void CStdioFile::Close() {
    if (m_pStream) {
        int r = std::fclose(m_pStream);
        m_pStream = nullptr;
        m_fd = -1;
        if (r != 0) CFileException::ThrowOsError(errno, m_strFileName);
    }
}

void CStdioFile::Abort() {
    if (m_pStream) std::fclose(m_pStream);
    m_pStream = nullptr;
    m_fd = -1;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    size_t n = std::fread(buffer, 1, count, m_pStream);
    if (n < count && std::ferror(m_pStream)) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* buffer, UINT count) {
    if (std::fwrite(buffer, 1, count, m_pStream) != count)
        CFileException::ThrowOsError(errno ? errno : EIO, m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    if (fseeko(m_pStream, offset, whence) != 0) CFileException::ThrowOsError(errno, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const {
    off_t r = ftello(m_pStream);
    if (r < 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CStdioFile::GetLength() const {
    std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush() {
    if (m_pStream && std::fflush(m_pStream) != 0) CFileException::ThrowOsError(errno, m_strFileName);
}

BOOL CStdioFile::ReadString(CString& line) {
    if (m_nStdioFlags & typeBinary) {
        // unlocked reads: a locked call per character is most of the cost of a long file
        std::u16string s;
        bool any = false;
        int lo, hi;
        while ((lo = getc_unlocked(m_pStream)) != EOF && (hi = getc_unlocked(m_pStream)) != EOF) {
            any = true;
            char16_t c = static_cast<char16_t>(lo | (hi << 8));
            if (c == u'\n') break;
            s += c;
        }
        if (!any) return FALSE;
        line = CString(std::move(s));
        return TRUE;
    }
    std::string bytes;
    int c;
    bool any = false;
    while ((c = getc_unlocked(m_pStream)) != EOF) {
        any = true;
        if (c == '\n') break;
        bytes += static_cast<char>(c);
    }
    if (!any) return FALSE;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();  // text mode delivers CR LF as LF
    line = CString(WideFromNarrowText(bytes));
    return TRUE;
}

void CStdioFile::WriteString(const CString& text) {
    if (m_nStdioFlags & typeBinary) {
        std::string bytes;
        for (char16_t c : text.str()) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        Write(bytes.data(), static_cast<UINT>(bytes.size()));
    } else {
        std::string bytes = NarrowFromWideText(text.str());
        Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
}

// ---- CAtomicFile ----

CAtomicFile::~CAtomicFile() { Abort(); }

BOOL CAtomicFile::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    Abort();
    m_strTarget = fileName;
    m_strFileName = fileName;
    std::string target = NativePath(fileName);
    std::string tmpl = target + ".tmp-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        if (pError) *pError = CFileException(CFileException::OsErrorToException(errno), errno, fileName);
        return FALSE;
    }
    (void)openFlags;
    // keep the permissions of the file being replaced, else the usual ones
    struct stat st;
    fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    m_fd = fd;
    m_tempPath = buf.data();
    return TRUE;
}

void CAtomicFile::Commit() {
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    int err = 0;
    if (fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(m_tempPath.c_str(), NativePath(m_strTarget).c_str()) != 0) err = errno;
    if (err) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        CFileException::ThrowOsError(err, m_strTarget);
    }
    m_tempPath.clear();
}

void CAtomicFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}
