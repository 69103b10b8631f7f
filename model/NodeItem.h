#pragma once
// One step of a topic path: the topic's name and its position among its siblings.

#include "platform/core/String.h"

class CNodeItem {
public:
    CNodeItem() = default;
    CNodeItem(const CString& name, int index) : m_strName(name), m_nIndex(index) {}
    bool operator==(const CNodeItem& o) const { return m_nIndex == o.m_nIndex && m_strName == o.m_strName; }
    bool operator!=(const CNodeItem& o) const { return !(*this == o); }

    CString m_strName;
    int m_nIndex = -1;  // -1 when unset
};
