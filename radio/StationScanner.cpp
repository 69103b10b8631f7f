#include "radio/StationScanner.h"

#include <cstring>
#include <string_view>

#include "radio/RadioBrowseDb.h"
#include "radio/StationText.h"

namespace {
// The attributes SetStationAttribute stores; others are skipped before any decoding.
bool IsStationAttribute(std::string_view n) {
    static constexpr std::string_view kNames[] = {"name",          "url",         "url_resolved", "tags",
                                                  "country",       "countrycode", "state",        "language",
                                                  "languagecodes", "votes",       "clickcount"};
    for (auto k : kNames)
        if (n == k) return true;
    return false;
}
}  // namespace

void CStationScanner::StoreAttribute() {
    if (!IsStationAttribute(m_name)) return;
    CString name(std::u16string(m_name.begin(), m_name.end()));
    m_db.SetStationAttribute(name, DecodeAttributeValue(m_value));
}

BOOL CStationScanner::Feed(const BYTE* pData, size_t nBytes) {
    const BYTE* p = pData;
    const BYTE* end = pData + nBytes;
    while (p < end) {
        if (m_bInQuote) {
            // The value runs to the next quotation mark, possibly beyond this block.
            const void* q = std::memchr(p, '"', static_cast<size_t>(end - p));
            const BYTE* stop = q ? static_cast<const BYTE*>(q) : end;
            m_value.append(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
            m_nPos += stop - p;
            p = stop;
            if (!q) break;
            ++m_nPos;
            ++p;
            // An attribute with an empty value is never stored.
            if (!m_value.empty()) StoreAttribute();
            m_value.clear();
            m_bInQuote = false;
            continue;
        }
        BYTE b = *p++;
        ++m_nPos;
        switch (b) {
            case '"':
                m_bInQuote = true;
                m_value.clear();
                break;
            case ' ': m_name.clear(); break;
            case '=': break;
            case '<': m_nTagStart = m_nPos; break;
            case '>': {
                long long len = m_nPos - m_nTagStart;
                m_nTagStart = 0;
                if (!m_db.EndOfElement(len > 9, m_nCount)) return FALSE;
                break;
            }
            default:
                // Names are short; a long run of text outside quotes is not a name worth keeping.
                if (m_name.size() < 64)
                    m_name += static_cast<char>(b);
                else
                    m_name.assign(1, '\x01');
                break;
        }
    }
    return TRUE;
}
