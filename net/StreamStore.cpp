/*
 * Keeps check outcomes in a map and turns that map into JSON text and back. Load reads the file
 * into a string, FromJson passes it to Reader, which yields plain string fields, and only when
 * every record proves valid do they replace the map. Record changes memory alone, so an outcome
 * reaches the disk only through Save, which writes the text of the whole map. Writer and reader
 * must stay matched: one record that FromJson refuses makes Load drop them all.
 */
#include "net/StreamStore.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {
// Larger is not ours: a record is a few hundred bytes.
constexpr std::streamoff kMaxFileBytes = 64ll << 20;

void AppendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// The format must stay the one ParseIsoTime reads. Time 0 gives 1970-01-01T00:00:00Z, and whole
// seconds survive the round trip.
std::string IsoTime(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

bool ParseIsoTime(const std::string& s, std::time_t& t) {
    std::tm tm{};
    const char* end = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    // strptime returns null on a mismatch, else the first unread character, so text after the Z is
    // refused too.
    if (!end || *end) return false;
    // timegm takes the fields as UTC; mktime would shift them by the local time zone.
    t = timegm(&tm);
    return true;
}

// Just the JSON this file holds: objects, arrays and strings (numbers and literals are skipped).
class Reader {
public:
    // Only a reference is kept, so the text must outlive the reader. The position moves forward
    // only: one reader serves one pass.
    explicit Reader(const std::string& s) : m_s(s) {}
    using Fields = std::map<std::string, std::string>;

    // {"streams": [ {"url": "...", ...}, ... ]}
    bool Document(std::vector<Fields>& records) {
        if (!Expect('{')) return false;
        bool first = true;
        while (!Peek('}')) {
            // Each member but the first needs a comma before it, and a key must follow, so a
            // trailing comma is refused. Peek is also false at the end of the text, so an unclosed
            // object enters the loop once more and fails here or at the key.
            if (!first && !Expect(',')) return false;
            first = false;
            std::string key;
            if (!String(key) || !Expect(':')) return false;
            if (key == "streams") {
                if (!Records(records)) return false;
            } else if (!SkipValue(0)) {
                return false;
            }
        }
        ++m_pos;
        Space();
        return m_pos == m_s.size();
    }

private:
    bool Records(std::vector<Fields>& records) {
        if (!Expect('[')) return false;
        bool first = true;
        while (!Peek(']')) {
            if (!first && !Expect(',')) return false;
            first = false;
            Fields f;
            if (!Expect('{')) return false;
            bool firstField = true;
            while (!Peek('}')) {
                if (!firstField && !Expect(',')) return false;
                firstField = false;
                std::string key, value;
                if (!String(key) || !Expect(':')) return false;
                Space();
                // A value that is not a string is stepped over and leaves no field, so "url": 5
                // looks to FromJson like a missing URL. When a key is repeated, its last string
                // wins.
                if (m_pos < m_s.size() && m_s[m_pos] == '"') {
                    if (!String(value)) return false;
                    f[key] = value;
                } else if (!SkipValue(0)) {
                    return false;
                }
            }
            ++m_pos;
            records.push_back(std::move(f));
        }
        ++m_pos;
        return true;
    }
    void Space() {
        while (m_pos < m_s.size() &&
               (m_s[m_pos] == ' ' || m_s[m_pos] == '\n' || m_s[m_pos] == '\r' || m_s[m_pos] == '\t'))
            ++m_pos;
    }
    bool Peek(char c) {
        Space();
        return m_pos < m_s.size() && m_s[m_pos] == c;
    }
    bool Expect(char c) {
        if (!Peek(c)) return false;
        ++m_pos;
        return true;
    }
    // Four hex digits reach 0xFFFF at most, so three bytes are enough: 0xE9 gives C3 A9, 0x20AC
    // gives E2 82 AC.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Appends to out without clearing it, so callers pass a fresh string. After a failure out may
    // hold part of the text and the position has moved; callers give up the whole document then.
    bool String(std::string& out) {
        if (!Expect('"')) return false;
        while (m_pos < m_s.size()) {
            char c = m_s[m_pos++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_s.size()) return false;
            char e = m_s[m_pos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (m_pos + 4 > m_s.size()) return false;
                    unsigned cp = 0;
                    for (int i = 0; i < 4; ++i) {
                        char h = m_s[m_pos++];
                        // Earlier digits move up four bits to make room for the next: 00e9 grows
                        // as 0, 0, 0xE, 0xE9.
                        cp <<= 4;
                        if (h >= '0' && h <= '9')
                            cp |= h - '0';
                        else if (h >= 'a' && h <= 'f')
                            cp |= h - 'a' + 10;
                        else if (h >= 'A' && h <= 'F')
                            cp |= h - 'A' + 10;
                        else
                            return false;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
    // Any value, nested at most a few levels (a deeper one is not ours).
    bool SkipValue(int depth) {
        // Bounds the recursion, so a long run of opening brackets cannot exhaust the stack. The
        // outermost value has depth 0, so nine containers may nest, and a value inside the ninth
        // is refused.
        if (depth > 8) return false;
        Space();
        if (m_pos >= m_s.size()) return false;
        char c = m_s[m_pos];
        if (c == '"') {
            std::string ignored;
            return String(ignored);
        }
        if (c == '{' || c == '[') {
            char close = c == '{' ? '}' : ']';
            ++m_pos;
            bool first = true;
            while (!Peek(close)) {
                if (!first && !Expect(',')) return false;
                first = false;
                if (c == '{') {
                    std::string key;
                    if (!String(key) || !Expect(':')) return false;
                }
                if (!SkipValue(depth + 1)) return false;
            }
            ++m_pos;
            return true;
        }
        size_t start = m_pos;
        while (m_pos < m_s.size() && std::string("+-.0123456789eEtruefalsn").find(m_s[m_pos]) != std::string::npos)
            ++m_pos;
        // At least one character must have been taken, so a stray comma where a value belongs
        // fails.
        return m_pos > start;
    }

    const std::string& m_s;
    size_t m_pos = 0;
};
}  // namespace

CString CStreamStore::PathIn(const CString& strDataFolder) { return PathJoin(strDataFolder, u"streams.json"); }

std::string CStreamStore::ToJson() const {
    std::string out = "{\n  \"streams\": [";
    bool first = true;
    // The map is ordered by URL, so the same records give the same text whatever order they were
    // recorded in.
    for (const auto& [url, r] : m_records) {
        out += first ? "\n    {" : ",\n    {";
        first = false;
        out += "\"url\": ";
        AppendJsonString(out, url);
        out += ", \"state\": ";
        AppendJsonString(out, StreamStateWord(r.state));
        out += ", \"cause\": ";
        AppendJsonString(out, r.strCause.ToUtf8());
        out += ", \"target\": ";
        AppendJsonString(out, r.strTarget.ToUtf8());
        out += ", \"checked\": ";
        AppendJsonString(out, IsoTime(r.checked));
        out += "}";
    }
    // With no records first is still true, and the array closes right behind its opening bracket.
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool CStreamStore::FromJson(const std::string& text) {
    std::vector<Reader::Fields> records;
    if (!Reader(text).Document(records)) return false;
    // Records are gathered aside and moved in at the end, so a refused text leaves m_records as it
    // was.
    std::map<std::string, StreamRecord> parsed;
    for (Reader::Fields& f : records) {
        StreamRecord r;
        // Indexing gives an empty string for an absent field. A missing state, URL or time
        // therefore refuses the whole text, while a missing cause or target just reads as empty.
        r.state = StreamStateFromWord(f["state"]);
        if (f["url"].empty() || r.state == StreamState::unknown || !ParseIsoTime(f["checked"], r.checked)) return false;
        r.strCause = CString::FromUtf8(f["cause"]);
        r.strTarget = CString::FromUtf8(f["target"]);
        // If a URL occurs twice, the later record replaces the earlier one.
        parsed[f["url"]] = r;
    }
    m_records = std::move(parsed);
    return true;
}

void CStreamStore::Load(CString* pstrKept) {
    m_records.clear();
    std::ifstream in(NativePath(m_strFile), std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    std::string text;
    // The size is tested before reading, so an oversized file is never brought into memory; a
    // failed tellg gives -1. A zero-length file passes here, but FromJson refuses it, so it counts
    // as damaged.
    bool ok = size >= 0 && size <= kMaxFileBytes;
    if (ok) {
        text.assign(std::istreambuf_iterator<char>(in), {});
        ok = FromJson(text);
    }
    if (!ok) {
        m_records.clear();
        CString kept = KeepUnreadableCopy(m_strFile);
        if (pstrKept) *pstrKept = kept;
    }
}

bool CStreamStore::Save() const {
    CString folder = m_strFile.Left(m_strFile.ReverseFind(u'/'));
    if (!folder.IsEmpty()) CreateDirectoryTree(folder);
    return WriteWholeFile(m_strFile, ToJson());
}

// The pointer leads into the map. Record updates an entry in place and leaves it valid; Load, or a
// FromJson that succeeds, does not.
const StreamRecord* CStreamStore::Find(const CString& strUrl) const {
    auto it = m_records.find(strUrl.ToUtf8());
    return it == m_records.end() ? nullptr : &it->second;
}

void CStreamStore::Record(const CString& strUrl, const StreamCheckResult& result, std::time_t when) {
    // This must come before the lookup below, which inserts an entry for a new URL: saved with
    // state unknown, it would make FromJson refuse the whole file. An earlier record of the URL
    // also stays as it was.
    if (result.state == StreamState::unknown) return;
    StreamRecord& r = m_records[strUrl.ToUtf8()];
    r.state = result.state;
    r.strCause = result.strCause;
    r.strTarget = result.strTarget;
    r.checked = when;
}
