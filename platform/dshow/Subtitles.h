#pragma once
// Subtitles of a file: the splitter offers its subtitle streams on one "Subtitle" pin and
// switches among them through IAMStreamSelect; the video decoder draws the chosen one over
// the pictures. Plain C++, so the player sees no GStreamer.

#include "platform/dshow/DShow.h"

/// IAMStreamSelect group of the splitter's subtitle streams.
constexpr DWORD kSubtitleStreamGroup = 2;

/// A splitter that also plays a SubRip file beside the media, as one more subtitle stream
/// after the file's own.
constexpr IID IID_IKorvoExternalSubtitles = {
    0x6B6F7276, 0x0007, 0x4753, {0x54, 0x45, 0x78, 0x74, 0x53, 0x75, 0x62, 0x31}};
struct IKorvoExternalSubtitles : IUnknown {
    /// After Load and before the pins are connected. VFW_E_UNKNOWN_FILE_TYPE when the file is
    /// no SubRip file (nothing is added then); E_UNEXPECTED without a picture.
    virtual HRESULT AddSubtitleFile(LPCOLESTR pszFileName) = 0;

protected:
    ~IKorvoExternalSubtitles() = default;
};

/// The video decoder's drawing of subtitles for files (the DVD's sub-pictures go their own way).
constexpr IID IID_IKorvoSubtitleOverlay = {
    0x6B6F7276, 0x0008, 0x4753, {0x54, 0x53, 0x75, 0x62, 0x4F, 0x76, 0x6C, 0x31}};
struct IKorvoSubtitleOverlay : IUnknown {
    /// Adds the "Subtitle" input pin (MEDIATYPE_Subtitle); before anything is connected.
    virtual HRESULT EnableSubtitleInput() = 0;
    /// Shows or hides what arrives on the subtitle pin; any time, also while playing.
    virtual HRESULT SetSubtitlesVisible(BOOL bVisible) = 0;

protected:
    ~IKorvoSubtitleOverlay() = default;
};
