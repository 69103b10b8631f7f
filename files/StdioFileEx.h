#pragma once
// CStdioFileEx: line-oriented text in the narrow code page or in UTF-16LE with a byte-order
// mark. A read tells the two apart by the first two bytes; a write picks the form by flag.

#include "platform/core/File.h"

class CStdioFileEx : public CStdioFile {
public:
    /// Write UTF-16LE with a byte-order mark instead of narrow text.
    static constexpr UINT modeUnicodeText = 0x20000;
    /// Code page of narrow text: the system rule (written as UTF-8; read as UTF-8 when the
    /// bytes are valid UTF-8, else as Windows-1252).
    static constexpr int kSystemCodePage = -1;
    static constexpr int kCodePageUtf8 = 65001;
    static constexpr int kCodePage1252 = 1252;

    CStdioFileEx() = default;
    ~CStdioFileEx() override;

    /// Adjusts the flags (AdjustOpenFlags), then opens as CStdioFile does.
    BOOL Open(const CString& fileName, UINT openFlags, CFileException* pError = nullptr) override;
    /// Next line without its line end; FALSE at the end of the file (the string is untouched).
    /// Narrow lines longer than 4095 bytes arrive in pieces.
    BOOL ReadString(CString& line) override;
    /// Writes the text with no line end added; the bytes bypass any text-mode translation.
    void WriteString(const CString& text) override;
    /// A seek back to the start reads the byte-order mark again.
    ULONGLONG Seek(LONGLONG offset, UINT from) override;

    /// Sets m_bUnicodeFile for a read of a file that starts with FF FE, and then swaps
    /// typeText for typeBinary; stores and returns the flags to open with.
    UINT AdjustOpenFlags(const CString& fileName, UINT openFlags);

    /// TRUE when the file can be opened and its first two bytes are FF FE.
    static BOOL HasUnicodeBom(const CString& fileName);

    /// Narrow (zero-terminated) to wide: zeroes the buffer, converts, and returns the number of
    /// characters without the terminator; 0 when the text is empty, does not fit or the code
    /// page is not one of kSystemCodePage, kCodePageUtf8, kCodePage1252.
    static int WideFromNarrow(const char* narrow, char16_t* wide, int wideChars, int codePage = kSystemCodePage);
    /// Bytes of the narrow form of the (zero-terminated) wide text, terminator included.
    static int NarrowLength(const char16_t* wide, int codePage = kSystemCodePage);
    /// Wide to narrow: zeroes the buffer, converts, returns the byte count without the
    /// terminator (0 when it does not fit). In Windows-1252 a character that the code page
    /// cannot hold becomes "#".
    static int NarrowFromWide(const char16_t* wide, char* narrow, int narrowBytes, int codePage = kSystemCodePage);

    BOOL m_bUnicodeFile = FALSE;
    UINT m_nOpenFlags = 0;
    int m_nCodePage = kSystemCodePage;

private:
    // whether a read starts at the byte-order mark (asking the stream costs a system call)
    bool m_bAtStart = true;
};
