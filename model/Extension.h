#pragma once
// One row of the file-extension table (also the result of classifying a path).

#include "platform/core/String.h"

class CExtension {
public:
    CString m_strExt;  // lower case, without the dot
    int m_nType = 0;   // 3 video file, 4 audio file (1, 2 for streams in a result)
};
