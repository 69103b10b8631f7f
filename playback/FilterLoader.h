#pragma once
// Filters created straight from their files, without the system registry.

#include "platform/dshow/DShow.h"

/// Loads the file, asks its DllGetClassObject for the class and hands out the filter; the
/// file stays loaded. The caller owns the filter. On failure *ppFilter is left untouched.
HRESULT CreateObjectFromPath(CString strPath, const CLSID& clsid, IBaseFilter** ppFilter);
