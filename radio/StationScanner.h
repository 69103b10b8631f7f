#pragma once
// The station-list scanner: a state machine over the bytes of the service's XML answer. It does
// not parse XML; it collects name="value" pairs and treats every '>' as the end of an element.

#include <cstddef>
#include <string>
#include <string_view>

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
    void KeepValue(int nAttribute, std::string_view bytes);
    void StorePendingValues();
    void AddNamePiece(std::string_view piece);
    void AppendName(std::string_view piece);
    std::string_view Name() const;

    // Longer than any attribute the database stores: a longer name is only marked as unknown.
    static constexpr size_t kMaxName = 32;

    CRadioBrowseDb& m_db;
    bool m_bInQuote = false;
    // The attribute name: the bytes since the last blank outside quotes. A name that is one
    // piece of the current block is only looked at there; the others are copied.
    std::string_view m_nameInBlock;
    char m_name[kMaxName] = {};
    size_t m_nNameLength = 0;
    std::string m_value;  // the start of a value that began in an earlier block
    // The text values of the current element, kept as bytes and decoded when the element (or
    // the block) ends, so that a value a later attribute replaces (url by url_resolved, country
    // by countrycode) is not decoded at all. Empty: nothing pending.
    enum { fieldName, fieldUrl, fieldCountryCode, fieldState, fieldLanguage, fieldTags, kFields };
    std::string m_pending[kFields];
    int m_nAttribute = -1;  // which stored attribute the open quotes belong to, or none
    long long m_nTagStart = 0;
    long long m_nPos = 0;  // bytes fed before the current block
    int m_nCount = 0;
};
