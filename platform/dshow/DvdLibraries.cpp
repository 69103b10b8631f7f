// GStreamer's DVD source opens libdvdread and libdvdnav without a logger, and then both print
// their notices on standard output (the "Encrypted DVD support unavailable" box among them),
// where korvo-tool's lines must stay key=value. This program therefore defines the two open
// calls the source makes (the build exports them, so the source's references bind here): they
// open with a logger that writes to the debug log. Each disc machine opened is kept by its folder
// until it is closed, so the navigator can ask it where it plays.

#include "platform/dshow/DvdLibraries.h"

#include <dlfcn.h>
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/core/DebugLog.h"

namespace {

void LogLine(const char* library, const char* fmt, va_list args) {
    if (!IsDebugLogOn()) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, fmt, args);
    DebugLog("%s: %s", library, line);
}
void ReadLog(void*, dvd_logger_level_t, const char* fmt, va_list args) { LogLine("libdvdread", fmt, args); }
void NavLog(void*, dvdnav_logger_level_t, const char* fmt, va_list args) { LogLine("libdvdnav", fmt, args); }

const dvd_logger_cb kReadLogger{&ReadLog};
const dvdnav_logger_cb kNavLogger{&NavLog};

// The open machines by folder; the lock is held across a query so a close waits for it.
std::mutex g_lock;
std::multimap<std::string, dvdnav_t*> g_machines;

using CloseFn = dvdnav_status_t (*)(dvdnav_t*);
CloseFn RealClose() {
    static const CloseFn fn = reinterpret_cast<CloseFn>(::dlsym(RTLD_NEXT, "dvdnav_close"));
    return fn;
}

ULONG DomainOf(dvdnav_t* nav) {
    // DVD_DOMAIN's values: 1 First Play, 2 Video Manager Menu, 3 Video Title Set Menu, 4 Title.
    if (dvdnav_is_domain_fp(nav) == 1) return 1;
    if (dvdnav_is_domain_vmgm(nav) == 1) return 2;
    if (dvdnav_is_domain_vtsm(nav) == 1) return 3;
    if (dvdnav_is_domain_vts(nav) == 1) return 4;
    return 0;
}

}  // namespace

extern "C" {

dvd_reader_t* DVDOpen(const char* path) { return DVDOpen2(nullptr, &kReadLogger, path); }

dvdnav_status_t dvdnav_open(dvdnav_t** dest, const char* path) {
    const dvdnav_status_t status = dvdnav_open2(dest, nullptr, &kNavLogger, path);
    if (status == DVDNAV_STATUS_OK && dest && *dest && path) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_machines.emplace(path, *dest);
    }
    return status;
}

dvdnav_status_t dvdnav_close(dvdnav_t* self) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto it = g_machines.begin(); it != g_machines.end(); ++it)
            if (it->second == self) {
                g_machines.erase(it);
                break;
            }
    }
    const CloseFn close = RealClose();
    return close ? close(self) : DVDNAV_STATUS_ERR;
}

}  // extern "C"

bool QueryDvdMachinePlace(const std::string& folder, DvdMachinePlace& place) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_machines.find(folder);
    if (it == g_machines.end()) return false;
    dvdnav_t* nav = it->second;
    place = DvdMachinePlace{};
    place.domain = DomainOf(nav);
    int32_t title = 0, part = 0;
    if (place.domain == 4 && dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK && title > 0) {
        place.title = static_cast<ULONG>(title);
        place.chapter = static_cast<ULONG>(part > 0 ? part : 0);
    }
    return true;
}
