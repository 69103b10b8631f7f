#pragma once
// The topic alias table, read from "TopicAlias.txt" in the start-up folder. Names compare
// exactly; the first matching record wins in both directions.

#include "model/TopicStrAlias.h"
#include "platform/core/Array.h"

class CTopicStrAliasAr : public CArray<TOPIC_STR_ALIAS, const TOPIC_STR_ALIAS&> {
public:
    /// Reads startupDir/TopicAlias.txt: a line defines "alias,topic" when it is not empty, holds
    /// no "//" and holds a ",". False (table unchanged) when the file cannot be opened.
    BOOL LoadTopicAliases(const CString& startupDir);

    /// The alias of the first record for this topic name, else the name itself.
    CString AliasOfTopic(const CString& topic) const;
    /// The topic name of the first record with this alias, else the name itself.
    CString TopicOfAlias(const CString& alias) const;
    /// The alias of the first record for this topic name, or null (no copy, for the writers).
    const CString* FindAliasOfTopic(const CString& topic) const;
    /// In-place forms: replace the name and report whether a record matched.
    BOOL ReplaceTopicWithAlias(CString& name) const;
    BOOL ReplaceAliasWithTopic(CString& name) const;
};
