// The cue-sheet reader on arbitrary bytes: the input is a sheet, and what follows a marker is
// written as "data.wav" beside it, so FILE lines can name a WAVE file of the fuzzer's making.
// A sheet is read or refused with a reason; every track read lies inside its file.

#include <sys/stat.h>

#include <filesystem>

#include "platform/core/CueSheet.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/CdImages.h"

using namespace korvo_fuzz;

namespace {
const std::string& Folder() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvo-fuzz-cue-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        korvo_test::WriteFile(d + "/a.bin", std::string(100 * 2352, '\0'));
        korvo_test::WriteFile(d + "/b.wav", korvo_test::WaveFile(std::string(50 * 2352, '\0')));
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    static const std::string marker("\nDATA\n", 6);
    const std::size_t at = input.find(marker);
    const std::string sheetText = input.substr(0, at);
    korvo_test::WriteFile(Folder() + "/data.wav",
                          at == std::string::npos ? std::string() : input.substr(at + marker.size()));
    CCueSheet sheet;
    std::string error;
    if (!ParseCueSheet(sheetText, Folder(), sheet, error)) {
        Check(!error.empty(), "refused without a reason");
        Check(sheet.tracks.empty() || !error.empty(), "refused with tracks");
        return 0;
    }
    Check(error.empty() || !sheet.tracks.empty(), "read with an error");
    Check(!sheet.tracks.empty(), "read with no track");
    int last = 0;
    for (const CCueTrack& t : sheet.tracks) {
        Check(t.nNumber > last, "track numbers not ascending");
        last = t.nNumber;
        Check(t.nLength > 0 && t.nLength % 4 == 0, "a track of no whole samples");
        struct stat st {};
        Check(::stat(t.strFile.c_str(), &st) == 0, "a track in a file that is not there");
        Check(t.nOffset + t.nLength <= static_cast<std::uint64_t>(st.st_size), "a track beyond its file");
    }
    return 0;
}
