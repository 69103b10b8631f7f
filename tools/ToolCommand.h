#pragma once
// korvo-tool subcommands register themselves here; each lives in its own source file.

#include <string>
#include <vector>

using ToolCommandFn = int (*)(const std::vector<std::string>& args);

struct ToolCommandRegistrar {
    ToolCommandRegistrar(const char* name, const char* usage, ToolCommandFn fn);
};

#define KORVO_TOOL_COMMAND(ident, name, usage, fn) static ToolCommandRegistrar ident##_registrar(name, usage, fn)

/// Prints the message to standard error and returns 1: the tool's failure convention.
int ToolFail(const std::string& message);
