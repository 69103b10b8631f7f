// Settings bytes through the font checks and the conversion the toolkit font is made from:
// whatever the file holds, the fonts read are valid and the conversion stays in range.

#include <cstring>

#include "app/KorvoDoc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

namespace {
void CheckSpec(const LOGFONTW& lf) {
    const CheckedFont font = CheckedFontFromLogFont(lf);
    Check(font.nWeight >= 1 && font.nWeight <= 1000, "weight out of range");
    Check(font.nPixelHeight >= 0 && font.nPixelHeight <= kMaxFontHeight, "height out of range");
    Check(font.strFace.GetLength() < LF_FACESIZE, "face name too long");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString path = WriteInput("user-font", data, size);
    CKorvoDoc doc;
    doc.ReadUserFile(path);  // a short file keeps what was read: that must be valid too
    for (const LOGFONTW* lf : {&doc.m_RightPaneFont, &doc.m_LeftPaneFont}) {
        LOGFONTW copy = *lf;
        Check(!ValidateLogFont(copy, DefaultPaneFont()), "a font read is not valid");
        CheckSpec(*lf);
    }
    // the conversion alone, on a record nobody checked
    if (size >= sizeof(LOGFONTW)) {
        LOGFONTW raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckSpec(raw);
    }
    return 0;
}
