#pragma once
// Runs korvo-tool from a test: in a folder (its start-up folder), bounded by a time-out, with
// its output captured.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RadioTestUtil.h"

namespace radiotest {
struct Result {
    int code;
    std::string out, err;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs korvo-tool in the folder (its start-up folder), bounded by a time-out.
inline Result Tool(const fs::path& dir, const std::vector<std::string>& args) {
    std::string cmd = "cd " + Quote(dir.string()) + " && timeout 120 " + Quote(KORVO_TOOL_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((dir / "tool.out").string()) + " 2>" + Quote((dir / "tool.err").string());
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir / "tool.out"), ReadFile(dir / "tool.err")};
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> v;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        v.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return v;
}

}  // namespace radiotest
