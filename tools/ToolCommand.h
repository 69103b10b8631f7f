#pragma once
// korvo-tool subcommands register themselves here; each lives in its own source file.

#include <string>
#include <vector>

using ToolCommandFn = int (*)(const std::vector<std::string>& args);

// What a command does and takes is told in the help table (app/ProgramHelp.cpp), which --help,
// the manual page and the shell completion are made from.
struct ToolCommandRegistrar {
    ToolCommandRegistrar(const char* name, ToolCommandFn fn);
};

#define KORVO_TOOL_COMMAND(ident, name, fn) static ToolCommandRegistrar ident##_registrar(name, fn)

/// "usage: korvo-tool NAME ARGUMENTS" from the help table; a group's name alone lists its words.
std::string ToolUsage(const std::string& command);
/// Prints the message to standard error and returns 1: the tool's failure convention.
int ToolFail(const std::string& message);
