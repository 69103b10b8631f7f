#pragma once
// The Media Record Format's record reader: fed one line at a time, it collects the valid
// records. Lines that are empty or begin with "//" are comments wherever they stand.

#include "model/MediaArray.h"
#include "model/TopicStrAliasAr.h"

class CMediaRecordReader {
public:
    /// Topic names in "6" lines are translated from alias to topic name through the table.
    explicit CMediaRecordReader(const CTopicStrAliasAr& aliases);

    /// Takes the next line (without its line end).
    void AddLine(const CString& line);
    /// Ends the input: a valid pending record is kept.
    void Finish();

    /// The valid records read so far, in file order.
    const CMediaArray& GetItems() const { return m_Items; }

private:
    enum class Expect { code, type, topics, favorite, name, url };

    const CTopicStrAliasAr& m_Aliases;
    CMediaItem m_Pending;
    Expect m_nExpect = Expect::code;
    CMediaArray m_Items;
};
