#pragma once
// The station database file read on a thread of its own while the windows are being created;
// the document takes the result where it would have read the file itself, and reports it the
// same way. Only the windowed program starts one.

#include "app/ReadAhead.h"
#include "radio/RadioBrowseDb.h"

class CStationDbPrefetch : private CReadAhead {
public:
    // the read fills our members: it ends before they go
    ~CStationDbPrefetch() { Wait(); }

    /// Starts reading the file, when it exists.
    void Start(const CString& path);
    /// Waits for the read. True when it read this path: the database (when loaded, or emptied
    /// by a damaged file), the result and the error text are handed over; the read is done with.
    bool Take(const CString& path, CRadioBrowseDb& db, CRadioBrowseDb::LoadResult& result, CString& error);

private:
    // the thread's own until it is joined
    CRadioBrowseDb m_db;
    CRadioBrowseDb::LoadResult m_result = CRadioBrowseDb::loadCannotOpen;
    CString m_error;
};

/// The program's one read ahead.
CStationDbPrefetch& StationDbPrefetch();
/// Starts it on the user's station database (the windowed program, before its windows are made).
void StartStationDbPrefetch();
