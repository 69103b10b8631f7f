#pragma once
// libcurl, loaded by the first download rather than by the program's start: with the TLS,
// Kerberos and LDAP libraries it brings, loading it took a third of the windowed program's
// time before its first line ran, and most starts download nothing.

#include <curl/curl.h>

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    // One value after the option, of the type the option's number range gives.
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* curl);
    void (*easy_cleanup)(CURL* curl);
    const char* (*easy_strerror)(CURLcode code);
    CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...);
};

/// The loaded library (loaded once, on the first call, from any thread), or null when it
/// cannot be loaded; the reason then goes to the debug log.
const CurlLibrary* LoadCurlLibrary();
