#pragma once
// The five media types and their three names (file code, display name, category topic).

#include "platform/core/String.h"

enum : int {
    MT_NONE = 0,  // unknown stream
    MT_AUDU = 1,  // audio stream (played from a URL)
    MT_VIDU = 2,  // video stream
    MT_VIDF = 3,  // video file (played from a local path)
    MT_AUDF = 4,  // audio file; CD tracks are audio files ending in ".cda"
};

/// Four-letter code used in the Media Record Format; out of range gives "Unknown Stream".
CString MediaTypeCode(int nType);
/// Name shown in the list pane and the type combo boxes.
CString MediaTypeName(int nType);
/// Name of the root topic that receives items of this type that come without a topic.
CString MediaCategoryName(int nType);
/// "NONE" 0 ... "AUDF" 4, exact match; anything else 0.
int MediaTypeFromCode(const CString& code);
