#include "radio/StationScanner.h"

#include <cstring>
#include <string_view>

#include "radio/RadioBrowseDb.h"
#include "radio/StationText.h"

namespace {
// Bytes that mean something outside quotes; all others are part of an attribute name.
enum : BYTE { kText = 0, kQuote, kBlank, kEquals, kOpen, kClose };
struct ByteClasses {
    BYTE c[256] = {};
    constexpr ByteClasses() {
        c[static_cast<BYTE>('"')] = kQuote;
        c[static_cast<BYTE>(' ')] = kBlank;
        c[static_cast<BYTE>('=')] = kEquals;
        c[static_cast<BYTE>('<')] = kOpen;
        c[static_cast<BYTE>('>')] = kClose;
    }
};
constexpr ByteClasses kClasses;
// Longer than any attribute the database stores: such a name is only marked as unknown.
constexpr size_t kMaxName = 32;
}  // namespace

BOOL CStationScanner::Feed(const BYTE* pData, size_t nBytes) {
    const BYTE* p = pData;
    const BYTE* end = pData + nBytes;
    while (p < end) {
        if (m_bInQuote) {
            // The value runs to the next quotation mark, possibly beyond this block. Values of
            // attributes the database does not store are skipped, not collected.
            const void* q = std::memchr(p, '"', static_cast<size_t>(end - p));
            const BYTE* stop = q ? static_cast<const BYTE*>(q) : end;
            if (m_nAttribute != CRadioBrowseDb::attrNone)
                m_value.append(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
            m_nPos += stop - p;
            p = stop;
            if (!q) break;
            ++m_nPos;
            ++p;
            // An attribute with an empty value is never stored.
            if (m_nAttribute != CRadioBrowseDb::attrNone && !m_value.empty())
                m_db.StoreStationAttribute(m_nAttribute, DecodeAttributeValue(m_value));
            m_value.clear();
            m_bInQuote = false;
            continue;
        }
        // A run of name bytes, appended at once.
        const BYTE* run = p;
        while (p < end && kClasses.c[*p] == kText) ++p;
        if (p != run) {
            size_t n = static_cast<size_t>(p - run);
            m_nPos += static_cast<long long>(n);
            if (m_name.size() + n <= kMaxName)
                m_name.append(reinterpret_cast<const char*>(run), n);
            else
                m_name.assign(1, '\x01');
            if (p == end) break;
        }
        BYTE b = *p++;
        ++m_nPos;
        switch (kClasses.c[b]) {
            case kQuote:
                m_bInQuote = true;
                m_value.clear();
                m_nAttribute = CRadioBrowseDb::FindStationAttribute(std::string_view(m_name));
                break;
            case kBlank: m_name.clear(); break;
            case kOpen: m_nTagStart = m_nPos; break;
            case kClose: {
                long long len = m_nPos - m_nTagStart;
                m_nTagStart = 0;
                if (!m_db.EndOfElement(len > 9, m_nCount)) return FALSE;
                break;
            }
            default: break;  // '=' is not part of the name
        }
    }
    return TRUE;
}
