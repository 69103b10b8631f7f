#pragma once
// Shared by the fuzz targets: the readers take file names, so an input goes to a scratch file of
// this process first; message boxes answer silently; a broken property aborts, which libFuzzer
// and the replay both report.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/MessageBox.h"
#include "platform/core/String.h"
#include "tests/support/TestSupport.h"

namespace korvo_fuzz {

using korvo_test::ReadBytes;

/// Writes the bytes to this process's scratch file for the kind of input and returns its name.
inline CString WriteInput(const char* kind, const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp");
    }();
    CString path = CString::FromUtf8(dir + "/korvo-fuzz-" + kind + "-" + std::to_string(::getpid()));
    korvo_test::WriteBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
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

/// True when the text holds a C0 or C1 control character.
inline bool HasControl(const CString& s) {
    for (char16_t c : s.str())
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return false;
}

}  // namespace korvo_fuzz
