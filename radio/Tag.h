#pragma once
// A station tag with the number of stations naming it.

#include "platform/core/Array.h"

class CTag {
public:
    void Clear() {
        m_strTag.Empty();
        m_nCount = 0;
    }

    CString m_strTag;
    int m_nCount = 0;
};

class CTagArray : public CArray<CTag, CTag&> {};
