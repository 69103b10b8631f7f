#pragma once
// LoadLibrary and GetProcAddress on dlopen and dlsym, with Win32 error numbers.

#include "platform/dshow/ComBase.h"

using HMODULE = void*;
using FARPROC = void*;

/// Loads a shared library by path; null on failure with GetLastError set
/// (ERROR_FILE_NOT_FOUND when no file is there).
HMODULE LoadLibrary(const CString& path);
/// The class library's wrapper: the same.
HMODULE AfxLoadLibrary(const CString& path);
/// An export of a loaded library; null with ERROR_PROC_NOT_FOUND when missing.
FARPROC GetProcAddress(HMODULE module, const char* name);
DWORD GetLastError();
void SetLastError(DWORD error);
