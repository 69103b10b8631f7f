#include "radio/StationScanner.h"

#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "radio/RadioBrowseDb.h"

// The bytes are looked at 64 at a time: one pass marks the quotation marks and the other bytes
// that mean something outside quotes, and the scanner then visits only the marked bytes, in
// order. The bytes between two marks are attribute-name or value bytes and are taken as a piece.

namespace {
constexpr size_t kChunk = 64;

struct Marks {
    uint64_t quotes = 0;  // bit i: byte i is a quotation mark
    uint64_t others = 0;  // bit i: byte i is a blank, '=', '<' or '>'
};

// Marks of the 64 bytes at p.
Marks MarkChunk(const BYTE* p) {
    Marks m;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), blank = _mm_set1_epi8(' '), equals = _mm_set1_epi8('='),
                  open = _mm_set1_epi8('<'), close = _mm_set1_epi8('>');
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, equals)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
        m.quotes |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))))
                    << (16 * i);
        m.others |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(other))) << (16 * i);
    }
#else
    for (size_t i = 0; i < kChunk; ++i) {
        BYTE b = p[i];
        if (b == '"') m.quotes |= uint64_t{1} << i;
        if (b == ' ' || b == '=' || b == '<' || b == '>') m.others |= uint64_t{1} << i;
    }
#endif
    return m;
}

// Bit i of the result: an odd number of bits 0..i of x is set.
uint64_t PrefixXor(uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}
}  // namespace

inline void CStationScanner::AddNamePiece(std::string_view piece) {
    if (m_nNameLength == 0 && m_nameInBlock.empty()) {
        m_nameInBlock = piece;
        return;
    }
    AppendName(m_nameInBlock);
    m_nameInBlock = {};
    AppendName(piece);
}

std::string_view CStationScanner::Name() const {
    return m_nNameLength ? std::string_view(m_name, m_nNameLength) : m_nameInBlock;
}

void CStationScanner::AppendName(std::string_view piece) {
    if (piece.empty()) return;  // an empty view may hold no pointer at all, which memcpy must not get
    if (m_nNameLength + piece.size() <= kMaxName) {
        std::memcpy(m_name + m_nNameLength, piece.data(), piece.size());
        m_nNameLength += piece.size();
    } else {
        m_name[0] = '\x01';
        m_nNameLength = 1;
    }
}

void CStationScanner::KeepValue(int nAttribute, std::string_view bytes) {
    using Db = CRadioBrowseDb;
    const CStation& station = m_db.m_station;
    int field;
    switch (nAttribute) {
        case Db::attrName: field = fieldName; break;
        case Db::attrUrl:
        case Db::attrUrlResolved: field = fieldUrl; break;
        case Db::attrCountry:
            // Only into an empty field.
            if (!m_pending[fieldCountryCode].empty() || !station.m_strCountryCode.IsEmpty()) return;
            field = fieldCountryCode;
            break;
        case Db::attrCountryCode: field = fieldCountryCode; break;
        case Db::attrState: field = fieldState; break;
        case Db::attrLanguage:
            if (!m_pending[fieldLanguage].empty() || !station.m_strLanguage.IsEmpty()) return;
            field = fieldLanguage;
            break;
        case Db::attrLanguageCodes: field = fieldLanguage; break;
        case Db::attrTags: field = fieldTags; break;
        default:
            // The numbers are stored at once.
            m_db.StoreStationValue(nAttribute, bytes);
            return;
    }
    m_pending[field].assign(bytes);
}

void CStationScanner::StorePendingValues() {
    using Db = CRadioBrowseDb;
    static constexpr int kStoredAs[kFields] = {Db::attrName,  Db::attrUrl,           Db::attrCountryCode,
                                               Db::attrState, Db::attrLanguageCodes, Db::attrTags};
    for (int f = 0; f < kFields; ++f) {
        if (m_pending[f].empty()) continue;
        m_db.StoreStationValue(kStoredAs[f], m_pending[f]);
        m_pending[f].clear();
    }
}

