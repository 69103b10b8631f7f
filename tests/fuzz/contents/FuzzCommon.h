#pragma once
// Shared by the Contents and user file fuzz targets: the input goes to a file of this process
// (the readers take file names), message boxes answer silently, and a broken property aborts.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/MessageBox.h"
#include "platform/core/String.h"

namespace korvo_fuzz_contents {

inline std::string ScratchPath(const char* kind) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/korvo-fuzz-" + kind + "-" + std::to_string(::getpid());
}

inline CString WriteInput(const char* kind, const uint8_t* data, size_t size) {
    std::string path = ScratchPath(kind);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return CString::FromUtf8(path);
}

inline std::string ReadBytes(const CString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void SilenceMessageBoxes() {
    static bool done = [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        return true;
    }();
    (void)done;
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace korvo_fuzz_contents
