// A DVD folder's information files on arbitrary bytes, read as korvo-dvd-probe reads them. The
// input is VIDEO_TS.IFO, and from the first "DVDVIDEO-VTS" after its start on, VTS_01_0.IFO (a
// real pair, concatenated, is a seed). A crash here is one the helper process takes instead of
// the program; an answer must still be one the player can use.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dshow/DvdDisc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

namespace {
void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "cannot write the scratch IFO");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvo-fuzz-dvd-" + std::to_string(::getpid());
        ::mkdir(dir.c_str(), 0700);
        dir += "/VIDEO_TS";
        ::mkdir(dir.c_str(), 0700);
        return dir;
    }();
    static const char kVts[] = "DVDVIDEO-VTS";
    size_t split = size;
    for (size_t i = 1; i + sizeof kVts - 1 <= size; ++i)
        if (std::memcmp(data + i, kVts, sizeof kVts - 1) == 0) {
            split = i;
            break;
        }
    WriteFile(folder + "/VIDEO_TS.IFO", data, split);
    WriteFile(folder + "/VTS_01_0.IFO", data + split, size - split);

    DiscInfo info;
    if (ReadDiscInfoHere(folder, info)) {
        Check(!info.titleSeconds.empty() && info.titleSeconds.size() == info.chapters.size(),
              "titles without chapters");
        DiscInfo back;
        // What the helper prints, the player reads back the same (or refuses as a whole).
        if (ParseDiscInfo(FormatDiscInfo(info), back))
            Check(back.titleSeconds == info.titleSeconds && back.chapters == info.chapters &&
                      back.hasAudio == info.hasAudio && back.hasFirstPlay == info.hasFirstPlay,
                  "the answer changed on its way back");
    }
    return 0;
}
