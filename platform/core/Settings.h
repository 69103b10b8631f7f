#pragma once
// The program's own settings: one key=value file ("korvo.conf") beside the program, with
// built-in defaults. Holds what users and tests may point elsewhere (service hosts, sinks).

#include <map>
#include <mutex>
#include <string>

#include "platform/core/Types.h"

class CKorvoSettings {
public:
    /// The process-wide settings, loaded on first use from the start-up folder.
    static CKorvoSettings& Instance();
    /// Reads KEY=VALUE lines ('#' starts a comment); unknown keys are kept; false when unreadable.
    bool Load(const CString& fileName);
    /// The value, or the built-in default, or fallback when the key has no default.
    CString Get(const char* key, const CString& fallback = CString()) const;
    void Set(const char* key, const CString& value);
    /// Drops loaded and set values (tests).
    void Clear();

    /// Registers a built-in default (done once by each layer for its keys).
    static void SetDefault(const char* key, const CString& value);

private:
    // Workers (downloads, the station update) read settings while tests and the tool set them.
    mutable std::mutex m_mutex;  // guards m_values
    std::map<std::string, CString> m_values;
};
