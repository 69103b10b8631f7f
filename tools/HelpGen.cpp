// Build step: the manual pages and the shell completion, made from the programs' help table.
//   korvo-help-gen man|completion korvo|korvo-tool DATE OUT

#include <cstdio>
#include <fstream>
#include <string>

#include "app/ProgramHelp.h"

// Renders one program's help table as a manual page or a bash completion script and writes it to
// OUT, returning 0 on success and 1 with a line on stderr otherwise.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: korvo-help-gen man|completion korvo|korvo-tool DATE OUT\n");
        return 1;
    }
    const std::string kind = argv[1], program = argv[2], date = argv[3], out = argv[4];
    const ProgramHelp* help = program == "korvo" ? &KorvoHelp() : program == "korvo-tool" ? &KorvoToolHelp() : nullptr;
    if (!help || (kind != "man" && kind != "completion")) {
        std::fprintf(stderr, "korvo-help-gen: unknown %s %s\n", kind.c_str(), program.c_str());
        return 1;
    }
    const std::string text = kind == "man" ? ManPage(*help, date) : BashCompletion(*help);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Checked after close() because buffered text may be written only then; a failed open ends
    // here too. Removing the file keeps half a page from passing as output.
    if (!file) {
        std::fprintf(stderr, "korvo-help-gen: cannot write %s\n", out.c_str());
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}
