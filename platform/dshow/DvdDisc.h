#pragma once
// What a DVD folder's information files say, and the menu buttons of a navigation pack; kept
// apart from the navigator because the DVD libraries name their own DVD_* constants.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dshow/ComBase.h"

struct DiscInfo {
    std::vector<ULONG> titleSeconds;  // index title - 1
    std::vector<ULONG> chapters;
    bool hasAudio = false;
    bool hasFirstPlay = true;
    int width = 720, height = 480, parN = 8, parD = 9;
};

/// Titles, chapters and lengths (from the disc's navigation), picture shape, audio and the
/// first-play chain (from its information files). False when the folder holds no DVD. The
/// files are read by a short-lived helper process (korvo-dvd-probe): the DVD libraries do not
/// survive every damaged disc, and a helper that dies answers "no DVD" instead of taking the
/// program with it.
bool ReadDiscInfo(const std::string& folder, DiscInfo& info);
/// What the helper runs: reads the folder in this process.
bool ReadDiscInfoHere(const std::string& folder, DiscInfo& info);
/// The helper's answer on its standard output, and back.
std::string FormatDiscInfo(const DiscInfo& info);
bool ParseDiscInfo(const std::string& text, DiscInfo& info);
/// The helper's file: beside the program when built, among the filter folders when installed.
std::string DvdProbePath();

/// What a navigation pack's PCI (2048 - 0x2D bytes) says: the buttons of its menu (0 for none)
/// and when its video object unit starts (90 kHz units).
struct NavPackInfo {
    int buttons = 0;
    std::uint32_t startPts = 0;
};
NavPackInfo ReadNavPack(const std::uint8_t* pci);
