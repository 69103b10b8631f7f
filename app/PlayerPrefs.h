#pragma once
// What the player keeps between runs: the volume (when the keep_volume setting is on), how a
// list plays on (play on, repeat, shuffle). A small key=value file of the settings file's form in the
// user's configuration folder.

#include "platform/core/Types.h"

/// Settings key: "0" makes every item start at 50 % again; by default the last volume stays.
constexpr const char* kKeepVolumeKey = "keep_volume";

enum class RepeatMode { Off = 0, One = 1, All = 2 };

struct CPlayerPrefs {
    int nVolume = 50;
    RepeatMode repeat = RepeatMode::Off;
    bool bShuffle = false;
    /// An item's end starts the next row of its list (Repeat One and All do too); off, an end
    /// stops as it always did.
    bool bPlayOn = false;

    /// Reads the file; what is absent or out of range keeps its default. False when unreadable.
    bool Load(const CString& path);
    /// Writes it whole (a temporary file renamed over the old one); false on failure.
    bool Save(const CString& path) const;
    /// "player.conf" in the user's configuration folder, or empty when there is none.
    static CString DefaultPath();
    /// Whether the keep_volume setting is on (its default: on).
    static bool KeepVolume();
};
