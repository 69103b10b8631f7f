#pragma once
// Scaffolding shared by the test programs: a private temporary folder per test, whole files
// read and written as bytes, and byte builders for hand-made files.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/String.h"

namespace korvo_test {

namespace fs = std::filesystem;

/// Makes a new, empty folder under the system temporary folder. The name holds the process id
/// and a counter, so tests running in parallel (in one process or many) never share one.
fs::path MakeUniqueTempDir(const std::string& prefix = "korvo-test");

/// A unique temporary folder that is removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "korvo-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder itself.
    CString Str() const;
    /// A name inside the folder, as the program's string and as a UTF-8 path.
    CString Str(const std::string& name) const;
    std::string P(const std::string& name) const;
    /// Writes or reads a whole file inside the folder.
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

    fs::path path;
};

/// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const fs::path& p);
/// Replaces the file with the bytes, making its folders first.
void WriteFile(const fs::path& p, const std::string& bytes);

/// The same for a name in the program's form ("\" accepted as a separator).
std::string ReadBytes(const CString& name);
void WriteBytes(const CString& name, const std::string& bytes);

/// UTF-16LE bytes of a text, without a mark.
std::string Utf16Le(std::u16string_view s);

// Byte builders for hand-made archive files (little-endian, as CArchive writes them).
/// A 32-bit integer.
std::string I32(int v);
/// An archive string in its Unicode form: FF FE FF, the length (one byte, or FF and a WORD),
/// then UTF-16LE. Lengths up to 0xFFFE.
std::string Str16(const std::u16string& s);
/// An archive string in its 8-bit form: a length byte and the bytes (shorter than 255).
std::string Str8(const std::string& s);

}  // namespace korvo_test
