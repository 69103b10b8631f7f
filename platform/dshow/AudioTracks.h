#pragma once
// A splitter's choice among the sound streams of a file with several (MKV, MP4, TS): the
// one heard changes at once, playing or paused.

#include "platform/dshow/DShow.h"

constexpr IID IID_IKorvoAudioTracks = {0x6B6F7276, 0x0019, 0x4753, {0x41, 0x75, 0x64, 0x54, 0x72, 0x6B, 0x73, 0x31}};
struct IKorvoAudioTracks : IUnknown {
    /// The sound streams to choose from, in the file's order; 0 when it has fewer than two.
    virtual HRESULT GetAudioTrackCount(LONG* pnCount) = 0;
    /// What a menu names the track by: its language and codec ("English, MPEG-4 AAC"), as
    /// far as the file tells them (UTF-8; empty when it tells nothing).
    virtual HRESULT GetAudioTrackName(LONG nTrack, char* buffer, ULONG cb) = 0;
    /// The track heard.
    virtual HRESULT GetActiveAudioTrack(LONG* pnTrack) = 0;
    virtual HRESULT SetActiveAudioTrack(LONG nTrack) = 0;

protected:
    ~IKorvoAudioTracks() = default;
};
