/*
 * TempDir supplies a folder and full names inside it, WriteBytes lays down an input there, and
 * ReadBytes fetches what the tested code left, both without any translation of line ends.
 */
#pragma once
// Small helpers shared by the files/ tests: a unique temp folder per test, raw byte files.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/File.h"

namespace korvo_test {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one process.
    TempDir() {
        static std::atomic<int> counter{0};
        path =
            fs::temp_directory_path() / ("korvo-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw for a file system error, which would end
        // the program when raised in a destructor.
        fs::remove_all(path, ec);
    }
    // A copy would remove the folder while the original is still using it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    CString Str(const char* name) const { return CString::FromUtf8((path / name).string()); }
};

inline std::string ReadBytes(const CString& name) {
    std::ifstream in(NativePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const CString& name, const std::string& bytes) {
    std::ofstream out(NativePath(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// UTF-16LE bytes of an ASCII/BMP text.
inline std::string Utf16Le(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        // The low byte goes first by arithmetic, so the result does not depend on the byte order
        // of the machine.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

}  // namespace korvo_test
