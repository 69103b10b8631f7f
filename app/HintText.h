#pragma once
// A text carried as the hint object of UpdateAllViews (the drive name of the drive hints).

#include "platform/core/Types.h"

class CHintText : public CObject {
public:
    explicit CHintText(const CString& text) : m_strText(text) {}
    CString m_strText;
};
