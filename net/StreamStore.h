#pragma once
// The outcome of the last check of every stream URL, kept by URL in a JSON file of our own
// ($XDG_DATA_HOME/Korvo/streams.json): state, cause, new address and when it was checked.

#include <ctime>
#include <map>
#include <string>

#include "net/StreamCheck.h"

struct StreamRecord {
    StreamState state = StreamState::unknown;
    CString strCause;
    CString strTarget;
    std::time_t checked = 0;  // UTC seconds
};

class CStreamStore {
public:
    explicit CStreamStore(const CString& strFile) : m_strFile(strFile) {}

    /// The file's usual place in a data folder.
    static CString PathIn(const CString& strDataFolder);

    /// Reads the file; a missing one is an empty store. A damaged one is kept as a copy beside
    /// it and ignored (*pstrKept gets the copy's path), so the next Save cannot lose it.
    void Load(CString* pstrKept = nullptr);
    /// Writes the whole store safely (temporary file, then rename); false when it failed.
    bool Save() const;

    /// The record of a URL, or null.
    const StreamRecord* Find(const CString& strUrl) const;
    /// Records a check made now (a canceled one, state unknown, is not recorded).
    void Record(const CString& strUrl, const StreamCheckResult& result, std::time_t when = std::time(nullptr));
    int GetCount() const { return static_cast<int>(m_records.size()); }

    /// The JSON text of the records, and its reading (false on anything malformed).
    std::string ToJson() const;
    bool FromJson(const std::string& text);

private:
    CString m_strFile;
    std::map<std::string, StreamRecord> m_records;  // by URL in UTF-8
};
