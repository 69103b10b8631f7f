#include "app/WindowPlacement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

namespace {
// A whole decimal number that fits an int; anything else counts as missing.
bool ReadNumber(const CKorvoSettings& file, const char* key, int& out) {
    const std::string text = file.Get(key).ToUtf8();
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool CWindowPlacement::Load(const CString& path) {
    bValid = false;
    // the same key=value form as the program's settings, read by the same parser
    CKorvoSettings file;
    if (path.IsEmpty() || !file.Load(path)) return false;
    int nx, ny, ncx, ncy;
    if (!ReadNumber(file, "x", nx) || !ReadNumber(file, "y", ny) || !ReadNumber(file, "width", ncx) ||
        !ReadNumber(file, "height", ncy))
        return false;
    if (ncx < 100 || ncy < 100 || ncx > 100000 || ncy > 100000) return false;
    x = nx;
    y = ny;
    cx = ncx;
    cy = ncy;
    int n = 0;
    bMaximized = ReadNumber(file, "maximized", n) && n != 0;
    n = 0;
    nLeftWidth = ReadNumber(file, "left_width", n) && n > 0 ? n : 0;
    n = 0;
    bStatusBar = ReadNumber(file, "status_bar", n) && n != 0;
    bValid = true;
    return true;
}

bool CWindowPlacement::Save(const CString& path) const {
    if (path.IsEmpty()) return false;
    const std::string text = "x=" + std::to_string(x) + "\ny=" + std::to_string(y) + "\nwidth=" + std::to_string(cx) +
                             "\nheight=" + std::to_string(cy) + "\nmaximized=" + (bMaximized ? "1" : "0") +
                             "\nleft_width=" + std::to_string(nLeftWidth) + "\nstatus_bar=" + (bStatusBar ? "1" : "0") +
                             "\n";
    // written whole beside the old one, flushed and renamed over it, as every file of ours
    return WriteWholeFile(path, text);
}

CString CWindowPlacement::DefaultPath() {
    const CString folder = GetUserConfigFolder();
    return folder.IsEmpty() ? CString() : PathJoin(folder, u"window.conf");
}
