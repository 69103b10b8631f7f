/*
 * Reads and writes text line by line, as UTF-16LE or as narrow bytes in one of three code pages,
 * with UTF-16 in memory in both cases. Opening a file looks at its first two bytes and settles the
 * stream flags; reads then follow m_bUnicodeFile, while writes follow the modeUnicodeText bit kept
 * in m_nOpenFlags. Both directions share m_bAtStart, which opening and seeking set and the UTF-16
 * branches clear once past the byte-order mark. The static buffer converters use the same Decode
 * and Encode helpers as the stream methods, so a code page means the same in both.
 */
#include "files/StdioFileEx.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLineBytes = 4096;  // one narrow read: 4095 bytes and the terminator

bool KnownCodePage(int codePage) {
    return codePage == CStdioFileEx::kSystemCodePage || codePage == CStdioFileEx::kCodePageUtf8 ||
           codePage == CStdioFileEx::kCodePage1252;
}

// Callers test KnownCodePage first: any value other than the first two falls through to the
// Windows-1252 loop, which yields one UTF-16 unit per byte.
std::u16string Decode(std::string_view bytes, int codePage) {
    if (codePage == CStdioFileEx::kSystemCodePage) return WideFromNarrowText(bytes);
    if (codePage == CStdioFileEx::kCodePageUtf8) return Utf16FromUtf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out += WideFromCp1252(static_cast<unsigned char>(ch));
    return out;
}

std::string Encode(std::u16string_view text, int codePage) {
    if (codePage != CStdioFileEx::kCodePage1252) return NarrowFromWideText(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char byte = Cp1252FromWide(c);
        // A zero byte from Cp1252FromWide means "no such character", except for U+0000, whose own
        // byte is zero.
        if (byte != 0 || c == 0) {
            out += byte;
            continue;
        }
        // not in the code page: one '#', also for a surrogate pair
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        out += '#';
    }
    return out;
}

