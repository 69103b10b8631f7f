/*
 * Wraps POSIX descriptors and stdio streams in file classes that report errno values as
 * CFileException. A file written anew goes through a temporary one: OpenReplacement creates it
 * beside the target, the writes fill it, and FinishReplacement renames it over the target or
 * deletes it. CStdioFile takes this path when it is opened to create and truncate for writing,
 * CAtomicFile whenever the target is missing or a regular file. In both, a non-empty m_tempPath
 * means that a replacement is pending. It takes effect with CStdioFile::Close or
 * CAtomicFile::Commit, while their destructors call Abort and leave the target as it was.
 */
#include "platform/core/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

std::string NativePath(const CString& name) {
    std::string p = name.ToUtf8();
    for (auto& c : p)
        if (c == '\\') c = '/';
    return p;
}

namespace {
// Read-write is tested first and wins over modeWrite; with neither flag the file is opened for
// reading.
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
        // Creating empties an existing file unless modeNoTruncate is given too.
        if (!(f & CFile::modeNoTruncate)) flags |= O_TRUNC;
    }
    // A program started later must not inherit the descriptor, because a flock lock lasts as long
    // as a copy of it is open.
    return flags | O_CLOEXEC;
}

// Sharing modes become advisory locks: deny-write and exclusive take a shared or exclusive lock.
bool ApplyShareLock(int fd, UINT f) {
    // The sharing mode is a field of several bits, so it is cut out and compared as a whole.
    UINT share = f & 0x70;
    // With shareDenyWrite a writer takes the exclusive lock and a reader the shared one below: two
    // readers can coexist, a reader and a writer cannot. LOCK_NB makes a conflict fail at once
    // instead of waiting. Other errors than EWOULDBLOCK, such as a file system without locks, let
    // the open go on.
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

// A close error is lost here; call Close to have it reported.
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
    // POSIX lets a folder be opened for reading, so it has to be refused after the open.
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
    // Set after the checks have passed, so a failed Open leaves the object closed.
    m_fd = fd;
    return TRUE;
}

