#pragma once
// How MB_* flags become a wx message dialog and its answer becomes an ID* value.

#include "platform/core/Types.h"

/// wx dialog style (buttons and icon) for an MB_* type.
long MessageBoxStyleFromType(UINT nType);
/// IDOK/IDYES/IDNO/IDCANCEL for a wx dialog result.
int MessageBoxResultFromWx(int wxResult);
/// Makes every message box a modal wx dialog (InstallWindowLayer does this).
void InstallWxMessageBoxHandler();
