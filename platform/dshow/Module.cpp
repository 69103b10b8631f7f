/*
 * Loads shared libraries through dlopen and looks up their exports through dlsym, turning failures
 * into Win32 error numbers kept per thread. A success leaves the earlier number in place, so read
 * it only after a null result.
 */
#include "platform/dshow/Module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/core/File.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HMODULE LoadLibrary(const CString& path) {
    std::string native = NativePath(path);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // A bare name would make dlopen search the library path; a filter is always a file path.
    if (native.find('/') == std::string::npos) native = "./" + native;
    // RTLD_NOW resolves undefined functions here, so a library with a missing dependency fails at
    // load and not at a later call.
    void* h = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return h;
}

HMODULE AfxLoadLibrary(const CString& path) { return LoadLibrary(path); }

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ::dlerror();
    void* p = ::dlsym(module, name);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return p;
}
