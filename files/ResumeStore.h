#pragma once
// Where long local files were stopped, so that playing one again goes on from there. A small
// UTF-8 text file of our own, one "SECONDS<TAB>PATH" line per file, the most recent first.

#include <vector>

#include "platform/core/Types.h"

class CResumeStore {
public:
    /// At most this many files are kept; the oldest go first.
    static constexpr int kMaxEntries = 500;
    /// Files shorter than this are never remembered (a setting may lower it for tests).
    static constexpr int kDefaultMinDurationSeconds = 600;

    explicit CResumeStore(const CString& strFile) : m_strFile(strFile) {}

    /// Reads the file; a missing file is an empty store, malformed lines are skipped.
    void Load();
    /// Writes the file (temp file and rename); FALSE when it could not be written.
    BOOL Save() const;

    /// Seconds to go on from, or -1 when the file is not remembered.
    int Find(const CString& strPath) const;
    /// Remembers a stop (moves the file to the front); the oldest beyond the limit go.
    void Remember(const CString& strPath, int nSeconds);
    /// Forgets a file (it played to its end, or the user chose to start it over).
    BOOL Forget(const CString& strPath);

    /// Whether a stop at nPosition of nDuration seconds is worth going on from: the file is
    /// long enough and the stop was neither at its start nor in its last seconds.
    static bool IsWorthResuming(int nPosition, int nDuration, int nMinDuration);

    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        CString strPath;
        int nSeconds;
    };
    CString m_strFile;
    std::vector<Entry> m_entries;
};
