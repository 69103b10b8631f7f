// The resume store on arbitrary bytes: no crash; what it keeps is within its limits (positive
// seconds, no file twice, at most the entry limit), and what it writes reads back the same.

#include <set>
#include <sstream>

#include "files/ResumeStore.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString path = WriteInput("resume", data, size);
    CResumeStore store(path);
    store.Load();
    Check(store.GetCount() <= CResumeStore::kMaxEntries, "more entries than the limit");
    Check(store.Save(), "write of a read store");
    const std::string written = ReadBytes(path);
    // one line per entry, each as the store answers for it
    std::istringstream lines(written);
    std::string line;
    std::set<std::string> files;
    int count = 0;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        Check(tab != std::string::npos && tab > 0, "a written line without its position");
        const int seconds = std::atoi(line.substr(0, tab).c_str());
        Check(seconds > 0, "a remembered position that is not positive");
        Check(files.insert(line.substr(tab + 1)).second, "a file remembered twice");
        Check(store.Find(CString::FromUtf8(line.substr(tab + 1))) == seconds, "a written line the store does not hold");
        ++count;
    }
    Check(count == store.GetCount(), "a written file of other entries than the store's");
    CResumeStore again(path);
    again.Load();
    Check(again.GetCount() == store.GetCount(), "entries lost in a write and read");
    Check(again.Save(), "second write");
    Check(ReadBytes(path) == written, "write, read, write differs");
    return 0;
}
