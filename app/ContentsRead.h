#pragma once
// One reading of a Contents file into a tree of its own, apart from the document: it reports
// nothing and changes nothing else, so it may run on any thread. The document reports the
// outcome and takes the tree (CKorvoDoc::ReadContentsFile).

#include "model/TopicArray.h"
#include "model/TopicStrAliasAr.h"
#include "platform/core/Exception.h"

class CContentsRead {
public:
    enum Result { readOk, cannotOpen, emptyFile, badVersion, damaged };

    /// Reads the whole file, translating aliases to topic names; a file that breaks off
    /// part-way leaves no topics.
    void Read(const CString& path, const CTopicStrAliasAr& aliases);

    Result m_result = cannotOpen;
    CFileException m_openError;  // cannotOpen: why the file did not open
    CString m_strWhy;            // damaged: the reader's text, empty when it has none
    CTopicArray m_Topics;        // readOk: the root topics
};
