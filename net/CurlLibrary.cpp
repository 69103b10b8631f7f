#include "net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/core/DebugLog.h"

namespace {
template <typename F>
bool Resolve(void* handle, const char* name, F& fn) {
    fn = reinterpret_cast<F>(::dlsym(handle, name));
    if (!fn) DebugLog("libcurl: %s is missing: %s", name, ::dlerror());
    return fn != nullptr;
}

const CurlLibrary* Load() {
    // The name the build linked against, so the loaded library is the one the headers are of.
    void* handle = ::dlopen(KORVO_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        DebugLog("libcurl: %s", ::dlerror());
        return nullptr;
    }
    static CurlLibrary lib;
    bool ok = Resolve(handle, "curl_global_init", lib.global_init) &&
              Resolve(handle, "curl_global_cleanup", lib.global_cleanup) &&
              Resolve(handle, "curl_easy_init", lib.easy_init) &&
              Resolve(handle, "curl_easy_setopt", lib.easy_setopt) &&
              Resolve(handle, "curl_easy_perform", lib.easy_perform) &&
              Resolve(handle, "curl_easy_cleanup", lib.easy_cleanup) &&
              Resolve(handle, "curl_easy_strerror", lib.easy_strerror) &&
              Resolve(handle, "curl_easy_getinfo", lib.easy_getinfo);
    // Never unloaded: the TLS libraries under it keep process-wide state.
    return ok ? &lib : nullptr;
}
}  // namespace

const CurlLibrary* LoadCurlLibrary() {
    static std::once_flag once;
    static const CurlLibrary* lib = nullptr;
    std::call_once(once, [] { lib = Load(); });
    return lib;
}
