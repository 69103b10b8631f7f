#include "radio/RbUpdateThread.h"

#include "platform/core/Message.h"
#include "radio/RadioBrowseDb.h"

UINT RbUpdateThreadProc(LPVOID pParam) {
    RB_THREAD_PARAM param = *static_cast<RB_THREAD_PARAM*>(pParam);
    CString resultsPath = param.pResultsPath ? *param.pResultsPath : CString();
    CString stationsUrl = param.pStationsUrl ? *param.pStationsUrl : CString();
    CString error;
    BOOL ok = param.pWorkDb && param.pWorkDb->BuildRadioBrowserThread(stationsUrl, resultsPath, &error, param.hMainWnd,
                                                                      param.hDlgWnd, param.pCancelEvent);
    PostMessage(param.hMainWnd, ok ? UM_STATIONS_BUILT : UM_STATIONS_FAILED, 0, 0);
    return ok ? 0 : 1;
}
