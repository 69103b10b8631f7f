#pragma once
// Win32-style scalar types and handles shared by every layer.

#include <cstdint>

#include "platform/core/String.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPVOID = void*;
using UINT_PTR = std::uintptr_t;

/// A window handle: a key into the layer's table of live windows (null = none).
using HWND = struct HWND__*;

/// Base of the class library's objects: only a virtual destructor is needed here.
class CObject {
public:
    virtual ~CObject() = default;
};
