#include "platform/core/Paths.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/File.h"

CString GetCurrentDirectoryString() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return CString();
    return CString::FromUtf8(buf);
}

CString PathJoin(const CString& folder, const CString& name) {
    if (folder.IsEmpty()) return name;
    char16_t last = folder[folder.GetLength() - 1];
    if (last == u'/' || last == u'\\') return folder + name;
    return folder + u"/" + name;
}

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
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return DirectoryExists(path);
}

bool CopyFileTo(const CString& source, const CString& target, bool failIfExists) {
    int in = ::open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string tgt = NativePath(target);
    int out = ::open(tgt.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    while (true) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        ssize_t off = 0;
        while (off < n) {
            ssize_t w = ::write(out, buf + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            off += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(tgt.c_str());  // never leave a half copy behind
    return ok;
}

CString GetEnvString(const char* name) {
    const char* v = std::getenv(name);
    return v ? CString::FromUtf8(v) : CString();
}

CString GetModuleFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return CString();
    std::string p(buf, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    return CString::FromUtf8(slash == std::string::npos ? p : p.substr(0, slash));
}
