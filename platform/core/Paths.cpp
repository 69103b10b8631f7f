/*
 * Builds the paths the program works with and copies files without exposing half-written ones.
 * Failure is reported by an empty CString or false, so callers must test results before joining
 * them further. CopyFileTo and SameBytes share the block reader and the hole search;
 * KeepUnreadableCopy uses both, first to look for an identical earlier copy, then to make a new
 * one. The shipped-file folders rest on the executable's location and on IsInstalledProgram, whose
 * answer is fixed at its first call.
 */
#include "platform/core/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "KorvoInstallDirs.h"
#include "platform/core/File.h"

CString GetCurrentDirectoryString() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return CString();
    return CString::FromUtf8(buf);
}

// An existing "/" or "\" at the end is kept as the separator, so "a/" and "a" joined with "b" both
// give "a/b". An empty folder yields the bare name, not a path at the root.
CString PathJoin(const CString& folder, const CString& name) {
    if (folder.IsEmpty()) return name;
    char16_t last = folder[folder.GetLength() - 1];
    if (last == u'/' || last == u'\\') return folder + name;
    return folder + u"/" + name;
}

// stat follows symbolic links, so a link whose target is gone counts as absent here.
bool FileExists(const CString& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool DirectoryExists(const CString& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryTree(const CString& path) {
    std::string p = NativePath(path);
    if (p.empty()) return false;
    // Makes each parent before its child: "/a/b" gives "/a", then "/a/b". Starting at 1 keeps the
    // leading slash from producing an empty first part.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the end result is
    // checked to be a directory.
    return DirectoryExists(path);
}

namespace {
// Where the next bytes the file holds begin at or after pos: holes of a sparse file are
// skipped without reading them (a 1 GiB hole takes seconds to read as zeros). pos itself
// where the file system cannot tell.
off_t NextData(int fd, off_t pos, off_t size) {
    off_t data = ::lseek(fd, pos, SEEK_DATA);
    if (data >= 0) return data;
    // ENXIO means no data follows pos, so the rest is a hole and the search ends at size. Other
    // errors return pos, and the caller simply reads on from there.
    return errno == ENXIO ? size : pos;
}

// Reads up to n bytes at `at`; the count read, -1 on an error.
ssize_t ReadAt(int fd, char* buf, size_t n, off_t at) {
    while (true) {
        // pread takes its own offset, so the lseek in NextData does not disturb where blocks are
        // read.
        ssize_t r = ::pread(fd, buf, n, at);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

constexpr size_t kCopyBlock = 65536;

bool IsZero(const char* buf, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (buf[i]) return false;
    return true;
}
}  // namespace

bool CopyFileTo(const CString& source, const CString& target, bool failIfExists) {
    int in = ::open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    struct stat existing;
    // lstat looks at the name itself, so with failIfExists even a dangling link blocks the copy.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) ||
        (failIfExists && ::lstat(NativePath(target).c_str(), &existing) == 0)) {
        ::close(in);
        return false;
    }
    // Written as every file of ours: a copy cut short by a crash or a full disk is never
    // taken for the file. The holes of a sparse file stay holes; so do blocks of zeros.
    static thread_local char buf[kCopyBlock];
    bool ok = true;
    try {
        CAtomicFile out;
        // Thrown inside the try, so a failed open ends like a failed read or write: ok becomes
        // false and the destructor of out drops the temporary file.
        if (!out.Open(target)) AfxThrowFileException(CFileException::genericException, errno, target);
        off_t pos = NextData(in, 0, st.st_size);
        while (true) {
            ssize_t n = ReadAt(in, buf, kCopyBlock, pos);
            if (n < 0) AfxThrowFileException(CFileException::hardIO, errno, source);
            if (n == 0) break;
            if (!IsZero(buf, static_cast<size_t>(n))) {
                // Seeking over skipped ranges is what leaves holes in the target.
                out.Seek(pos, CFile::begin);
                out.Write(buf, static_cast<UINT>(n));
            }
            pos += n;
            // Past the size taken at the start no holes are sought, but reading goes on until 0
            // bytes come, so data appended meanwhile is copied too.
            if (pos < st.st_size) pos = NextData(in, pos, st.st_size);
        }
        // Skipped zeros at the end were never written, so the length must be set before Commit. A
        // file that is one 1 GiB hole writes no block and gets its whole size here.
        out.SetLength(static_cast<ULONGLONG>(pos));
        out.Commit();
    } catch (const CException&) { ok = false; }
    ::close(in);
    return ok;
}

namespace {
bool SameBytes(const std::string& a, const std::string& b) {
    int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat sa {
    }, sb{};
    bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    static thread_local char ba[kCopyBlock], bb[kCopyBlock];
    const off_t size = sa.st_size;
    off_t pos = 0;
    while (same && pos < size) {
        // where both files have a hole both read as zeros
        pos = std::min(NextData(fa, pos, size), NextData(fb, pos, size));
        if (pos >= size) break;
        ssize_t na = ReadAt(fa, ba, kCopyBlock, pos);
        ssize_t nb = ReadAt(fb, bb, kCopyBlock, pos);
        // A read of 0 before size means a file shrank meanwhile; that counts as different, as do
        // unequal read counts.
        if (na <= 0 || na != nb || std::memcmp(ba, bb, static_cast<size_t>(na)) != 0) same = false;
        pos += na;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}
}  // namespace

// Returns the path of the copy, found or new, and leaves the original in place.
CString KeepUnreadableCopy(const CString& path) {
    std::string file = NativePath(path);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CString();
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    std::string prefix = file.substr(slash == std::string::npos ? 0 : slash + 1) + ".unreadable-";
    // the same unreadable file at every start is kept once
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::string found;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            std::string other = folder + "/" + name;
            struct stat ost;
            if (::stat(other.c_str(), &ost) == 0 && S_ISREG(ost.st_mode) && ost.st_size == st.st_size &&
                SameBytes(file, other)) {
                found = other;
                break;
            }
        }
        ::closedir(dir);
        if (!found.empty()) return CString::FromUtf8(found);
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string kept = file + ".unreadable-" + stamp;
    // A second copy within the same second gets "-2", and so on up to "-99". If that is taken too,
    // failIfExists makes the copy fail instead of replacing it.
    for (int n = 2; n < 100 && FileExists(CString::FromUtf8(kept)); ++n)
        kept = file + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (CopyFileTo(path, CString::FromUtf8(kept), true)) return CString::FromUtf8(kept);
    return CString();
}

CString GetEnvString(const char* name) {
    const char* v = std::getenv(name);
    return v ? CString::FromUtf8(v) : CString();
}

CString GetModuleFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return CString();
    std::string p(buf, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    return CString::FromUtf8(slash == std::string::npos ? p : p.substr(0, slash));
}

CString GetUserConfigFolder() {
    CString base = GetEnvString("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored as if unset, and HOME is used.
    if (base.IsEmpty() || base[0] != u'/') {
        const CString home = GetEnvString("HOME");
        if (home.IsEmpty()) return CString();
        base = PathJoin(home, u".config");
    }
    const CString folder = PathJoin(base, u"Korvo");
    return CreateDirectoryTree(folder) ? folder : CString();
}

namespace {
// Relative to the executable's folder, normalised so that messages show plain paths.
CString BesideModule(const char* relative) {
    std::string p = GetModuleFolder().ToUtf8();
    std::string rel = relative;
    // Each leading "../" removes one folder: "/opt/app/bin" with "../share/x" gives
    // "/opt/app/share/x". At the root it stays "/".
    while (rel.rfind("../", 0) == 0) {
        size_t slash = p.rfind('/');
        p = slash == std::string::npos || slash == 0 ? std::string("/") : p.substr(0, slash);
        rel = rel.substr(3);
    }
    return PathJoin(CString::FromUtf8(p), CString::FromUtf8(rel));
}
}  // namespace

bool IsInstalledProgram() {
    // A "res" folder beside the executable wins, so a build tree is not taken for an installation
    // even when the data folder exists as well.
    static const bool installed = !DirectoryExists(PathJoin(GetModuleFolder(), u"res")) &&
                                  DirectoryExists(PathJoin(BesideModule(KORVO_REL_DATADIR), u"res"));
    return installed;
}

CString GetShippedFilesFolder() { return IsInstalledProgram() ? BesideModule(KORVO_REL_DATADIR) : GetModuleFolder(); }

CString GetIconThemeFolder() {
    return IsInstalledProgram() ? BesideModule(KORVO_REL_ICONDIR)
                                : PathJoin(PathJoin(GetModuleFolder(), u"res"), u"hicolor");
}

// startupDir matters only when the program is not installed.
CString GetFilterBaseFolder(const CString& startupDir) {
    return IsInstalledProgram() ? BesideModule(KORVO_REL_LIBDIR) : startupDir;
}
