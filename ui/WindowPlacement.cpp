/*
 * Reads and writes the window's placement as lines of key=value. Load checks the values before it
 * sets bValid, so callers must look at that flag before they use the fields; Save replaces the
 * file in one step.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/Paths.h"

bool CWindowPlacement::Load(const CString& path) {
    bValid = false;
    std::ifstream in(path.ToUtf8());
    if (!in) return false;
    std::map<std::string, int> values;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        try {
            size_t used = 0;
            const int v = std::stoi(line.substr(eq + 1), &used);
            // The whole rest of the line must be a number: "12px" uses 2 of 4 characters and is
            // ignored.
            if (used == line.size() - eq - 1) values[line.substr(0, eq)] = v;
        } catch (...) {
            // not a number: the key counts as missing
        }
    }
    for (const char* key : {"x", "y", "width", "height"})
        if (!values.count(key)) return false;
    x = values["x"];
    y = values["y"];
    cx = values["width"];
    cy = values["height"];
    if (cx < 100 || cy < 100 || cx > 100000 || cy > 100000) return false;
    // The maximised state and the status bar are optional: a missing key reads as 0, which means
    // off.
    bMaximized = values["maximized"] != 0;
    nLeftWidth = values.count("left_width") ? std::max(0, values["left_width"]) : 0;
    bStatusBar = values["status_bar"] != 0;
    bValid = true;
    return true;
}

bool CWindowPlacement::Save(const CString& path) const {
    if (path.IsEmpty()) return false;
    const std::string target = path.ToUtf8(), temp = target + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "x=" << x << "\ny=" << y << "\nwidth=" << cx << "\nheight=" << cy
            << "\nmaximized=" << (bMaximized ? 1 : 0) << "\nleft_width=" << nLeftWidth
            << "\nstatus_bar=" << (bStatusBar ? 1 : 0) << "\n";
        // Flushed before the check, so that a full disk shows up here and the old file survives.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    // The stream was closed at the end of the block, so the complete file is what gets renamed.
    return std::rename(temp.c_str(), target.c_str()) == 0;
}

CString CWindowPlacement::DefaultPath() {
    const CString folder = GetUserConfigFolder();
    return folder.IsEmpty() ? CString() : PathJoin(folder, u"window.conf");
}
