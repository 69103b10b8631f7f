#pragma once
// The user's Contents file read on a thread of its own while the toolkit starts and the
// windows are made; the document takes the tree where it would have read the file itself, and
// reports the outcome the same way. Only the windowed program starts one.

#include <sys/stat.h>

#include "app/ContentsRead.h"
#include "app/ReadAhead.h"

class CContentsPrefetch : private CReadAhead {
public:
    // the read fills our members: it ends before they go
    ~CContentsPrefetch() { Wait(); }

    /// Starts reading the file, when it exists, with the alias table of startupDir.
    void Start(const CString& path, const CString& startupDir);
    /// Waits for the read. True when it read this path with the same alias table and the file
    /// is still the one read: the outcome is handed over and the read is done with.
    bool Take(const CString& path, const CTopicStrAliasAr& aliases, CContentsRead& read);

private:
    // the thread's own until it is joined
    CTopicStrAliasAr m_Aliases;
    CContentsRead m_read;
    struct stat m_before {};  // the file as it was when the read began
};

/// The program's one read ahead.
CContentsPrefetch& ContentsPrefetch();
/// Starts it on the user's Contents file (the windowed program, before its windows are made).
void StartContentsPrefetch();
