#pragma once
// Shared by the radio fuzz targets: inputs go to a file of this process (the readers take file
// names), statuses and boxes go nowhere, and a broken property aborts.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/MessageBox.h"
#include "platform/core/String.h"

namespace korvo_fuzz_radio {

inline CString WriteInput(const char* kind, const uint8_t* data, size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/korvo-fuzz-radio-" + kind + "-" + std::to_string(::getpid());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return CString::FromUtf8(path);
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

inline bool HasControl(const CString& s) {
    for (char16_t c : s.str())
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return false;
}

}  // namespace korvo_fuzz_radio
