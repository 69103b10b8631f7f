/*
 * Loads pairs of alias and topic name and translates in both directions by scanning from the first
 * record. An unknown name comes back unchanged or is reported as unmatched, so translation works
 * with an empty table too.
 */
#include "model/TopicStrAliasAr.h"

#include "platform/core/File.h"
#include "platform/core/Paths.h"

BOOL CTopicStrAliasAr::LoadTopicAliases(const CString& startupDir) {
    CStdioFile file;
    if (!file.Open(PathJoin(startupDir, u"TopicAlias.txt"), CFile::modeRead | CFile::typeText)) return FALSE;
    // Emptied after the open succeeded, so a missing file keeps the earlier table.
    RemoveAll();
    CString line;
    try {
        while (file.ReadString(line)) {
            // The "//" counts anywhere in the line, so neither name can contain it.
            if (line.IsEmpty() || line.Find(u"//") >= 0) continue;
            int comma = line.Find(u',');
            if (comma < 0) continue;
            // Nothing is trimmed: blanks around the comma belong to the names.
            TOPIC_STR_ALIAS rec;
            // The first comma splits the line: "a,b,c" gives alias "a" and topic "b,c".
            rec.strAlias = line.Left(comma);
            rec.strTopic = line.Mid(comma + 1);
            Add(rec);
        }
    } catch (CException&) {
        // A read error ends the table where it stands.
    }
    file.Abort();
    return TRUE;
}

CString CTopicStrAliasAr::AliasOfTopic(const CString& topic) const {
    const CString* alias = FindAliasOfTopic(topic);
    return alias ? *alias : topic;
}

// The pointer leads into a table record, so it must not be kept across a change of the table.
const CString* CTopicStrAliasAr::FindAliasOfTopic(const CString& topic) const {
    for (const auto& rec : *this)
        if (rec.strTopic == topic) return &rec.strAlias;
    return nullptr;
}

CString CTopicStrAliasAr::TopicOfAlias(const CString& alias) const {
    for (const auto& rec : *this)
        if (rec.strAlias == alias) return rec.strTopic;
    return alias;
}

BOOL CTopicStrAliasAr::ReplaceTopicWithAlias(CString& name) const {
    for (const auto& rec : *this)
        if (rec.strTopic == name) {
            // Returning at once keeps the new name from being translated again by a later record.
            name = rec.strAlias;
            return TRUE;
        }
    return FALSE;
}

BOOL CTopicStrAliasAr::ReplaceAliasWithTopic(CString& name) const {
    for (const auto& rec : *this)
        if (rec.strAlias == name) {
            name = rec.strTopic;
            return TRUE;
        }
    return FALSE;
}
