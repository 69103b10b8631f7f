// window.conf on arbitrary bytes: no crash; a placement read is within the limits the window
// relies on, and what it writes reads back the same.

#include "app/WindowPlacement.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString path = WriteInput("window", data, size);
    CWindowPlacement read;
    if (!read.Load(path)) {
        Check(!read.bValid, "a refused file left a placement");
        return 0;
    }
    Check(read.bValid, "a read placement not marked whole");
    Check(read.cx >= 100 && read.cy >= 100 && read.cx <= 100000 && read.cy <= 100000, "size out of range");
    Check(read.nLeftWidth >= 0, "negative splitter width");
    Check(read.Save(path), "write of a read placement");
    const std::string written = ReadBytes(path);
    CWindowPlacement again;
    Check(again.Load(path), "read of a written placement");
    Check(again.x == read.x && again.y == read.y && again.cx == read.cx && again.cy == read.cy &&
              again.bMaximized == read.bMaximized && again.nLeftWidth == read.nLeftWidth &&
              again.bStatusBar == read.bStatusBar,
          "a placement changed in a write and read");
    Check(again.Save(path) && ReadBytes(path) == written, "write, read, write differs");
    return 0;
}
