#pragma once
// Cue sheets of audio-CD images as rippers write them: several FILE lines, BINARY or WAVE data,
// INDEX 00 pregaps, REM lines. Parsed by libcue; every audio track is checked to lie inside its
// data file. Plain standard C++ so that the CD source filter can read sheets as well.

#include <cstdint>
#include <string>
#include <vector>

/// One audio track of a sheet: where its samples (16-bit stereo at 44.1 kHz) lie.
struct CCueTrack {
    int nNumber = 0;            // its place on the disc, from 1, data tracks counted
    std::string strFile;        // the data file found beside the sheet
    std::uint64_t nOffset = 0;  // first byte of INDEX 01 in that file
    std::uint64_t nLength = 0;  // bytes up to the next track's INDEX 01 or the end of the file's data
    std::string strTitle;       // TITLE and PERFORMER as written (any code page), empty when none
    std::string strPerformer;
};

struct CCueSheet {
    std::string strTitle;
    std::string strPerformer;
    std::vector<CCueTrack> tracks;  // the audio tracks, in disc order
};

constexpr std::uint64_t kCdSectorBytes = 2352;

/// Reads the sheet at path (UTF-8 file name); false with why it cannot be played, as a clause
/// ("the file "x.bin" it names is missing").
bool ReadCueSheet(const std::string& path, CCueSheet& sheet, std::string& strError);
/// The same on a sheet's text; its FILE names are looked up in folder.
bool ParseCueSheet(const std::string& text, const std::string& folder, CCueSheet& sheet, std::string& strError);
/// Whether the path names a cue sheet by its extension.
bool IsCueSheetPath(const std::string& path);
/// "<sheet>/TrackNN.cda" (or with "\") to the sheet or disc and the track number.
bool SplitCdTrackPath(const std::string& path, std::string& disc, int& track);
