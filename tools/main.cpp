// korvo-tool: runs the program's document operations on files without a window.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/ToolCommand.h"

namespace {
struct Entry {
    std::string usage;
    ToolCommandFn fn;
};
// A function-local static is built on the first call, so registrars in other source files, whose
// construction order is not fixed, find a finished map.
std::map<std::string, Entry>& Commands() {
    static std::map<std::string, Entry> c;
    return c;
}
int Usage() {
    std::fprintf(stderr, "usage: korvo-tool COMMAND ...\n");
    for (const auto& [name, e] : Commands()) std::fprintf(stderr, "  korvo-tool %s\n", e.usage.c_str());
    return 1;
}
}  // namespace

ToolCommandRegistrar::ToolCommandRegistrar(const char* name, const char* usage, ToolCommandFn fn) {
    // A name registered twice keeps the later entry.
    Commands()[name] = Entry{usage, fn};
}

int ToolFail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end()) return Usage();
    // Drops the program and command names; args is empty when nothing follows them.
    std::vector<std::string> args(argv + 2, argv + argc);
    return it->second.fn(args);
}
