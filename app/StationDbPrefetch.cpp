#include "app/StationDbPrefetch.h"

#include "app/KorvoApp.h"
#include "platform/core/Paths.h"

CStationDbPrefetch::~CStationDbPrefetch() { Wait(); }

void CStationDbPrefetch::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

void CStationDbPrefetch::Start(const CString& path) {
    Wait();
    m_path.Empty();
    if (!FileExists(path)) return;
    m_path = path;
    try {
        m_thread = std::thread([this] { m_result = m_db.LoadFromFile(m_path, &m_error); });
    } catch (const std::system_error&) {
        m_path.Empty();  // no thread: the document reads the file itself
    }
}

bool CStationDbPrefetch::Take(const CString& path, CRadioBrowseDb& db, CRadioBrowseDb::LoadResult& result,
                              CString& error) {
    Wait();
    if (m_path.IsEmpty() || m_path != path) return false;
    m_path.Empty();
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
