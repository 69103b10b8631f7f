#pragma once
// Subtitle tracks as the player offers them: the text a menu shows for each, and a subtitle
// file beside a local media file.

#include "platform/core/Types.h"

/// The menu text of a track: "Track 1", "Track 2: Dialogue (English)" for the media's own
/// tracks (numbered from 1, the name when the file gives one), "External: movie.srt" for a
/// subtitle file.
CString SubtitleTrackText(int nTrack, const CString& strName, BOOL bExternal);

/// The SubRip file beside a local media file with the same base name (movie.mkv and
/// movie.srt; the extension in any case); empty when there is none or the path is no local file.
CString FindSubtitleFileBeside(const CString& strMediaPath);
