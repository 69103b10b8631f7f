// korvo-tool: runs the program's document operations on files without a window.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/ProgramHelp.h"
#include "tools/ToolCommand.h"

namespace {
// Registrars in other source files run before main in no fixed order. A static inside the function
// is built on its first use, so the map exists for whichever registrar comes first.
std::map<std::string, ToolCommandFn>& Commands() {
    static std::map<std::string, ToolCommandFn> c;
    return c;
}
int Usage() {
    // the synopsis: the help's first block
    const std::string help = HelpText(KorvoToolHelp());
    // The + 1 keeps the line break that ends the block: "a\nb\n\nc" gives "a\nb\n".
    std::fprintf(stderr, "%s\nkorvo-tool --help tells more.\n", help.substr(0, help.find("\n\n") + 1).c_str());
    return 1;
}
// Compares the registered commands with the help table in both directions. The help is printed in
// any case, but a mismatch makes the exit code 1.
int Help() {
    // Every command is in the help table, and everything there is a command.
    int missing = 0;
    for (const auto& [name, fn] : Commands()) {
        bool found = false;
        // Only the first word counts: "streams check" and "streams heal" both stand for the
        // command streams.
        for (const HelpCommand& c : KorvoToolHelp().commands)
            found = found || c.name.substr(0, c.name.find(' ')) == name;
        if (!found) missing += std::fprintf(stderr, "korvo-tool: the command %s has no help\n", name.c_str()) > 0;
    }
    for (const HelpCommand& c : KorvoToolHelp().commands)
        if (!Commands().count(c.name.substr(0, c.name.find(' '))))
            missing += std::fprintf(stderr, "korvo-tool: the help names %s, no command\n", c.name.c_str()) > 0;
    std::fputs(HelpText(KorvoToolHelp()).c_str(), stdout);
    return missing ? 1 : 0;
}
}  // namespace

// A name registered twice keeps the function registered last.
ToolCommandRegistrar::ToolCommandRegistrar(const char* name, ToolCommandFn fn) { Commands()[name] = fn; }

std::string ToolUsage(const std::string& command) {
    std::string words;
    for (const HelpCommand& c : KorvoToolHelp().commands) {
        if (c.name == command) return "usage: korvo-tool " + c.name + (c.synopsis.empty() ? "" : " ") + c.synopsis;
        // The added space makes this match whole words: "streams" finds "streams check" and adds
        // "check", while "stream" finds nothing.
        if (c.name.rfind(command + " ", 0) == 0)
            words += (words.empty() ? "" : "|") + c.name.substr(command.size() + 1);
    }
    return "usage: korvo-tool " + command + " " + words + " ...";
}

int ToolFail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") return Help();
    if (first == "--version") {
        std::printf("%s\n", VersionLine("korvo-tool").c_str());
        return 0;
    }
    // find rather than [], which would add an unknown name to the map.
    auto it = Commands().find(first);
    if (it == Commands().end()) {
        std::fprintf(stderr, "korvo-tool: unknown command %s\n", first.c_str());
        return Usage();
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    return it->second(args);
}