BOOL CStationScanner::RefuseLongValue(long long nValueEnd) {
    CString bound;
    if (m_nMaxValue >= 1024)
        bound.Format(u"%d KB", static_cast<int>(m_nMaxValue / 1024));
    else
        bound.Format(u"%d bytes", static_cast<int>(m_nMaxValue));
    m_strError.Format(u"The station list was refused: a value before byte %lld is longer than %s.", nValueEnd, bound);
    m_value.clear();
    m_value.shrink_to_fit();
    return FALSE;
}

BOOL CStationScanner::Feed(const BYTE* pData, size_t nBytes) {
    // The state lives in locals while the block is scanned (so it stays in registers), and goes
    // back into the members at the end.
    bool inQuote = m_bInQuote;
    int attribute = m_nAttribute;
    size_t from = 0;  // start of the name or value bytes not yet taken
    for (size_t chunk = 0; chunk < nBytes; chunk += kChunk) {
        Marks marks;
        size_t n = nBytes - chunk;
        if (n >= kChunk) {
            marks = MarkChunk(pData + chunk);
        } else {
            BYTE last[kChunk] = {};  // NUL means nothing to the scanner
            std::memcpy(last, pData + chunk, n);
            marks = MarkChunk(last);
        }
        // Outside quotes every mark counts; inside them only the closing quotation mark.
        uint64_t inside = PrefixXor(marks.quotes) ^ (inQuote ? ~uint64_t{0} : 0);
        uint64_t visit = marks.quotes | (marks.others & ~inside);
        for (; visit; visit &= visit - 1) {
            const size_t k = chunk + static_cast<size_t>(__builtin_ctzll(visit));
            std::string_view piece(reinterpret_cast<const char*>(pData + from), k - from);
            from = k + 1;
            if (inQuote) {
                // The closing quotation mark. Values of attributes the database does not store
                // are not collected; most values lie within one block and are decoded where they are.
                inQuote = false;
                if (attribute == CRadioBrowseDb::attrNone) continue;
                if (m_value.size() + piece.size() > m_nMaxValue)
                    return RefuseLongValue(m_nPos + static_cast<long long>(k));
                if (!m_value.empty()) {
                    m_value.append(piece);
                    piece = m_value;
                }
                // An attribute with an empty value is never stored.
                if (!piece.empty()) KeepValue(attribute, piece);
                m_value.clear();
                continue;
            }
            if (!piece.empty()) AddNamePiece(piece);
            switch (pData[k]) {
                case '"':
                    inQuote = true;
                    attribute = CRadioBrowseDb::FindStationAttribute(Name());
                    break;
                case ' ':
                    m_nNameLength = 0;
                    m_nameInBlock = {};
                    break;
                case '<': m_nTagStart = m_nPos + static_cast<long long>(k) + 1; break;
                case '>': {
                    StorePendingValues();
                    long long len = m_nPos + static_cast<long long>(k) + 1 - m_nTagStart;
                    m_nTagStart = 0;
                    if (!m_db.EndOfElement(len > 9, m_nCount)) return FALSE;
                    break;
                }
                default: break;  // '=' is not part of the name
            }
        }
    }
    // What follows the last mark continues in the next block.
    std::string_view rest(reinterpret_cast<const char*>(pData + from), nBytes - from);
    if (inQuote) {
        // A stored value is collected up to the bound only; values not stored are skipped.
        if (attribute != CRadioBrowseDb::attrNone) {
            if (m_value.size() + rest.size() > m_nMaxValue)
                return RefuseLongValue(m_nPos + static_cast<long long>(nBytes));
            m_value.append(rest);
        }
    } else if (!rest.empty()) {
        AddNamePiece(rest);
    }
    // The block goes away: keep a copy of the name.
    AppendName(m_nameInBlock);
    m_nameInBlock = {};
    StorePendingValues();
    m_bInQuote = inQuote;
    m_nAttribute = attribute;
    m_nPos += static_cast<long long>(nBytes);
    return TRUE;
}
