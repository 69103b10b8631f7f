#pragma once
// One radio station of the directory, and the array the database keeps them in.

#include "platform/core/Array.h"

class CStation {
public:
    /// Empties the six strings and zeroes both numbers.
    void Clear();

    CString m_strName;
    CString m_strUrl;
    CString m_strCountryCode;
    CString m_strState;
    CString m_strLanguage;
    CString m_strTags;
    int m_nVotes = 0;
    int m_nClicks = 0;
};

class CStationAr : public CArray<CStation, CStation&> {};
