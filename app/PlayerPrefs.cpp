/*
 * Turns the playback preferences into key=value lines and back. Load checks each value by itself,
 * so one bad line costs only that setting. Load and Save spell out the same four keys, and a key
 * renamed in one must be renamed in the other.
 */
#include "app/PlayerPrefs.h"

#include <cstdlib>
#include <string>

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

namespace {
// A whole number in [lo, hi]; anything else counts as missing.
bool ReadInRange(const CKorvoSettings& file, const char* key, int lo, int hi, int& out) {
    const std::string text = file.Get(key).ToUtf8();
    // Six characters at most keep strtol far from overflow, so errno needs no look.
    if (text.empty() || text.size() > 6) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Trailing text rejects the whole value: "80%" stops at the '%', and the volume stays as it
    // was.
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool CPlayerPrefs::Load(const CString& path) {
    CKorvoSettings file;
    if (path.IsEmpty() || !file.Load(path)) return false;
    int n = 0;
    if (ReadInRange(file, "volume", 0, 100, n)) nVolume = n;
    if (ReadInRange(file, "repeat", 0, 2, n)) repeat = static_cast<RepeatMode>(n);
    if (ReadInRange(file, "shuffle", 0, 1, n)) bShuffle = n != 0;
    if (ReadInRange(file, "play_on", 0, 1, n)) bPlayOn = n != 0;
    return true;
}

bool CPlayerPrefs::Save(const CString& path) const {
    if (path.IsEmpty()) return false;
    const std::string text = "volume=" + std::to_string(nVolume) +
                             "\nrepeat=" + std::to_string(static_cast<int>(repeat)) +
                             "\nshuffle=" + (bShuffle ? "1" : "0") + "\nplay_on=" + (bPlayOn ? "1" : "0") + "\n";
    return WriteWholeFile(path, text);
}

CString CPlayerPrefs::DefaultPath() {
    const CString folder = GetUserConfigFolder();
    return folder.IsEmpty() ? CString() : PathJoin(folder, u"player.conf");
}

bool CPlayerPrefs::KeepVolume() {
    // The default goes in before the read; whatever differs from "0" then counts as on.
    CKorvoSettings::SetDefault(kKeepVolumeKey, CString("1"));
    return CKorvoSettings::Instance().Get(kKeepVolumeKey) != u"0";
}
