// The document's side of the radio station directory: the station database file, importing
// search results, server discovery and the update worker's start, cancel and end.

#include <cstdlib>
#include <ctime>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "app/StationDbPrefetch.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

BOOL CKorvoDoc::SaveRadioBrowseData() {
    CString error;
    const CString path = PathJoin(m_strDataFolder, u"RadioBrowse.dat");
    if (!MayOverwrite(path)) return FALSE;
    if (!m_rbDb.SaveToFile(path, &error)) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CKorvoDoc::LoadRadioBrowseData(const CString& path) {
    CString error;
    CRadioBrowseDb::LoadResult result;
    // read already while the windows were made, or read now
    if (!StationDbPrefetch().Take(path, m_rbDb, result, error)) result = m_rbDb.LoadFromFile(path, &error);
    switch (result) {
        case CRadioBrowseDb::loadOk: return TRUE;
        case CRadioBrowseDb::loadEmpty: return FALSE;
        case CRadioBrowseDb::loadWrongSchema:
            ReportUnreadable(path, u"RB data wrong schema.", u"Korvo Application", MB_OK | MB_ICONINFORMATION);
            return FALSE;
        case CRadioBrowseDb::loadCannotOpen:
            if (!FileExists(path)) {
                AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            [[fallthrough]];
        default: ReportUnreadable(path, error); return FALSE;
    }
}

int CKorvoDoc::ImportSearchResults(const CString& topicName, int nMax) {
    if (m_rbDb.m_results.IsEmpty() || topicName.IsEmpty()) return 0;
    int count = 0;
    for (const CStation& s : m_rbDb.m_results) {
        if (nMax != 0 && count >= nMax) break;
        CMediaItem item;
        item.m_nType = MT_AUDU;
        item.m_strName = s.m_strName;
        item.m_strUrl = s.m_strUrl;
        item.m_bFavorite = 0;
        item.m_TopicNames.Add(topicName);
        m_Contents.AddMediaItemByNames(item, TRUE);
        ++count;
    }
    Refresh(kRegather | kRebuildTree | kRefillList, &m_Contents.m_LastTopic);
    m_rbDb.ClearSearch();
    m_bModified = 1;
    return count;
}

BOOL CKorvoDoc::ChooseRbServer() {
    if (!m_strRbServerUrl.IsEmpty()) return TRUE;
    CString error;
    CStringArray servers;
    int n = m_rbDb.GetServers(PathJoin(m_strDataFolder, u"results.txt"), &error, &servers);
    if (n == 0) {
        AfxMessageBox(error);
        return FALSE;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int index = std::rand() % n;  // n > 0: always a valid index
    m_strRbServerUrl = servers[index];
    return TRUE;
}

void CKorvoDoc::StartRbUpdate(HWND hDlgWnd) {
    if (!hDlgWnd) return;
    m_hRbUpdateDlg = hDlgWnd;
    if (m_hRbThread) return;
    m_rbCancelEvent.ResetEvent();
    m_strRbResultsPath = PathJoin(m_strDataFolder, u"results.txt");
    m_strRbStationsUrl = m_strRbServerUrl + u"/xml/stations";
    CWinApp* app = AfxGetApp();
    HWND hMainWnd = app ? app->m_hMainWnd : nullptr;
    // Without a main window nothing starts; Cancel then puts the dialog back to idle.
    if (!hMainWnd) return;
    m_rbThreadParam.hMainWnd = hMainWnd;
    m_rbThreadParam.hDlgWnd = hDlgWnd;
    m_rbThreadParam.pCancelEvent = &m_rbCancelEvent;
    m_rbThreadParam.pResultsPath = &m_strRbResultsPath;
    m_rbThreadParam.pStationsUrl = &m_strRbStationsUrl;
    m_rbThreadParam.pWorkDb = &m_rbWorkDb;
    CWinThread* thread =
        AfxBeginThread(RbUpdateThreadProc, &m_rbThreadParam, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) return;
    // The document waits for the thread when it ends, so it keeps the thread object.
    thread->m_bAutoDelete = FALSE;
    m_hRbThread = m_rbThread.Adopt(thread, &m_rbCancelEvent);
    thread->ResumeThread();
}

void CKorvoDoc::CancelRbUpdate() {
    if (m_hRbThread)
        m_rbCancelEvent.SetEvent();
    else if (m_hRbUpdateDlg)
        PostMessage(m_hRbUpdateDlg, UM_UPDATE_FINISHED, 0, 0);
}

namespace {
// A status shown at once: stored in the slot, then sent (not posted) to the dialog.
void SendStatus(HWND hDlg, const CString& text) {
    if (CKorvoApp* app = GetKorvoApp()) app->SetStatusText(text);
    SendMessage(hDlg, UM_STATUS_TEXT, 0, 0);
}
}  // namespace

void CKorvoDoc::OnRbUpdateSucceeded() {
    if (!m_hRbThread) return;
    m_rbThread.Release();
    m_hRbThread = nullptr;
    SendMessage(m_hRbUpdateDlg, UM_PROGRESS_RANGE, 0, 30);
    SendMessage(m_hRbUpdateDlg, UM_PROGRESS_POS, 0, 0);
    SendStatus(m_hRbUpdateDlg, u"Copying Radio Browser data.");
    m_rbDb.CopyFrom(m_rbWorkDb);
    SaveRadioBrowseData();  // a failed save has shown its box; the update still succeeded
    SendStatus(m_hRbUpdateDlg, u"Radio Station Database update successfull.");
    PostMessage(m_hRbUpdateDlg, UM_UPDATE_FINISHED, 0, 0);
    m_rbWorkDb.ClearAll();
    m_rbThreadParam = RB_THREAD_PARAM();
    m_rbCancelEvent.ResetEvent();
    m_strRbResultsPath.Empty();
    m_strRbStationsUrl.Empty();
    m_hRbUpdateDlg = nullptr;
}

void CKorvoDoc::OnRbUpdateFailed() {
    if (!m_hRbThread) return;
    m_rbThread.Release();
    m_hRbThread = nullptr;
    SendMessage(m_hRbUpdateDlg, UM_PROGRESS_RANGE, 0, 30);
    SendMessage(m_hRbUpdateDlg, UM_PROGRESS_POS, 0, 0);
    SendStatus(m_hRbUpdateDlg, u"Radio Database Update failed.");
    PostMessage(m_hRbUpdateDlg, UM_UPDATE_FINISHED, 0, 0);
    // The server stays chosen: a retry in the same dialog asks it again.
    m_rbWorkDb.ClearAll();
    m_rbThreadParam = RB_THREAD_PARAM();
    m_rbCancelEvent.ResetEvent();
    m_strRbResultsPath.Empty();
    m_strRbStationsUrl.Empty();
    m_hRbUpdateDlg = nullptr;
}
