/*
 * Gives each test its own folder on disk and builds the exact bytes of files by hand. TempDir
 * makes the folder and removes it, and its Write and Read go through WriteFile and ReadFile.
 * ReadBytes and WriteBytes use the same pair after turning the program's path into a native one.
 * Str16 puts a mark and a length before the output of Utf16Le.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/File.h"

namespace korvo_test {

fs::path MakeUniqueTempDir(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    fs::path dir =
        fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);  // left over by an earlier process of the same id
    fs::create_directories(dir);
    return dir;
}

TempDir::TempDir(const std::string& prefix) : path(MakeUniqueTempDir(prefix)) {}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form is used because a throw from a destructor would end the test program.
    fs::remove_all(path, ec);
}

CString TempDir::Str() const { return CString::FromUtf8(path.string()); }

CString TempDir::Str(const std::string& name) const { return CString::FromUtf8(P(name)); }

std::string TempDir::P(const std::string& name) const { return (path / name).string(); }

void TempDir::Write(const std::string& name, const std::string& bytes) const { WriteFile(path / name, bytes); }

std::string TempDir::Read(const std::string& name) const { return ReadFile(path / name); }

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const CString& name) { return ReadFile(fs::path(NativePath(name))); }

void WriteBytes(const CString& name, const std::string& bytes) { WriteFile(fs::path(NativePath(name)), bytes); }

std::string Utf16Le(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string I32(int v) {
    std::string s(4, '\0');
    // The shift works on the unsigned value, so negatives keep their bit pattern: -2 gives FE FF
    // FF FF.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string Str16(const std::u16string& s) {
    std::string out = "\xFF\xFE\xFF";
    // A length of 255 already needs the long form, because the byte FF announces it: 300
    // characters give FF 2C 01.
    if (s.size() < 255) {
        out += static_cast<char>(s.size());
    } else {
        out += '\xFF';
        out += static_cast<char>(s.size() & 0xFF);
        out += static_cast<char>(s.size() >> 8);
    }
    return out + Utf16Le(s);
}

std::string Str8(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

}  // namespace korvo_test
