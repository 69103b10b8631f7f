// Recording a network stream: the splitter saves the bytes; the player starts and ends it and
// tells the frame.

#include <glib.h>

#include "platform/dshow/GstFilter.h"
#include "playback/LavPlayer.h"

namespace {

// The interface comes back with a reference that the caller must Release; a null filter, or one
// without IKorvoRecorder, gives nullptr. The methods below ask anew each time instead of keeping
// the pointer, so no reference ties them to a filter.
IKorvoRecorder* RecorderOf(IBaseFilter* pSplitter) {
    IKorvoRecorder* pRecorder = nullptr;
    if (!pSplitter || FAILED(pSplitter->QueryInterface(IID_IKorvoRecorder, reinterpret_cast<void**>(&pRecorder))))
        return nullptr;
    return pRecorder;
}

}  // namespace

CLavPlayer::~CLavPlayer() {
    // The program ends: an opening is given up, the file is finished, nobody is told any more.
    EndOpening();
    StopRecording(TRUE);
}

void CLavPlayer::LearnRecordingType() {
    m_strRecordExt.Empty();
    if (!m_bUrl) return;
    IKorvoRecorder* pRecorder = RecorderOf(m_pLavSrc);
    if (!pRecorder) return;
    char extension[16] = {};
    // Only S_OK counts: any other result, even a success code, leaves m_strRecordExt empty as set
    // above.
    if (pRecorder->GetRecordingType(extension, sizeof extension) == S_OK) m_strRecordExt = CString::FromUtf8(extension);
    pRecorder->Release();
}

BOOL CLavPlayer::StartRecording(const CString& strFile, BOOL bCreateNew, CPlayerFrame* pFrame, CString& strError) {
    strError.Empty();
    if (IsRecording()) {
        strError = u"a recording is already going on";
        return FALSE;
    }
    IKorvoRecorder* pRecorder = CanRecord() ? RecorderOf(m_pLavSrc) : nullptr;
    if (!pRecorder) {
        strError = u"this stream cannot be recorded";
        return FALSE;
    }
    int nError = 0;
    const HRESULT hr = pRecorder->StartRecording(strFile.ToUtf8().c_str(), bCreateNew, &nError);
    pRecorder->Release();
    if (FAILED(hr)) {
        // nError is an errno value; when it stayed 0 the failure has no system cause to name, so
        // the general text is used.
        strError = nError ? CString::FromUtf8(g_strerror(nError)) : CString(u"this stream cannot be recorded");
        return FALSE;
    }
    m_strRecordFile = strFile;
    m_pRecordFrame = pFrame;
    return TRUE;
}

void CLavPlayer::StopRecording(BOOL bQuietly) {
    // EndRecording reports only to a frame that is set, so clearing it first makes the stop
    // silent.
    if (bQuietly) m_pRecordFrame = nullptr;
    EndRecording(0);
}

void CLavPlayer::EndRecording(int nError) {
    if (!IsRecording()) return;
    int nWriteError = 0;
    LONGLONG nBytes = 0;
    if (IKorvoRecorder* pRecorder = RecorderOf(m_pLavSrc)) {
        pRecorder->StopRecording(&nWriteError);
        BOOL bActive = FALSE;
        // The status is read after the stop, so nBytes is the count as it stands once writing has
        // been ended.
        pRecorder->GetRecordingStatus(&nBytes, &bActive);
        pRecorder->Release();
    }
    // An error passed in by the caller takes precedence over the one the stop reports.
    if (nError == 0) nError = nWriteError;
    // The members are copied and cleared before the frame is called: if it starts another
    // recording inside OnRecordingStopped, the new file and frame are not wiped afterwards.
    const CString strFile = m_strRecordFile;
    CPlayerFrame* pFrame = m_pRecordFrame;
    const CString strEnded = m_strRecordEnded;
    m_strRecordFile.Empty();
    m_strRecordEnded.Empty();
    m_pRecordFrame = nullptr;
    if (pFrame)
        pFrame->OnRecordingStopped(strFile, nBytes, nError ? CString::FromUtf8(g_strerror(nError)) : CString(),
                                   strEnded);
}
