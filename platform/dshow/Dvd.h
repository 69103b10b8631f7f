#pragma once
// The DVD Navigator's identifiers and its two control interfaces. Their methods join with DVD
// playback; the player already holds and releases them.

#include "platform/dshow/ComBase.h"

constexpr CLSID CLSID_DVDNavigator = {0x9B8C4620, 0x2C1A, 0x11D0, {0x84, 0x93, 0x00, 0xA0, 0x24, 0x38, 0xAD, 0x48}};
constexpr IID IID_IDvdControl2 = {0x33BC7430, 0xEEC0, 0x11D2, {0x82, 0x01, 0x00, 0xA0, 0xC9, 0xD7, 0x48, 0x42}};
constexpr IID IID_IDvdInfo2 = {0x34151510, 0xEEC0, 0x11D2, {0x82, 0x01, 0x00, 0xA0, 0xC9, 0xD7, 0x48, 0x42}};

struct IDvdControl2 : IUnknown {
protected:
    ~IDvdControl2() = default;
};

struct IDvdInfo2 : IUnknown {
protected:
    ~IDvdInfo2() = default;
};