// Length of the UTF-8 sequence that the lead byte starts, 0 when it is no lead byte.
int Utf8SequenceLength(unsigned char c) {
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

// Bytes at the end of a piece that start a UTF-8 character the piece cuts short, when the
// rest of the piece is valid UTF-8; 0 otherwise.
size_t CutUtf8Tail(std::string_view piece) {
    // A cut character has at most three of its four bytes here. Example: a piece ending in E2 82
    // passes over 82, finds E2 at back = 2 needing 3 bytes, and returns 2.
    for (size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
        auto c = static_cast<unsigned char>(piece[piece.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
        int need = Utf8SequenceLength(c);
        // A complete last character has need equal to back and is left alone. A Windows-1252
        // letter can look like a lead byte, so the bytes before it must be valid UTF-8 as well.
        if (need > static_cast<int>(back) && IsValidUtf8(piece.substr(0, piece.size() - back))) return back;
        return 0;
    }
    return 0;
}

}  // namespace

CStdioFileEx::~CStdioFileEx() = default;

BOOL CStdioFileEx::HasUnicodeBom(const CString& fileName) {
    std::FILE* f = std::fopen(NativePath(fileName).c_str(), "rb");
    if (!f) return FALSE;
    unsigned char b[2] = {0, 0};
    size_t n = std::fread(b, 1, 2, f);
    std::fclose(f);
    // FF FE combines low byte first to 0xFEFF; a file shorter than two bytes fails on n.
    return n == 2 && (b[0] | (b[1] << 8)) == 0xFEFF;
}

UINT CStdioFileEx::AdjustOpenFlags(const CString& fileName, UINT openFlags) {
    m_bUnicodeFile = FALSE;
    // With modeCreate or modeWrite set the file is not examined, and m_bUnicodeFile stays FALSE
    // even if it begins with the mark.
    if ((openFlags & typeText) && !(openFlags & (modeCreate | modeWrite))) {
        m_bUnicodeFile = HasUnicodeBom(fileName);
        if (m_bUnicodeFile) openFlags = (openFlags & ~static_cast<UINT>(typeText)) | typeBinary;
    }
    m_nOpenFlags = openFlags;
    return openFlags;
}

BOOL CStdioFileEx::Open(const CString& fileName, UINT openFlags, CFileException* pError) {
    m_bAtStart = true;
    return CStdioFile::Open(fileName, AdjustOpenFlags(fileName, openFlags), pError);
}

ULONGLONG CStdioFileEx::Seek(LONGLONG offset, UINT from) {
    ULONGLONG pos = CStdioFile::Seek(offset, from);
    // Landing on 0 counts whatever the offset and origin were; any other position rules the mark
    // out.
    m_bAtStart = pos == 0;
    return pos;
}

BOOL CStdioFileEx::ReadString(CString& line) {
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    BOOL result;
    if (m_bUnicodeFile) {
        if (m_bAtStart && GetPosition() == 0) {
            unsigned char bom[2];
            if (std::fread(bom, 1, 2, m_pStream) != 2) return FALSE;
        }
        m_bAtStart = false;
        result = CStdioFile::ReadString(line);
    } else {
        char buffer[kLineBytes];
        if (!std::fgets(buffer, kLineBytes, m_pStream)) {
            // fgets gives null both at the end of the file and on failure; only ferror tells them
            // apart, and EIO stands in when errno is zero.
            if (std::ferror(m_pStream)) CFileException::ThrowOsError(errno ? errno : EIO, m_strFileName);
            return FALSE;
        }
        // Converted straight from the bytes read: nothing is cleared per line.
        std::string_view piece(buffer, std::strlen(buffer));
        // A long line is cut into pieces; do not cut a UTF-8 character in two.
        if (piece.size() == kLineBytes - 1 && piece.back() != '\n') {
            // If a three-byte character has two bytes in this piece, the stream steps back 2 and
            // 4093 bytes are converted; the next call starts at the lead byte. When the seek fails
            // the piece keeps its tail, so no byte is lost.
            size_t tail = CutUtf8Tail(piece);
            if (tail && fseeko(m_pStream, -static_cast<off_t>(tail), SEEK_CUR) == 0) piece.remove_suffix(tail);
        }
        if (KnownCodePage(m_nCodePage))
            line = CString(Decode(piece, m_nCodePage));
        else
            line.Empty();
        result = TRUE;
    }
    if (result) {
        int n = line.GetLength();
        // One line end at most is removed. An empty line "\r\n" has n = 2 and becomes an empty
        // string with TRUE, which is how it differs from the end of the file.
        if (n > 1 && line[n - 2] == u'\r' && line[n - 1] == u'\n')
            line.str().resize(static_cast<size_t>(n - 2));
        else if (n > 0 && (line[n - 1] == u'\r' || line[n - 1] == u'\n'))
            line.str().resize(static_cast<size_t>(n - 1));
    }
    return result;
}

void CStdioFileEx::WriteString(const CString& text) {
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    if (m_nOpenFlags & modeUnicodeText) {
        std::string bytes;
        // Position 0 decides, so text added further on gets no second mark. An empty text at the
        // start still writes the mark.
        if (m_bAtStart && GetPosition() == 0) bytes = "\xFF\xFE";
        m_bAtStart = false;
        for (char16_t c : text.str()) {
            // Low byte first: U+20AC goes out as AC 20. Surrogate pairs need no special case,
            // being written unit by unit.
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        if (!bytes.empty()) Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return;
    }
    // encoded once, straight into the bytes written (the text ends at a NUL, as a C string does)
    if (!KnownCodePage(m_nCodePage)) return;
    std::string narrow = Encode(text.GetString(), m_nCodePage);
    if (!narrow.empty()) Write(narrow.data(), static_cast<UINT>(narrow.size()));
}

int CStdioFileEx::WideFromNarrow(const char* narrow, char16_t* wide, int wideChars, int codePage) {
    if (!wide || wideChars <= 0) return 0;
    // Cleared before the other checks, so a refused conversion leaves an empty string; the zeroes
    // also supply the terminator that memcpy does not copy.
    std::memset(wide, 0, sizeof(char16_t) * static_cast<size_t>(wideChars));
    if (!narrow || !KnownCodePage(codePage)) return 0;
    std::u16string w = Decode(narrow, codePage);
    if (w.size() + 1 > static_cast<size_t>(wideChars)) return 0;
    std::memcpy(wide, w.data(), sizeof(char16_t) * w.size());
    return static_cast<int>(w.size());
}

int CStdioFileEx::NarrowLength(const char16_t* wide, int codePage) {
    if (!wide || !KnownCodePage(codePage)) return 0;
    // Empty text gives 1, for the terminator, while null or an unknown code page gives 0. The
    // result is the smallest narrowBytes that NarrowFromWide accepts for the same text.
    return static_cast<int>(Encode(wide, codePage).size() + 1);
}

int CStdioFileEx::NarrowFromWide(const char16_t* wide, char* narrow, int narrowBytes, int codePage) {
    if (!narrow || narrowBytes <= 0) return 0;
    std::memset(narrow, 0, static_cast<size_t>(narrowBytes));
    if (!wide || !KnownCodePage(codePage)) return 0;
    std::string n = Encode(wide, codePage);
    // All or nothing: text that does not fit is never truncated, which could split a multi-byte
    // character.
    if (n.size() + 1 > static_cast<size_t>(narrowBytes)) return 0;
    std::memcpy(narrow, n.data(), n.size());
    return static_cast<int>(n.size());
}
