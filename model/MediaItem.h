#pragma once
// One playable thing: a stream URL or a file path, with its name, type, topic names and
// favourite flag. Equality (name, URL, type, topic names; never the favourite flag) is the
// identity of an item everywhere.

#include "model/MediaType.h"
#include "platform/core/Array.h"

class CTopicStrAliasAr;

class CMediaItem {
public:
    CMediaItem() = default;

    /// All fields back to their construction values.
    void Reset();
    bool operator==(const CMediaItem& other) const;
    bool operator!=(const CMediaItem& other) const { return !(*this == other); }

    /// A type, a URL and a name (tested in that order).
    BOOL IsValid() const;
    CString GetTypeName() const { return MediaTypeName(m_nType); }
    CString GetTypeCode() const { return MediaTypeCode(m_nType); }
    CString GetCategoryName() const { return MediaCategoryName(m_nType); }
    static int TypeFromCode(const CString& code) { return MediaTypeFromCode(code); }

    /// The last topic name; with none, the category name is appended and returned.
    CString GetTopicName();
    /// Topic names joined with "," (no spaces).
    CString GetTopicNamesText() const;
    /// Appends the comma-separated names, trimmed and translated from alias to topic name.
    /// False (nothing changed) for an empty text or no alias table.
    BOOL SetTopicNamesFromText(const CString& text, const CTopicStrAliasAr* pAliases);
    /// Appends the "\"-separated names, trimmed, without alias translation.
    BOOL SetTopicNamesFromPath(const CString& text);

    int m_nType = MT_NONE;
    CString m_strName;
    CString m_strUrl;           // URL of a stream or full path of a file
    CStringArray m_TopicNames;  // root topic first
    int m_bFavorite = 0;
};
