#pragma once
// The identifiers of the filters the player builds graphs from: our filter files' own (one
// definition, beside the filters) and the system's DVD Navigator.

#include "filters/FilterIds.h"
#include "platform/dshow/Dvd.h"

constexpr CLSID clsidDvdNav = CLSID_DVDNavigator;
