#pragma once
// A state or area within a country, with the number of stations there.

#include "platform/core/Array.h"

class CState {
public:
    void Clear() {
        m_strName.Empty();
        m_strCountryCode.Empty();
        m_nCount = 0;
    }

    CString m_strName;
    CString m_strCountryCode;
    int m_nCount = 0;
};

class CStateArray : public CArray<CState, CState&> {};
