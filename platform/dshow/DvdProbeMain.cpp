// korvo-dvd-probe FOLDER: reads a DVD folder's structure and prints it for the player (see
// ReadDiscInfo). Exit status 0 with the answer, 1 when the folder holds no DVD.

#include <cstdio>

#include "platform/dshow/DvdDisc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: korvo-dvd-probe VIDEO_TS-FOLDER\n", stderr);
        return 2;
    }
    DiscInfo info;
    if (!ReadDiscInfoHere(argv[1], info)) return 1;
    std::fputs(FormatDiscInfo(info).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
