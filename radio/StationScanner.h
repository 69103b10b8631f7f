#pragma once
// The station-list scanner: a state machine over the bytes of the service's XML answer. It does
// not parse XML; it collects name="value" pairs and treats every '>' as the end of an element.

#include <cstddef>
#include <string>

#include "platform/core/Types.h"

class CRadioBrowseDb;

class CStationScanner {
public:
    explicit CStationScanner(CRadioBrowseDb& db) : m_db(db) {}
    /// Feeds the next bytes; FALSE when a cancellation was requested (stop reading then).
    BOOL Feed(const BYTE* pData, size_t nBytes);
    /// Stations added so far.
    int GetCount() const { return m_nCount; }

private:
    CRadioBrowseDb& m_db;
    bool m_bInQuote = false;
    std::string m_name;     // attribute name bytes since the last blank outside quotes
    std::string m_value;    // value bytes inside the quotes
    int m_nAttribute = -1;  // which stored attribute the open quotes belong to, or none
    long long m_nTagStart = 0;
    long long m_nPos = 0;
    int m_nCount = 0;
};