void CFile::Close() {
    if (m_fd >= 0) {
        int r = ::close(m_fd);
        // Cleared before the throw, or the destructor would close the same number again, which may
        // belong to another file by then.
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
    // One read may deliver less than asked, from a pipe for instance, so it is repeated. A result
    // below count therefore means the end of the file, and 0 that nothing was left.
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            // A signal interrupted the call before any data came; this is no error.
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
        // Without progress the loop would not end, so a zero result is reported as a full disk.
        if (n == 0) CFileException::ThrowOsError(ENOSPC, m_strFileName);
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    // A value other than begin and current counts from the end.
    int whence = from == begin ? SEEK_SET : (from == current ? SEEK_CUR : SEEK_END);
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const {
    // Moving by 0 from the current place reports the position without changing it.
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
    // EINVAL is the answer for descriptors that cannot be synced, such as pipes, and is let pass.
    if (m_fd >= 0 && fsync(m_fd) != 0 && errno != EINVAL) CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Remove(const CString& fileName) {
    if (::unlink(NativePath(fileName).c_str()) != 0) CFileException::ThrowOsError(errno, fileName);
}

void CFile::Rename(const CString& oldName, const CString& newName) {
    // An existing file called newName is replaced, as rename does on POSIX. An error names the old
    // file.
    if (::rename(NativePath(oldName).c_str(), NativePath(newName).c_str()) != 0)
        CFileException::ThrowOsError(errno, oldName);
}

BOOL CFile::GetStatus(const CString& fileName, CFileStatus& status) {
    struct stat st;
    // Links are followed, so the values describe the file they lead to. On FALSE status is left
    // untouched.
    if (::stat(NativePath(fileName).c_str(), &st) != 0) return FALSE;
    status.m_size = st.st_size;
    status.m_mtime = st.st_mtime;
    status.m_bDirectory = S_ISDIR(st.st_mode);
    status.m_szFullName = fileName;
    return TRUE;
}

// ---- replacing a file through a temporary one ----

namespace {
constexpr char kTempMark[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // what mkstemp puts in place of XXXXXX

// The file a chain of links ends at, so that replacing it keeps the links.
std::string ResolveLinks(std::string path) {
    // The bound ends a circle of links. A path that does not exist is returned as it is, so a new
    // file, or the missing file a link points to, can be created there.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // Some file systems report size 0 for a link, hence the fallback length.
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) return path;
        std::string link(buf.data(), static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        // A relative link counts from the link's own folder: "/a/list" pointing to "../b/list"
        // gives "/a/../b/list".
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

// Accepts the target's name, the mark and six letters or digits. "a.txt.tmp-Ab12Cd" has 16
// characters, so mark is 16 - 6 - 5 = 5, the length of "a.txt". An empty base accepts the
// leftovers of any target, but a name that starts with the mark is refused.
bool IsTempName(const std::string& name, const std::string& base) {
    size_t mark = name.size() >= kTempSuffixLength + 5 ? name.size() - kTempSuffixLength - 5 : std::string::npos;
    if (mark == std::string::npos || mark == 0 || name.compare(mark, 5, kTempMark) != 0) return false;
    if (!base.empty() && name.compare(0, mark, base) != 0) return false;
    if (!base.empty() && mark != base.size()) return false;
    for (size_t i = mark + 5; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

int RemoveTempFilesIn(const std::string& folder, const std::string& base) {
    // An empty folder name stands for the current directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (!IsTempName(name, base)) continue;
        std::string full = folder.empty() ? name : folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link or folder with a matching name stays.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// KORVO_TEST_WRITE_LIMIT=N: the process dies (SIGKILL) once N bytes went into replacement
// files, so that tests can cut a save at a chosen byte as a crash would.
long long TestWriteLimit() {
    // The variable is read once; unset or empty gives -1, which means no limit.
    static const long long limit = [] {
        const char* v = std::getenv("KORVO_TEST_WRITE_LIMIT");
        return v && *v ? std::atoll(v) : -1LL;
    }();
    return limit;
}

// How many of count bytes may still be written before the test limit; the caller writes
// those and then calls DieAtTestLimit.
size_t BytesBeforeTestLimit(size_t count) {
    // The total runs over the replacement files of the whole process. With limit 100 and 90 bytes
    // written, a request for 30 finds room for 10 and gets 10.
    static long long written = 0;
    long long limit = TestWriteLimit();
    if (limit < 0) return count;
    long long room = limit - written;
    size_t allowed = room <= 0 ? 0 : (static_cast<long long>(count) < room ? count : static_cast<size_t>(room));
    written += static_cast<long long>(allowed);
    return allowed;
}

[[noreturn]] void DieAtTestLimit() {
    ::raise(SIGKILL);
    // Keeps the promise of noreturn, as raise is declared to return.
    std::_Exit(137);
}

// A descriptor of -1 marks a replacement that could not be created.
struct Replacement {
    int fd = -1;
    std::string target, temp;
};

// A temporary file beside the (link-resolved) target, with the target's permissions;
// leftovers of earlier runs for the same target go first. fd -1 and errno on failure.
Replacement CreateReplacement(const CString& fileName) {
    Replacement r;
    r.target = ResolveLinks(NativePath(fileName));
    size_t slash = r.target.rfind('/');
    // "x" gives an empty folder, "/x" gives "/" and "/a/x" gives "/a".
    std::string folder = slash == std::string::npos ? std::string() : r.target.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? r.target : r.target.substr(slash + 1);
    RemoveTempFilesIn(folder, base);
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    std::string tmpl = r.target + kTempMark + std::string(kTempSuffixLength, 'X');
    // mkstemp writes the chosen name into its argument, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return r;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // mkstemp creates the file with mode 0600. It takes over the old file's mode, or 0644 when
    // there is none, so that the rename does not change who may read it.
    struct stat st;
    ::fchmod(fd, ::stat(r.target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    r.fd = fd;
    r.temp = buf.data();
    return r;
}

// Renames the written and closed temporary file over the target; 0 or errno (the
// temporary file is gone then).
int CommitReplacement(const std::string& temp, const std::string& target) {
    // The rename is one step: whoever opens the target finds the old content or the new, not a
    // part.
    if (::rename(temp.c_str(), target.c_str()) == 0) return 0;
    // Saved first because unlink may change errno.
    int err = errno;
    ::unlink(temp.c_str());
    return err;
}

// A replacement for fileName into fd, temp and target; on failure pError says why.
bool OpenReplacement(const CString& fileName, int& fd, std::string& temp, std::string& target, CFileException* pError) {
    Replacement r = CreateReplacement(fileName);
    if (r.fd < 0) {
        int err = errno;
        if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, fileName);
        return false;
    }
    // The outputs are set on success and keep their values on failure.
    fd = r.fd;
    temp = std::move(r.temp);
    target = std::move(r.target);
    return true;
}

// Ends a closed replacement: renamed over the target when err is 0, dropped otherwise; the
// error that remains, or 0.
int FinishReplacement(int err, std::string& temp, const std::string& target) {
    if (err)
        ::unlink(temp.c_str());
    else
        err = CommitReplacement(temp, target);
    // Cleared on success and failure alike, so that a later Abort has nothing to delete.
    temp.clear();
    return err;
}

int SyncAndClose(int fd) {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. The descriptor is closed even when the sync failed, and the first error
    // is the one returned.
    int err = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

// Devices and pipes (/dev/null, /dev/stdout) are written as they are.
bool ReplaceableTarget(const CString& fileName) {
    struct stat st;
    std::string path = NativePath(fileName);
    // A missing file counts as replaceable, since the rename will create it.
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}
}  // namespace

// An empty fileName removes the leftovers of any target in the folder.
int RemoveStaleTempFiles(const CString& folder, const CString& fileName) {
    return RemoveTempFilesIn(NativePath(folder), NativePath(fileName));
}

// ---- CStdioFile ----

CStdioFile::CStdioFile(const CString& fileName, UINT openFlags) {
    CFileException e;
    if (!Open(fileName, openFlags, &e)) throw e;
}

// A replacement that was not closed is dropped: the target keeps its old content.
CStdioFile::~CStdioFile() { Abort(); }

BOOL CStdioFile::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    Abort();
    // Opens that keep or read old content, such as appending or read-write, work on the file
    // itself.
    bool replace = (openFlags & modeWrite) && !(openFlags & modeReadWrite) && (openFlags & modeCreate) &&
                   !(openFlags & modeNoTruncate) && ReplaceableTarget(fileName);
    if (replace) {
        // A new text file replaces the old one only when it is complete.
        m_strFileName = fileName;
        if (!OpenReplacement(fileName, m_fd, m_tempPath, m_resolvedTarget, pError)) return FALSE;
    } else if (!CFile::Open(fileName, openFlags, pError)) {
        return FALSE;
    }
    // The mode has to fit the flags the descriptor was opened with. fdopen does not truncate, even
    // with "w"; that was left to the open. "a" sends each write to the end of the file.
    const char* mode;
    if (openFlags & modeReadWrite)
        mode = (openFlags & modeCreate) && !(openFlags & modeNoTruncate) ? "w+" : "r+";
    else if (openFlags & modeWrite)
        mode = (openFlags & modeNoTruncate) ? "a" : "w";
    else
        mode = "r";
    m_pStream = fdopen(m_fd, mode);
    if (!m_pStream) {
        // Taken before Abort, whose calls may change errno. Abort also removes the temporary file.
        int err = errno;
        Abort();
        if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, fileName);
        return FALSE;
    }
    m_nStdioFlags = openFlags;
    return TRUE;
}

void CStdioFile::Close() {
    if (!m_pStream && m_fd < 0) return;
    int err = 0;
    if (m_pStream) {
        // EIO stands in when errno is 0, so that a failure cannot pass as success.
        if (std::fflush(m_pStream) != 0) err = errno ? errno : EIO;
        // A sync is needed just for a replacement, which is renamed below.
        if (!err && !m_tempPath.empty() && ::fsync(fileno(m_pStream)) != 0 && errno != EINVAL) err = errno;
        // fclose closes the descriptor as well, so m_fd must not be closed separately.
        if (std::fclose(m_pStream) != 0 && !err) err = errno ? errno : EIO;
    } else if (::close(m_fd) != 0) {
        err = errno;
    }
    // The object is closed before anything can throw, and the destructor's Abort then finds
    // nothing to do.
    m_pStream = nullptr;
    m_fd = -1;
    if (!m_tempPath.empty()) err = FinishReplacement(err, m_tempPath, m_resolvedTarget);
    if (err) CFileException::ThrowOsError(err, m_strFileName);
}

void CStdioFile::Abort() {
    // The stream owns the descriptor once it exists; closing both would close it twice.
    if (m_pStream)
        std::fclose(m_pStream);
    else if (m_fd >= 0)
        ::close(m_fd);
    m_pStream = nullptr;
    m_fd = -1;
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    size_t n = std::fread(buffer, 1, count, m_pStream);
    // A short count without a stream error is the end of the file and is returned as it is.
    if (n < count && std::ferror(m_pStream)) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* buffer, UINT count) {
    // Files written directly do not count towards the test limit.
    size_t allowed = m_tempPath.empty() ? count : BytesBeforeTestLimit(count);
    if (std::fwrite(buffer, 1, allowed, m_pStream) != allowed)
        CFileException::ThrowOsError(errno ? errno : EIO, m_strFileName);
    if (allowed < count) {
        // The allowed bytes may still be in the stream's buffer, which the kill would discard.
        std::fflush(m_pStream);
        DieAtTestLimit();
    }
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
    // Bytes still in the buffer are not part of the size fstat reports, so they are written out
    // first.
    std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush() {
    // Hands the buffer to the system but does not force it to disk, unlike CFile::Flush.
    if (m_pStream && std::fflush(m_pStream) != 0) CFileException::ThrowOsError(errno, m_strFileName);
}

BOOL CStdioFile::ReadString(CString& line) {
    // Binary files hold UTF-16 with the low byte first: 41 00 is read as 0x0041, "A". A CR before
    // the LF stays in the line, and a single byte left at the end is dropped.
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
    // Tells an empty line, which returns TRUE, from the end of the file. A last line without LF is
    // still delivered.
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

// Adds no line end; the text must bring its own. In binary mode 0x20AC is written as AC 20, the
// order ReadString expects.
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

// The flags have no effect: the file is opened for writing, as a replacement wherever possible.
BOOL CAtomicFile::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    Abort();
    m_strTarget = fileName;
    m_strFileName = fileName;
    (void)openFlags;
    // A device or a pipe (/dev/null, /dev/stdout) is written as it is: renaming a file over it
    // would replace the device itself.
    if (!ReplaceableTarget(fileName)) return CFile::Open(fileName, modeWrite, pError);
    return OpenReplacement(fileName, m_fd, m_tempPath, m_resolvedTarget, pError) ? TRUE : FALSE;
}

void CAtomicFile::Write(const void* buffer, UINT count) {
    size_t allowed = m_tempPath.empty() ? count : BytesBeforeTestLimit(count);
    CFile::Write(buffer, static_cast<UINT>(allowed));
    // CFile::Write has no buffer of its own, so the allowed bytes are already with the system.
    if (allowed < count) DieAtTestLimit();
}

void CAtomicFile::Commit() {
    // A second Commit, or one after Abort, does nothing.
    if (m_fd < 0) return;
    if (m_tempPath.empty()) {
        CFile::Close();
        return;
    }
    int fd = m_fd;
    // SyncAndClose closes the descriptor whatever happens, so the object gives it up first.
    m_fd = -1;
    int err = FinishReplacement(SyncAndClose(fd), m_tempPath, m_resolvedTarget);
    // By now the temporary file is gone and the target has its old content.
    if (err) CFileException::ThrowOsError(err, m_strTarget);
}

// Does nothing after a Commit, so the destructor can call it in either case.
void CAtomicFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

bool WriteWholeFile(const CString& fileName, const std::string& bytes) {
    try {
        // The object lives inside the try block, so a throw from Write or Commit destroys it and
        // drops the temporary file before false is returned.
        CAtomicFile file;
        if (!file.Open(fileName)) return false;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Commit();
    } catch (const CException&) { return false; }
    return true;
}
