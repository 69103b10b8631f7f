#pragma once
// A country of the reference list: its name, the code stations carry, and whether any station uses it.

#include "platform/core/Array.h"

class CCountryCode {
public:
    void Clear() {
        m_strName.Empty();
        m_strCode.Empty();
        m_nUsed = 0;
    }

    CString m_strName;
    CString m_strCode;
    int m_nUsed = 0;
};

class CCountryCodeArray : public CArray<CCountryCode, CCountryCode&> {
public:
    /// Marks the first entry with exactly this code; 1 when it was unmarked until now, else 0.
    int MarkUsed(const CString& strCode) {
        for (auto& e : *this) {
            if (e.m_strCode == strCode) {
                if (e.m_nUsed == 1) return 0;
                e.m_nUsed = 1;
                return 1;
            }
        }
        return 0;
    }
};
