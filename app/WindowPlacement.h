#pragma once
// Where the main window was: size, position, maximised state, the splitter's left width and
// whether the status bar showed, kept between runs in a small key=value file of the settings
// file's form.

#include "platform/core/Types.h"

struct CWindowPlacement {
    bool bValid = false;  // a complete placement was read
    int x = 0, y = 0, cx = 0, cy = 0;
    bool bMaximized = false;
    int nLeftWidth = 0;  // 0: the splitter's own default
    bool bStatusBar = false;

    /// Reads the file; an absent, unreadable or incomplete file leaves bValid false.
    bool Load(const CString& path);
    /// Writes it whole (a temporary file renamed over the old one); false on failure.
    bool Save(const CString& path) const;
    /// "window.conf" in the user's configuration folder, or empty when there is none.
    static CString DefaultPath();
};
