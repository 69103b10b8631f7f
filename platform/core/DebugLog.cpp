/*
 * Formats a printf-style message into a string and hands it to standard error in one write, behind
 * a switch that is read from the environment once per process.
 */
#include "platform/core/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool IsDebugLogOn() {
    static const bool on = [] {
        const char* value = std::getenv("KORVO_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void DebugLog(const char* fmt, ...) {
    if (!IsDebugLogOn()) return;
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // vsnprintf uses up the argument list it gets, so the length is measured on a copy and args
    // stays fresh for the real formatting.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line = "korvo: ";
    if (n > 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(n));
        line += text;
    }
    va_end(args);
    // One write per line, so that lines of two threads do not interleave.
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
