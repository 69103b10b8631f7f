#pragma once
// The built-in table of playable file extensions, and the classification of a path or URL.

#include "model/Extension.h"
#include "platform/core/Array.h"

class CExtensionArray : public CArray<CExtension, const CExtension&> {
public:
    ~CExtensionArray() override { RemoveAll(); }

    /// Empties the table and appends the 33 built-in rows in order.
    void LoadDefaults();
    BOOL IsKnownExtension(const CString& ext) const;
    /// Type of the first row with the extension; with bStream a file type becomes the stream
    /// type of the same kind. Unknown extensions give 0.
    int TypeOfExtension(const CString& ext, BOOL bStream) const;
    /// Decides whether the path or URL is playable and which type it gets.
    BOOL ClassifyMediaPath(const CString& path, CExtension& result) const;
};
