/*
 * Holds one process-wide version record and answers version queries from it. SetReportedVersion
 * swaps the record and returns the old one, which a caller can pass back later to restore it.
 */
#include "platform/dshow/WinVersion.h"

#include <mutex>

namespace {
std::mutex g_mutex;
ReportedVersion g_version;
}  // namespace

ReportedVersion SetReportedVersion(const ReportedVersion& v) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ReportedVersion old = g_version;
    g_version = v;
    return old;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info) return FALSE;
    ReportedVersion v;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copying under the lock keeps one query's fields consistent; the rest works on the copy.
        v = g_version;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    if (size == sizeof(OSVERSIONINFOEXW)) {
        if (v.failExtended) return FALSE;
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        *ex = OSVERSIONINFOEXW{};
        ex->dwOSVersionInfoSize = size;
    } else if (size == sizeof(OSVERSIONINFOW)) {
        if (v.failBasic) return FALSE;
        *info = OSVERSIONINFOW{};
        info->dwOSVersionInfoSize = size;
    } else {
        return FALSE;
    }
    // Both structures start with the same fields, so these stores serve either one.
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = 2;
    return TRUE;
}
