#pragma once
// GetVersionExW: the layer reports the system generation whose filter folder is "LAV".

#include "platform/dshow/ComBase.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

/// Fills the structure whose size field says which one it is; FALSE for any other size.
BOOL GetVersionExW(OSVERSIONINFOW* info);

/// What GetVersionExW reports (tests); each call of GetVersionExW with a structure of the
/// failing kind returns FALSE.
struct ReportedVersion {
    DWORD major = 10;
    DWORD minor = 0;
    bool failExtended = false;
    bool failBasic = false;
};
ReportedVersion SetReportedVersion(const ReportedVersion& v);
