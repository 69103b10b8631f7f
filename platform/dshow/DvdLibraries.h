#pragma once
// The DVD source's own use of libdvdread and libdvdnav (see DvdLibraries.cpp): their notices go
// to the debug log, and the navigator may ask the source's disc machine where it is.

#include <string>

#include "platform/dshow/ComBase.h"

/// Where the disc machine the DVD source opened on a folder reads: domain (DVD_DOMAIN values,
/// 0 unknown), and title and chapter inside a title (0 elsewhere).
struct DvdMachinePlace {
    ULONG domain = 0;
    ULONG title = 0;
    ULONG chapter = 0;
    bool operator==(const DvdMachinePlace& o) const {
        return domain == o.domain && title == o.title && chapter == o.chapter;
    }
    bool operator!=(const DvdMachinePlace& o) const { return !(*this == o); }
};

/// False while the source has no disc machine open on the folder.
bool QueryDvdMachinePlace(const std::string& folder, DvdMachinePlace& place);
