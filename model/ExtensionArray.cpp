/*
 * Turns a file path or URL into an extension and a media type, using a table that LoadDefaults has
 * to fill before a lookup can succeed. ClassifyMediaPath lowers the text, cuts out what follows
 * the last dot and asks the table twice: first whether the extension exists, then for its type.
 * The lookups are linear and compare in lower case, so rows added elsewhere must hold lower-case
 * extensions to be found.
 */
#include "model/ExtensionArray.h"

#include "model/MediaType.h"

namespace {
struct Row {
    const char16_t* ext;
    int type;
};
constexpr Row kDefaults[] = {
    {u"3g2", 3}, {u"3gp", 3},  {u"3gp2", 3}, {u"asf", 3},  {u"avi", 3}, {u"bdmv", 3}, {u"bup", 3},
    {u"cda", 3}, {u"exr", 4},  {u"flv", 3},  {u"gxf", 3},  {u"ifv", 3}, {u"ifo", 3},  {u"kux", 3},
    {u"m2t", 3}, {u"m2ts", 3}, {u"m4v", 3},  {u"mkv", 3},  {u"mod", 3}, {u"mov", 3},  {u"mp2", 4},
    {u"mp3", 4}, {u"mp4", 3},  {u"mpg", 3},  {u"mpls", 3}, {u"mxf", 3}, {u"m3u8", 3}, {u"tod", 3},
    {u"vob", 3}, {u"webm", 3}, {u"wma", 4},  {u"wmv", 3},  {u"xmv", 3},
};
}  // namespace

void CExtensionArray::LoadDefaults() {
    RemoveAll();
    for (const Row& r : kDefaults) {
        CExtension e;
        e.m_strExt = r.ext;
        e.m_nType = r.type;
        Add(e);
    }
}

BOOL CExtensionArray::IsKnownExtension(const CString& ext) const {
    CString lower = ext;
    lower.MakeLower();
    for (const auto& e : *this)
        if (e.m_strExt == lower) return TRUE;
    return FALSE;
}

int CExtensionArray::TypeOfExtension(const CString& ext, BOOL bStream) const {
    CString lower = ext;
    lower.MakeLower();
    for (const auto& e : *this) {
        if (e.m_strExt != lower) continue;
        // A URL ending in ".mp3" finds type 4 and returns 1; ".mp4" finds 3 and returns 2.
        if (bStream && e.m_nType == MT_AUDF) return MT_AUDU;
        if (bStream && e.m_nType == MT_VIDF) return MT_VIDU;
        return e.m_nType;
    }
    return MT_NONE;
}

BOOL CExtensionArray::ClassifyMediaPath(const CString& path, CExtension& result) const {
    CString text = path;
    text.MakeLower();
    // The result is cleared first, so a refused path leaves an empty extension and type 0.
    result.m_strExt.Empty();
    result.m_nType = MT_NONE;
    const BOOL bStream = text.Find(u"http") >= 0;
    const int dot = text.ReverseFind(u'.');
    if (dot < 0) {
        if (!bStream) return FALSE;
        bool video = text.Find(u"mp4") >= 0 || text.Find(u"m3u8") >= 0 || text.Find(u"hls") >= 0;
        result.m_nType = video ? MT_VIDU : MT_AUDU;
        return TRUE;
    }
    CString ext = text.Mid(dot + 1);
    if (ext.GetLength() < 1 || ext.GetLength() > 4) return FALSE;
    if (!IsKnownExtension(ext)) return FALSE;
    result.m_strExt = ext;
    result.m_nType = TypeOfExtension(ext, bStream);
    return TRUE;
}
