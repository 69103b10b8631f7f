#pragma once
// A debug log on standard error, on only when the environment says KORVO_DEBUG=1, so that
// downloads and playback can explain a failure without a debugger.

/// True when the environment variable KORVO_DEBUG is "1" (read once).
bool IsDebugLogOn();

/// printf-style; writes one line to standard error prefixed "korvo: " when the log is on.
void DebugLog(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
