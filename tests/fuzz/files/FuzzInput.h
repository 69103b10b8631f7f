#pragma once
// The readers take file names: a fuzz input is written to a file of this process first.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/String.h"

namespace korvo_fuzz {

/// Writes the bytes to this process's scratch file (one per input kind) and returns its name.
inline CString WriteInput(const char* kind, const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }();
    std::string path = dir + "/korvo-fuzz-" + kind + "-" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return CString::FromUtf8(path);
}

}  // namespace korvo_fuzz
