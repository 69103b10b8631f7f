#pragma once
// The station-list scanner: a state machine over the bytes of the service's XML answer. It does
// not parse XML; it collects name="value" pairs and treats every '>' as the end of an element.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CRadioBrowseDb;

class CStationScanner {
public:
    /// Longer than any value the real list stores (its longest, a URL, has 15 KB): a longer
    /// one would be held whole in memory, and no station has one.
    static constexpr size_t kMaxValue = 256 * 1024;

    explicit CStationScanner(CRadioBrowseDb& db, size_t nMaxValue = kMaxValue) : m_db(db), m_nMaxValue(nMaxValue) {}
    /// Feeds the next bytes; FALSE when a cancellation was requested or the list was refused
    /// (stop reading then; GetError says why it was refused).
    BOOL Feed(const BYTE* pData, size_t nBytes);
    /// Stations added so far.
    int GetCount() const { return m_nCount; }
    /// Why the list was refused (a stored value longer than the bound); empty otherwise.
    const CString& GetError() const { return m_strError; }

private:
    void KeepValue(int nAttribute, std::string_view bytes);
    /// Refuses the list: the value that starts before nValueEnd is longer than the bound.
    BOOL RefuseLongValue(long long nValueEnd);
    void StorePendingValues();
    void AddNamePiece(std::string_view piece);
    void AppendName(std::string_view piece);
    std::string_view Name() const;

    // Longer than any attribute the database stores: a longer name is only marked as unknown.
    static constexpr size_t kMaxName = 32;

    CRadioBrowseDb& m_db;
    size_t m_nMaxValue;
    CString m_strError;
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
