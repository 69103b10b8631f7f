/*
 * Maps media type numbers to their texts and back through one table. The number is the row index,
 * so the rows must stay in the order of the enum, and a new type needs a row here and a wider
 * range check.
 */
#include "model/MediaType.h"

namespace {
struct TypeNames {
    const char16_t* code;
    const char16_t* name;
    const char16_t* category;
};
constexpr TypeNames kTypes[] = {
    {u"NONE", u"Unknown Stream", u"Miscellaneous"}, {u"AUDU", u"Audio Stream", u"Audio Streams"},
    {u"VIDU", u"Video Stream", u"Video Streams"},   {u"VIDF", u"Video File", u"Video Files"},
    {u"AUDF", u"Audio File", u"Audio Files"},
};
bool InRange(int nType) { return nType >= MT_NONE && nType <= MT_AUDF; }
}  // namespace

// An unknown value uses the display name of 0 as its code, as stored files expect.
CString MediaTypeCode(int nType) { return InRange(nType) ? kTypes[nType].code : kTypes[0].name; }
CString MediaTypeName(int nType) { return InRange(nType) ? kTypes[nType].name : kTypes[0].name; }
CString MediaCategoryName(int nType) { return InRange(nType) ? kTypes[nType].category : kTypes[0].category; }

int MediaTypeFromCode(const CString& code) {
    for (int i = MT_NONE; i <= MT_AUDF; ++i)
        if (code == kTypes[i].code) return i;
    return MT_NONE;
}
