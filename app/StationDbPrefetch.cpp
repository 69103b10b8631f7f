/*
 * Reads the station database ahead on a thread that Start launches for a file that exists. The
 * thread fills the members, and Take hands them to the caller once the claim on the same path
 * succeeds.
 */
#include "app/StationDbPrefetch.h"

#include "app/KorvoApp.h"
#include "platform/core/Paths.h"

void CStationDbPrefetch::Start(const CString& path) {
    Reset();
    if (!FileExists(path)) return;
    Launch(path, [this, path] { m_result = m_db.LoadFromFile(path, &m_error); });
}

bool CStationDbPrefetch::Take(const CString& path, CRadioBrowseDb& db, CRadioBrowseDb::LoadResult& result,
                              CString& error) {
    // The members belong to the thread until this claim succeeds, so nothing may read them
    // earlier.
    if (!Claim(path)) return false;
    result = m_result;
    error = m_error;
    // what the reading left in the database, as a read straight into it would
    if (result == CRadioBrowseDb::loadOk || result == CRadioBrowseDb::loadBadFile) db.TakeFrom(m_db);
    m_db.ClearAll();
    return true;
}

CStationDbPrefetch& StationDbPrefetch() {
    static CStationDbPrefetch prefetch;
    return prefetch;
}

void StartStationDbPrefetch() {
    CString folder = CKorvoApp::UserDataFolderPath();
    if (!folder.IsEmpty()) StationDbPrefetch().Start(PathJoin(folder, u"RadioBrowse.dat"));
}
