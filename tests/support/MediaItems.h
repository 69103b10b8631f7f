#pragma once
// Media items for tests of the library model and the document that use it.

#include <vector>

#include "model/ContentsTree.h"

namespace korvo_test {

/// An item of the given type, placed in the topics named (outermost first).
inline CMediaItem Item(int type, const char* name, const char* url, std::vector<const char*> topics = {}, int fav = 0) {
    CMediaItem m;
    m.m_nType = type;
    m.m_strName = name;
    m.m_strUrl = url;
    for (auto* t : topics) m.m_TopicNames.Add(CString(t));
    m.m_bFavorite = fav;
    return m;
}

}  // namespace korvo_test
