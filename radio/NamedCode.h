#pragma once
// An entry of a reference list (country or language): its name, the code stations carry, and
// whether any station uses it.

#include "platform/core/Array.h"

class CNamedCode {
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

template <class TEntry>
class CNamedCodeArray : public CArray<TEntry, TEntry&> {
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
