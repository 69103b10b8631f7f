/*
 * Builds and runs a DirectShow graph for a file or a stream, and controls it while it plays.
 * BeginPlayFile makes the graph and splitter and loads the source on a worker; FinishPlayFile
 * joins that worker, connects the decoders and hands over to StartGraph, which sets PS_RUNNING.
 * Build errors go through FailPlayback, which tears everything down with CleanPlayback before it
 * shows a box. m_openMutex guards m_pOpening and m_bOpenCancelled, which CancelOpen may touch from
 * another thread. The later methods work on the interfaces the build left behind and refuse when
 * those are null.
 */
#include "playback/LavPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/DebugLog.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Program.h"
#include "platform/core/Settings.h"
#include "platform/core/Sync.h"
#include "platform/dshow/AudioTracks.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/LavSettings.h"
#include "platform/dshow/Subtitles.h"
#include "platform/dshow/WinVersion.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/LavSetupAudio.h"
#include "playback/PinUtil.h"
#include "playback/SubtitleTracks.h"

namespace {

// DirectShow times count units of 100 nanoseconds, so one second is ten million of them.
constexpr LONGLONG kOneSecond = 10000000;

template <class T>
HRESULT QueryInto(IUnknown* p, REFIID iid, T** pp) {
    // On success the pointer carries a reference of its own, which the caller has to release.
    return p->QueryInterface(iid, reinterpret_cast<void**>(pp));
}

/// "What failed: why": a box text with the cause a lower layer gave.
CString WithCause(CString strText, const CString& strCause) {
    if (strCause.IsEmpty()) return strText;
    // The closing full stop gives way to the cause: "Render video failed." with the cause "no
    // decoder" becomes "Render video failed: no decoder".
    if (strText.Right(1) == u".") strText = strText.Left(strText.GetLength() - 1);
    return strText + u": " + strCause;
}

/// A text the graph hands out, taken over.
CString TakeOleText(OLECHAR* p) {
    // The string was allocated by the callee with the COM task allocator, so it is copied and then
    // freed here. A null pointer gives an empty text.
    CString text;
    if (p) {
        text = CString(p);
        CoTaskMemFree(p);
    }
    return text;
}

}  // namespace

CLavPlayer::CLavPlayer() {
    // The base folder comes first because SetLavPaths formats it into each path.
    m_strBaseDir = GetFilterBaseFolder(GetProgramFolder());
    SetLavPaths();
    m_strAsyncCdPath.Format(u"%s/%s/AsyncCd.ax", m_strBaseDir, u"AsyncCd");
}

void CLavPlayer::SetLavPaths() {
    OSVERSIONINFOEXW osvi{};
    osvi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    // The extended structure is tried first, then the shorter one by its size field. When both
    // calls fail the three paths stay unset.
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osvi))) {
        osvi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osvi))) return;
    }
    const DWORD major = osvi.dwMajorVersion, minor = osvi.dwMinorVersion;
    // Version 6.1 or 10.0 takes LAV, while 6.0 or 5.1 takes LAV_XP.
    CString strFolder = (major == 10 || (major == 6 && minor >= 1)) ? u"LAV" : u"LAV_XP";
    m_strSplitterPath.Format(u"%s/%s/LAVSplitter_1.ax", m_strBaseDir, strFolder);
    m_strVideoPath.Format(u"%s/%s/LAVVideo_1.ax", m_strBaseDir, strFolder);
    m_strAudioPath.Format(u"%s/%s/LAVAudio_1.ax", m_strBaseDir, strFolder);
}

const CLavSetup& CLavPlayer::LavSetup() const {
    // A function-local static, so the reference handed out stays valid when no setup was given.
    static const CLavSetup defaults;
    return m_pLavSetup ? *m_pLavSetup : defaults;
}

// Turns a percentage into DirectShow's volume scale, hundredths of a decibel from -10000 (silence)
// to 0 (full). The curve is logarithmic: 50 gives -5000 * 0.30103, cut to -1505, and 10 gives
// -5000. The ends are answered before the logarithm, which has no value at 0.
long CLavPlayer::VolumeFromPercent(int nPercent) {
    if (nPercent <= 0) return -10000;
    if (nPercent >= 100) return 0;
    double v = -5000.0 * std::fabs(std::log10(static_cast<double>(nPercent) / 100.0));
    long lVolume = static_cast<long>(v);  // truncates toward zero
    if (lVolume < -10000) lVolume = -10000;
    if (lVolume > 0) lVolume = 0;
    return lVolume;
}

// Ends a failed build and returns FALSE, so callers can write it as their return value.
// m_strFailure gets the text with its cause unless an earlier, more exact text is there already;
// the box shows strText alone. The graph is gone before the box opens, because the box waits for
// the user.
BOOL CLavPlayer::FailPlayback(const CString& strText) {
    if (m_strFailure.IsEmpty()) m_strFailure = WithCause(strText, m_strCause);
    // Used up: the cause must not be attached to a later, unrelated failure.
    m_strCause.Empty();
    CleanPlayback();
    MessageBox(m_hwndOwner, strText, u"Korvo", MB_OK);
    return FALSE;
}

// Joins the splitter's output pin of one major type to the decoder's input pin of the same type,
// with a null media type so the pins agree on the format themselves. The texts are the messages
// for each step that can fail. After FALSE the graph is already torn down, so the caller just
// returns.
BOOL CLavPlayer::ConnectDecoder(const GUID& major, IBaseFilter* pDecoder, const char16_t* outSplitter,
                                const char16_t* inDecoder, const char16_t* connectFailed) {
    IPin* pOut = nullptr;
    IPin* pIn = nullptr;
    if (FAILED(GetPin(m_pLavSrc, PINDIR_OUTPUT, major, &pOut))) return FailPlayback(outSplitter);
    if (FAILED(GetPin(pDecoder, PINDIR_INPUT, major, &pIn))) {
        // Our pin reference goes before FailPlayback, which releases the filter the pin belongs
        // to.
        pOut->Release();
        return FailPlayback(inDecoder);
    }
    HRESULT hr = pOut->Connect(pIn, nullptr);
    // Released before the result is looked at, so success and failure both leave no reference
    // behind.
    pOut->Release();
    pIn->Release();
    if (FAILED(hr)) return FailPlayback(connectFailed);
    return TRUE;
}

// The lock keeps the probe alive between the test and the call: EndOpening and FinishPlayFile
// release it under the same mutex. With no opening registered nothing is marked, so a late cancel
// has no effect.
void CLavPlayer::CancelOpen() {
    std::lock_guard<std::mutex> lock(m_openMutex);
    if (!m_pOpening) return;
    m_bOpenCancelled = TRUE;
    m_pOpening->CancelProbe();
}

BOOL CLavPlayer::OpenWasCancelled() {
    std::lock_guard<std::mutex> lock(m_openMutex);
    return m_bOpenCancelled;
}

// The blocking form: no window is notified, and FinishPlayFile waits in its join until the load
// has ended.
BOOL CLavPlayer::PlayFileLav(const CString& strPath, CPlayerFrame* pFrame) {
    if (!BeginPlayFile(strPath, pFrame, nullptr)) return FALSE;
    return FinishPlayFile(pFrame);
}

// Returns TRUE as soon as the worker runs, before it is known whether the source loads. The caller
// then has to call FinishPlayFile, for instance on UM_OPEN_DONE when hwndNotify is given. FALSE
// means that the request was refused or that a failure was already reported.
BOOL CLavPlayer::BeginPlayFile(const CString& strPath, CPlayerFrame* pFrame, HWND hwndNotify) {
    (void)pFrame;
    if (!ReadyForNewGraph()) return FALSE;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        // A cancel of the previous opening must not end this one.
        m_bOpenCancelled = FALSE;
    }

    m_bUrl = FALSE;
    CString strLower = strPath;
    strLower.MakeLower();
    if (strLower.Find(u"http://") >= 0 || strLower.Find(u"https://") >= 0 || strLower.Find(u"rtsp://") >= 0 ||
        strLower.Find(u"rtspt://") >= 0)
        m_bUrl = TRUE;

    if (!CreateGraph() || !CreateSplitter(clsidLavSrc)) return FALSE;
    IFileSourceFilter* pSource = nullptr;
    if (FAILED(QueryInto(m_pLavSrc, IID_IFileSourceFilter, &pSource)))
        return FailPlayback(u"ERROR - QueryInterface failed - IID_IFileSourceFilter");
    // Opening learns the streams; it may take as long as the setting says, and CancelOpen
    // (any thread) ends it early.
    IKorvoGstProbe* pProbe = nullptr;
    // The probe interface is optional. Without it m_pOpening stays null, the load has no time
    // limit from here and CancelOpen does nothing.
    if (SUCCEEDED(QueryInto(pSource, IID_IKorvoGstProbe, &pProbe))) {
        // The setting is in seconds and the probe takes milliseconds: "30" becomes 30000. Text
        // that is no number reads as 0 and is raised to 1 second; 5000 is lowered to 600.
        long seconds = std::strtol(CKorvoSettings::Instance().Get(kProbeTimeoutKey).ToUtf8().c_str(), nullptr, 10);
        pProbe->SetProbeTimeout(static_cast<ULONG>(std::clamp(seconds, 1L, 600L) * 1000));
        std::lock_guard<std::mutex> lock(m_openMutex);
        // The reference from the query moves into m_pOpening; FinishPlayFile or EndOpening
        // releases it.
        m_pOpening = pProbe;
    }
    // This member owns the source reference while the worker uses the plain pointer, so it may be
    // released only after the join.
    m_pOpenSource = pSource;
    m_strOpenPath = strPath;
    // Written by the worker and read after the join, which is why it needs no lock.
    m_hrOpen = E_FAIL;
    // The worker touches nothing but the splitter, which is in no graph yet.
    m_openThread = std::thread([this, pSource, path = strPath.str(), hwndNotify] {
        // The path was captured by value, so the worker does not depend on the caller's string.
        BSTR bstrPath = SysAllocString(path.c_str());
        m_hrOpen = pSource->Load(bstrPath, nullptr);
        SysFreeString(bstrPath);
        // Posted last, when m_hrOpen is already set: a FinishPlayFile called on this message waits
        // just for the thread to end.
        if (hwndNotify) PostMessage(hwndNotify, UM_OPEN_DONE, 0, 0);
    });
    return TRUE;
}

BOOL CLavPlayer::ReadyForNewGraph() {
    // The one place a request meets an opening under way: it is refused, the opening goes on.
    if (IsOpening()) return FALSE;
    // A clean-up that reports an error refuses the new request too, although it has released the
    // old graph.
    return m_nState == PS_CLOSED || CleanPlayback();
}

// Abandons an opening: cancel, wait, then release. CancelOpen comes before the join so the wait is
// short, and before the lock because it takes the same mutex, which is not recursive.
void CLavPlayer::EndOpening() {
    if (!IsOpening()) return;
    CancelOpen();
    // Joined without holding m_openMutex, so another thread's CancelOpen is not blocked during the
    // wait.
    m_openThread.join();
    std::lock_guard<std::mutex> lock(m_openMutex);
    if (m_pOpening) {
        m_pOpening->Release();
        m_pOpening = nullptr;
    }
    SafeRelease(m_pOpenSource);
}

// Second half of an opening. It waits for the worker, collects the load's result and builds the
// rest in a fixed order: source into the graph, streams, window, video, audio, start. It returns
// FALSE without a box when no opening is under way or the user cancelled it.
BOOL CLavPlayer::FinishPlayFile(CPlayerFrame* pFrame) {
    if (!IsOpening()) return FALSE;
    m_openThread.join();
    IFileSourceFilter* pSource = m_pOpenSource;
    // Ownership passes to the local pointer, because TakeLoadedSource releases it on each of its
    // paths.
    m_pOpenSource = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        if (m_pOpening) {
            char why[512] = {};
            // The reason has to be fetched before the probe is released below; it ends up in
            // m_strFailure through m_strCause.
            if (FAILED(m_hrOpen) && m_pOpening->GetProbeError(why, sizeof why) == S_OK)
                m_strCause = CString::FromUtf8(why);
            m_pOpening->Release();
            m_pOpening = nullptr;
        }
    }
    const CString strPath = m_strOpenPath;
    BOOL bHasVideo = FALSE, bHasAudio = FALSE;
    if (!TakeLoadedSource(pSource, m_hrOpen, strPath, u"LAV Splitter Source",
                          u"ERROR - AddFilter failed - m_pLavSrc") ||
        !ProbeStreams(bHasVideo, bHasAudio))
        return FALSE;
    // Done before the search for a subtitle pin below, so that a film without tracks of its own
    // can still get one from the file.
    if (bHasVideo && !m_bUrl) AddSubtitleFileBeside(strPath);

    RECT rcClient{};
    // This call supplies the pane, its size and the owner window, which the video window, the
    // graph events and the message boxes use from here on.
    if (!pFrame || !pFrame->SetVideoWindow(bHasVideo, bHasAudio, m_hwndVideo, m_hwndOwner, rcClient))
        return FailPlayback(u"ERROR - SetVideoWindow function failed.");

    if (bHasVideo) {
        if (!CreateVideoDecoder(FALSE)) return FALSE;
        IPin* pSubtitles = nullptr;
        // The pin is fetched just to learn whether there are subtitles. The decoder's subtitle
        // input is switched on here because ConnectSubtitles later looks for that pin. If it
        // cannot be switched on, the overlay is dropped and the film plays without subtitles.
        if (SUCCEEDED(GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Subtitle, &pSubtitles))) {
            pSubtitles->Release();
            if (SUCCEEDED(QueryInto(m_pLavVideo, IID_IKorvoSubtitleOverlay, &m_pSubtitleOverlay)) &&
                FAILED(m_pSubtitleOverlay->EnableSubtitleInput()))
                SafeRelease(m_pSubtitleOverlay);
        }
        static const DecoderChain kVideo = {MEDIATYPE_Video,
                                            u"LAV Video Decoder",
                                            u"ERROR - AddFilter failed - LAV Video Decoder.",
                                            u"ERROR - GetPin - Out Lav Source Splitter Video.",
                                            u"ERROR - GetPin - In Lav Video Decoder.",
                                            u"ERROR - Connect failed - Lav Source to Video.",
                                            u"ERROR - GetPin - Out Video Decoder.",
                                            u"ERROR - Render video failed."};
        // The video window belongs to the renderer that Render adds, so the chain has to be
        // complete before the window is attached.
        if (!AddDecoderChain(kVideo, m_pLavVideo) || !AttachVideoWindow(rcClient)) return FALSE;
        // It has no result to check: missing subtitles do not stop playback.
        ConnectSubtitles();
    }

    if (bHasAudio) {
        if (!CreateAudioDecoder() || !AddSplitterAudioChain()) return FALSE;
        // Optional: without the interface the file still plays, with m_pAudioTracks null.
        if (FAILED(QueryInto(m_pLavSrc, IID_IKorvoAudioTracks, &m_pAudioTracks))) m_pAudioTracks = nullptr;
        // Applied before the graph runs, so the first sound already has the right level.
        m_nVolume = GetStartVolume();
        if (FAILED(m_pBasicAudio->put_Volume(VolumeFromPercent(m_nVolume))))
            return FailPlayback(u"ERROR - put_Volume failed.");
    }
    return StartGraph(pFrame);
}

BOOL CLavPlayer::CreateGraph() {
    // A new graph: what the last one said is history.
    m_strFailure.Empty();
    m_strCause.Empty();
    // Lets OnGraphError report one error for the new graph.
    m_bErrorTold = FALSE;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_pGraph))))
        return FailPlayback(u"ERROR - Could not create the Filter Graph Manager.");
    return TRUE;
}

BOOL CLavPlayer::CreateSplitter(const CLSID& clsid) {
    if (FAILED(CreateObjectFromPath(m_strSplitterPath, clsid, &m_pLavSrc)))
        return FailPlayback(u"ERROR - CreateObjectFromPath2 failed - clsidLavSrc");
    ILAVFSettings* pSettings = nullptr;
    if (FAILED(QueryInto(m_pLavSrc, IID_ILAVFSettings, &pSettings)))
        return FailPlayback(u"ERROR - ILAVFSettings not supported");
    // In LAV's runtime mode, changes to the settings hold for this instance and are not saved.
    pSettings->SetRuntimeConfig(TRUE);
    pSettings->Release();
    return TRUE;
}

// Loads a source on the calling thread, with no worker and no entry in m_pOpening, and then shares
// TakeLoadedSource with the asynchronous path. The filter stays the caller's; just the interface
// queried here is given away.
BOOL CLavPlayer::LoadSource(IBaseFilter* pFilter, const CString& strPath, const char16_t* name,
                            const char16_t* addFailed) {
    IFileSourceFilter* pSource = nullptr;
    if (FAILED(QueryInto(pFilter, IID_IFileSourceFilter, &pSource)))
        return FailPlayback(u"ERROR - QueryInterface failed - IID_IFileSourceFilter");
    BSTR bstrPath = SysAllocString(strPath.str().c_str());
    const HRESULT hr = pSource->Load(bstrPath, nullptr);
    // Load has returned, so the string can go whatever the result was.
    SysFreeString(bstrPath);
    // A source that knows why it could not load (a cue sheet's missing file) says so.
    IKorvoGstProbe* pProbe = nullptr;
    // Asked after a failed load, while pSource is still held; the text waits in m_strCause for
    // FailPlayback.
    if (FAILED(hr) && SUCCEEDED(QueryInto(pSource, IID_IKorvoGstProbe, &pProbe))) {
        char why[512] = {};
        if (pProbe->GetProbeError(why, sizeof why) == S_OK) m_strCause = CString::FromUtf8(why);
        pProbe->Release();
    }
    return TakeLoadedSource(pSource, hr, strPath, name, addFailed);
}

// Takes over the reference to pSource, whatever the outcome, and puts its filter into the graph.
// The cancel flag is looked at before hr, because a cancelled load may come back as a failure and
// would then show a box; a load that succeeded just before the cancel is dropped as well.
BOOL CLavPlayer::TakeLoadedSource(IFileSourceFilter* pSource, HRESULT hr, const CString& strPath, const char16_t* name,
                                  const char16_t* addFailed) {
    if (OpenWasCancelled()) {
        // The user gave up: nothing to tell, and nothing stays half open.
        pSource->Release();
        CleanPlayback();
        return FALSE;
    }
    if (FAILED(hr)) {
        pSource->Release();
        // A cause the source gave itself is more exact and stays. For a missing a.mkv without one,
        // the box ends "could not open a.mkv." and m_strFailure ends "could not open a.mkv: No
        // such file".
        if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) && m_strCause.IsEmpty()) m_strCause = u"No such file";
        // The box keeps its words; the line below says what it was: a stream is no file.
        if (m_bUrl) {
            // Filled in here so that FailPlayback, which writes m_strFailure just when it is
            // empty, leaves this wording alone.
            m_strFailure.Format(u"Could not open the stream %s", strPath);
            m_strFailure = WithCause(m_strFailure, m_strCause.IsEmpty() ? CString(u"no answer") : m_strCause);
        }
        CString strText;
        strText.Format(u"File Source Error - could not open %s.", strPath);
        return FailPlayback(strText);
    }
    IBaseFilter* pFilter = nullptr;
    // Another interface of the same object. The graph takes its own reference in AddFilter, so
    // ours is released right after.
    hr = QueryInto(pSource, IID_IBaseFilter, &pFilter);
    pSource->Release();
    if (SUCCEEDED(hr)) {
        hr = m_pGraph->AddFilter(pFilter, name);
        pFilter->Release();
    }
    // Covers both a failed query and a failed AddFilter, since hr holds whichever came last.
    if (FAILED(hr)) return FailPlayback(addFailed);
    return TRUE;
}

// Learns the streams from the splitter's output pins, whose references are dropped at once. The
// flags are set to TRUE but not cleared, so the caller has to start them at FALSE. A source with
// neither picture nor sound is refused, even if it has subtitles.
BOOL CLavPlayer::ProbeStreams(BOOL& bHasVideo, BOOL& bHasAudio) {
    IPin* pProbe = nullptr;
    if (SUCCEEDED(GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Video, &pProbe))) {
        bHasVideo = TRUE;
        pProbe->Release();
    }
    if (SUCCEEDED(GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Audio, &pProbe))) {
        bHasAudio = TRUE;
        pProbe->Release();
    }
    if (!bHasVideo && !bHasAudio) return FailPlayback(u"ERROR - Media type not supported.");
    return TRUE;
}

// Builds one branch from splitter to output: the decoder joins the graph, its input is connected,
// and Render lets the graph add whatever the decoder's output needs. Video and audio share these
// steps and differ in the major type and the texts in the DecoderChain.
BOOL CLavPlayer::AddDecoderChain(const DecoderChain& chain, IBaseFilter* pDecoder) {
    if (FAILED(m_pGraph->AddFilter(pDecoder, chain.name))) return FailPlayback(chain.addFailed);
    if (!ConnectDecoder(chain.major, pDecoder, chain.outSplitter, chain.inDecoder, chain.connectFailed)) return FALSE;
    IPin* pOut = nullptr;
    if (FAILED(GetPin(pDecoder, PINDIR_OUTPUT, chain.major, &pOut))) return FailPlayback(chain.outDecoder);
    HRESULT hr = m_pGraph->Render(pOut);
    pOut->Release();
    if (FAILED(hr)) return FailPlayback(chain.renderFailed);
    return TRUE;
}

BOOL CLavPlayer::AttachVideoWindow(const RECT& rcClient) {
    if (FAILED(QueryInto(m_pGraph, IID_IVideoWindow, &m_pVideoWindow)))
        return FailPlayback(u"ERROR - IVideoWindow not supported.");
    if (FAILED(QueryInto(m_pGraph, IID_IBasicVideo, &m_pBasicVideo)))
        return FailPlayback(u"ERROR - IBasicVideo not supported.");
    if (FAILED(m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(m_hwndVideo))))
        return FailPlayback(u"ERROR - put_Owner failed.");
    // The renderer's window passes its mouse and keyboard messages on to the pane, which otherwise
    // would not see them over the picture.
    if (FAILED(m_pVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(m_hwndVideo))))
        return FailPlayback(u"ERROR - put_MessageDrain failed.");
    // A child style, so the picture sits inside the pane without a frame or title of its own.
    if (FAILED(m_pVideoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS)))
        return FailPlayback(u"ERROR - put_WindowStyle failed.");
    // An empty pane (not laid out yet) has nothing to fit; its first size event fits it.
    // A failed fit has torn the graph down and said why.
    if (!SetVideoRect(rcClient) && !m_pGraph) return FALSE;
    return TRUE;
}

BOOL CLavPlayer::CreateVideoDecoder(BOOL bDvd) {
    if (FAILED(CreateObjectFromPath(m_strVideoPath, clsidLavVid, &m_pLavVideo)))
        return FailPlayback(u"ERROR - CreateObjectFromPath failed - clsidLavVid");
    ILAVVideoSettings* pSettings = nullptr;
    if (FAILED(QueryInto(m_pLavVideo, IID_ILAVVideoSettings, &pSettings)))
        return FailPlayback(u"ERROR - ILAVVideoSettings not supported");
    pSettings->SetRuntimeConfig(TRUE);
    // Follows the switch to runtime mode, which in LAV puts the settings back to their defaults.
    if (bDvd) pSettings->SetDVDVideoSupport(TRUE);
    pSettings->Release();
    return TRUE;
}

BOOL CLavPlayer::CreateAudioDecoder() {
    if (FAILED(CreateObjectFromPath(m_strAudioPath, clsidLavAud, &m_pLavAudio)))
        return FailPlayback(u"ERROR - CreateObjectFromPath failed - clsidLavAud");
    ILAVAudioSettings* pSettings = nullptr;
    if (FAILED(QueryInto(m_pLavAudio, IID_ILAVAudioSettings, &pSettings)))
        return FailPlayback(u"ERROR - ILAVAudioSettings not supported");
    // The result is kept until the settings interface is released, and a failure is reported after
    // that.
    HRESULT hr = SetKorvoAudio(LavSetup(), pSettings);
    pSettings->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - m_lavSetup.SetKorvoAudio failed - LAV Audio Decoder.");
    return TRUE;
}

BOOL CLavPlayer::AddSplitterAudioChain() {
    static const DecoderChain kAudio = {MEDIATYPE_Audio,
                                        u"LAV Audio Decoder",
                                        u"ERROR - AddFilter failed - LAV Audio Decoder.",
                                        u"ERROR - GetPin - Out Lav Source Splitter Audio.",
                                        u"ERROR - GetPin - In Lav Audio Decoder.",
                                        u"ERROR - Connect failed - Lav Source to Audio.",
                                        u"ERROR - GetPin - Out Audio Decoder.",
                                        u"ERROR - Render audio failed."};
    if (!AddDecoderChain(kAudio, m_pLavAudio)) return FALSE;
    // Asked for once the chain is rendered, so a non-null m_pBasicAudio stands for a finished
    // audio branch. Volume and mute do nothing without it.
    if (FAILED(QueryInto(m_pGraph, IID_IBasicAudio, &m_pBasicAudio)))
        return FailPlayback(u"ERROR - IBasicAudio not supported.");
    return TRUE;
}

// Offers the splitter a subtitle file lying next to the media. No failure here shows a box or ends
// the opening; a file the splitter refuses is noted in the debug log.
void CLavPlayer::AddSubtitleFileBeside(const CString& strPath) {
    const CString strFile = FindSubtitleFileBeside(strPath);
    if (strFile.IsEmpty()) return;
    IKorvoExternalSubtitles* pExternal = nullptr;
    if (FAILED(QueryInto(m_pLavSrc, IID_IKorvoExternalSubtitles, &pExternal))) return;
    BSTR bstrFile = SysAllocString(strFile.str().c_str());
    HRESULT hr = pExternal->AddSubtitleFile(bstrFile);
    SysFreeString(bstrFile);
    pExternal->Release();
    if (FAILED(hr)) {
        DebugLog("subtitle file %s not used (0x%08x)", strFile.ToUtf8().c_str(), static_cast<unsigned>(hr));
        return;
    }
    IAMStreamSelect* pSelect = nullptr;
    DWORD nCount = 0;
    if (FAILED(QueryInto(m_pLavSrc, IID_IAMStreamSelect, &pSelect))) return;
    pSelect->Count(&nCount);
    pSelect->Release();
    // The added file is taken to be the last stream: with a count of 3 its index is 2. If the
    // count could not be read it stays 0, which gives -1, the value for no external track.
    m_nExternalSubtitle = static_cast<int>(nCount) - 1;
    // Keeps the name after the last slash: "/films/a.srt" gives "a.srt". Without a slash
    // ReverseFind returns -1 and the whole text is kept.
    m_strExternalSubtitle = strFile.Mid(strFile.ReverseFind(u'/') + 1);
}

void CLavPlayer::ConnectSubtitles() {
    if (!m_pSubtitleOverlay) return;
    IPin* pOut = nullptr;
    IPin* pIn = nullptr;
    // Each step runs if the ones before it succeeded, so hr ends up holding the first failure and
    // the releases below serve both outcomes. The stream selector is queried last; a non-null
    // m_pSubtitleSelect therefore means that the pins are connected.
    HRESULT hr = GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Subtitle, &pOut);
    if (SUCCEEDED(hr)) hr = GetPin(m_pLavVideo, PINDIR_INPUT, MEDIATYPE_Subtitle, &pIn);
    if (SUCCEEDED(hr)) hr = pOut->Connect(pIn, nullptr);
    if (SUCCEEDED(hr)) hr = QueryInto(m_pLavSrc, IID_IAMStreamSelect, &m_pSubtitleSelect);
    if (pOut) pOut->Release();
    if (pIn) pIn->Release();
    if (FAILED(hr)) {
        DebugLog("subtitles not shown: the pins did not connect (0x%08x)", static_cast<unsigned>(hr));
        m_pSubtitleOverlay->SetSubtitlesVisible(FALSE);
        // With the overlay and the selector both null, SetSubtitleTrack refuses and
        // GetSubtitleCount gives 0 for the rest of this graph.
        SafeRelease(m_pSubtitleOverlay);
        m_nExternalSubtitle = -1;
        return;
    }
    // As desktop players do: the file's first track is shown; a file beside it when the
    // media has none of its own.
    SetSubtitleTrack(GetSubtitleCount() > 0 ? 0 : -1);
}

int CLavPlayer::GetSubtitleCount() const {
    if (m_bDvdGraph) return DvdSubtitleCount();
    DWORD nCount = 0;
    if (!m_pSubtitleSelect || FAILED(m_pSubtitleSelect->Count(&nCount))) return 0;
    return static_cast<int>(nCount);
}

CString CLavPlayer::GetSubtitleText(int nTrack) const {
    if (m_bDvdGraph) return DvdSubtitleText(nTrack);
    if (!m_pSubtitleSelect || nTrack < 0 || nTrack >= GetSubtitleCount()) return CString();
    // The external track is labelled with its file name rather than with what the stream reports.
    if (nTrack == m_nExternalSubtitle) return SubtitleTrackText(nTrack, m_strExternalSubtitle, TRUE);
    OLECHAR* pszName = nullptr;
    CString strName;
    // Info can succeed without giving a name, hence the second test; a track without one is
    // labelled from its number and an empty name.
    if (SUCCEEDED(m_pSubtitleSelect->Info(nTrack, nullptr, nullptr, nullptr, nullptr, &pszName, nullptr, nullptr)) &&
        pszName) {
        strName = CString(pszName);
        CoTaskMemFree(pszName);
    }
    return SubtitleTrackText(nTrack, strName, FALSE);
}

// Shows track nTrack, or hides subtitles for -1; other values outside the list are refused.
// m_nSubtitleTrack changes at the very end, so after a failure it still names the earlier track.
BOOL CLavPlayer::SetSubtitleTrack(int nTrack) {
    if (m_bDvdGraph) return DvdSetSubtitleTrack(nTrack);
    if (!m_pSubtitleSelect || !m_pSubtitleOverlay || nTrack < -1 || nTrack >= GetSubtitleCount()) return FALSE;
    if (nTrack < 0) {
        if (m_nSubtitleTrack >= 0) m_pSubtitleSelect->Enable(m_nSubtitleTrack, 0);
        if (FAILED(m_pSubtitleOverlay->SetSubtitlesVisible(FALSE))) return FALSE;
    } else {
        // The subtitle shown until now would stay until its end, and the new track's current
        // one may have passed already: the streams are read again from where the picture is
        // (a subtitle that began before the seek's key frame comes with the track's next one).
        LONGLONG rtNow = 0;
        // During an opening there is no seek: m_pSeeking is set later, in StartGraph. Choosing the
        // current track again does not seek either.
        if (nTrack != m_nSubtitleTrack && m_pSeeking && m_nState != PS_CLOSED &&
            SUCCEEDED(m_pSeeking->GetCurrentPosition(&rtNow)))
            m_pSeeking->SetPositions(&rtNow, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        if (FAILED(m_pSubtitleSelect->Enable(nTrack, AMSTREAMSELECTENABLE_ENABLE))) return FALSE;
        m_pSubtitleOverlay->SetSubtitlesVisible(TRUE);
    }
    m_nSubtitleTrack = nTrack;
    return TRUE;
}

// Fetches the control interfaces, runs the graph and waits for it to be running. m_nState stays
// PS_CLOSED until then, so a failure on the way leaves the player closed. Outputs that are missing
// are reported to the frame but do not fail the start.
BOOL CLavPlayer::StartGraph(CPlayerFrame* pFrame) {
    if (FAILED(QueryInto(m_pGraph, IID_IMediaControl, &m_pControl)))
        return FailPlayback(u"ERROR - IMediaControl not supported.");
    if (FAILED(QueryInto(m_pGraph, IID_IMediaEventEx, &m_pEvent)))
        return FailPlayback(u"ERROR - IMediaEventEx not supported.");
    if (FAILED(QueryInto(m_pGraph, IID_IMediaSeeking, &m_pSeeking)))
        return FailPlayback(u"ERROR - IMediaSeeking not supported.");

    // Set before Run, so events from the very start reach the owner window, whose handler is to
    // call HandleGraphEvents.
    if (FAILED(m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hwndOwner), UM_GRAPH_EVENT, 0)))
        return FailPlayback(u"ERROR - SetNotifyWindow failed.");

    if (FAILED(m_pControl->Run())) return FailPlayback(u"ERROR - Run failed.");
    OAFilterState fs = State_Stopped;
    // Run may return while the graph is still changing state, so this waits up to 1000 ms. Running
    // out of time is a success code in DirectShow, which is why fs is checked separately below.
    if (FAILED(m_pControl->GetState(1000, &fs))) return FailPlayback(u"ERROR - GetState failed.");
    if (fs != State_Running) return FailPlayback(u"ERROR - not State_Running.");

    // Comes before UpdateDuration, which does nothing in any other state.
    m_nState = PS_RUNNING;
    UpdateDuration();
    LearnRecordingType();
    // An output that did not open leaves the other one playing; the user hears of it once.
    IKorvoGraphStatus* pStatus = nullptr;
    if (pFrame && SUCCEEDED(QueryInto(m_pGraph, IID_IKorvoGraphStatus, &pStatus))) {
        for (BOOL bVideo : {TRUE, FALSE}) {
            OLECHAR* why = nullptr;
            const bool bMissing = pStatus->GetMissingOutput(bVideo, &why) == S_OK;
            // Taken over in both cases, so the text is freed even when nothing is reported.
            const CString strWhy = TakeOleText(why);
            // Just outputs this graph was built with are reported: a sound file without a picture
            // does not complain about the missing picture.
            if (bMissing && ((bVideo && m_pLavVideo) || (!bVideo && m_pBasicAudio)))
                pFrame->OnPlaybackProblem(WithCause(bVideo ? u"No picture" : u"No sound output", strWhy), FALSE);
        }
        pStatus->Release();
    }
    return TRUE;
}

CString CLavPlayer::GraphErrorText() const {
    IKorvoGraphStatus* pStatus = nullptr;
    if (!m_pGraph || FAILED(QueryInto(m_pGraph, IID_IKorvoGraphStatus, &pStatus))) return CString();
    OLECHAR* text = nullptr;
    pStatus->GetErrorText(&text);
    pStatus->Release();
    // text stays null when the call gave nothing, and the result is then empty.
    return TakeOleText(text);
}

void CLavPlayer::OnGraphError(CPlayerFrame* pFrame) {
    if (m_bErrorTold || m_nState == PS_CLOSED) return;
    // Set before the frame is told, so further errors of the same graph are dropped.
    m_bErrorTold = TRUE;
    const CString strError = GraphErrorText();
    if (!m_bUrl) {
        // A file's element may fail and the rest play on: told, not stopped.
        if (pFrame) pFrame->OnPlaybackProblem(WithCause(u"Playback error", strError), FALSE);
        return;
    }
    // A stream's source gives up only when the connection is gone for good (it reconnects
    // where it can): what would follow is an end of stream, which is no end of the media.
    const CString strText = WithCause(u"Connection lost", strError.IsEmpty() ? CString(u"no data") : strError);
    m_strFailure = strText;
    m_strRecordEnded = strText;
    // The frame hears TRUE for a lost stream, against FALSE for a file that goes on. Without a
    // frame nobody else would end playback, so it is ended here.
    if (pFrame)
        pFrame->OnPlaybackProblem(strText, TRUE);
    else
        CleanPlayback();
}

// Takes down a graph in any stage of being built: each pointer is tested, so it can run after a
// half-finished opening or twice in a row. The order is worker, recording, stop, window,
// interfaces, filters, graph. An error in stopping or detaching the window makes it return FALSE,
// but the release goes on to the end.
BOOL CLavPlayer::CleanPlayback() {
    EndOpening();     // a worker still loading the splitter lets go of it first
    StopRecording();  // whatever ends playback ends the recording, its file complete
    BOOL bResult = TRUE;
    BOOL bStopped = TRUE;
    if (m_pControl && FAILED(m_pControl->Stop())) {
        if (m_hwndOwner) MessageBox(m_hwndOwner, u"ERROR CleanPlayback - Stop failed.", u"Korvo", MB_OK);
        bResult = FALSE;
        bStopped = FALSE;
    }
    if (m_pEvent) {
        // Returns at once on a stopped graph; one that would not stop must not hang us here.
        LONG evCode = 0;
        m_pEvent->WaitForCompletion(bStopped ? static_cast<LONG>(INFINITE) : 0, &evCode);
    }
    if (m_pVideoWindow) {
        // Hidden before it loses its owner; otherwise the picture could appear for a moment as a
        // window of its own on the desktop.
        if (FAILED(m_pVideoWindow->put_Visible(OAFALSE))) {
            if (m_hwndOwner) MessageBox(m_hwndOwner, u"ERROR CleanPlayback - put_Visable failed.", u"Korvo", MB_OK);
            bResult = FALSE;
        }
        if (FAILED(m_pVideoWindow->put_Owner(0))) {
            if (m_hwndOwner) MessageBox(m_hwndOwner, u"ERROR CleanPlayback - put_Owner failed.", u"Korvo", MB_OK);
            bResult = FALSE;
        }
    }

    SafeRelease(m_pSeeking);
    if (m_pEvent) {
        // Stops the graph from posting to the owner. A message already queued may still arrive,
        // and HandleGraphEvents then returns because m_pEvent is null.
        m_pEvent->SetNotifyWindow(0, 0, 0);
        SafeRelease(m_pEvent);
    }
    SafeRelease(m_pControl);
    SafeRelease(m_pBasicAudio);
    SafeRelease(m_pBasicVideo);
    SafeRelease(m_pVideoWindow);
    SafeRelease(m_pDvdNav);
    SafeRelease(m_pDvdControl);
    SafeRelease(m_pDvdInfo);
    SafeRelease(m_pSubtitleSelect);
    SafeRelease(m_pAudioTracks);
    SafeRelease(m_pSubtitleOverlay);
    m_nSubtitleTrack = -1;
    m_nExternalSubtitle = -1;
    m_strExternalSubtitle.Empty();

    // These are our own references, apart from the graph's. A filter that failed before it joined
    // the graph is handled here too, so the result of RemoveFilter is not looked at.
    for (IBaseFilter** ppFilter : {&m_pAsyncCdSrc, &m_pLavAudio, &m_pLavVideo, &m_pLavSrc}) {
        if (!*ppFilter) continue;
        (*ppFilter)->SetSyncSource(nullptr);
        if (m_pGraph) m_pGraph->RemoveFilter(*ppFilter);
        SafeRelease(*ppFilter);
    }
    SafeRelease(m_pGraph);

    m_bCdGraph = FALSE;
    // An open DVD Navigation dialog hears that its disc is gone (and closes).
    if (m_bDvdGraph && m_phwndDvdDlg && *m_phwndDvdDlg) ::PostMessage(*m_phwndDvdDlg, UM_DVD_INFO, 0, 0);
    // Cleared after the test above has used it. The dialog's message is queued, so it is handled
    // when the state has been reset.
    m_bDvdGraph = FALSE;
    m_bMuted = FALSE;
    m_bUrl = FALSE;
    m_nState = PS_CLOSED;
    m_rtDuration = 0;
    // While closed, m_nVolume shows the level the next file will start with. m_strFailure is not
    // reset here, so the reason for a failed opening can still be read until CreateGraph empties
    // it.
    m_nVolume = GetStartVolume();
    m_dRate = 1.0;
    m_strStreamTitle.Empty();
    m_strRecordExt.Empty();
    return bResult;
}

// m_nState follows the graph: it changes after Pause or Run was accepted, so a refused call leaves
// both as they were.
BOOL CLavPlayer::TogglePause() {
    if (!m_pControl || m_nState == PS_CLOSED) return FALSE;
    if (m_nState == PS_RUNNING) {
        if (FAILED(m_pControl->Pause())) return FALSE;
        m_nState = PS_PAUSED;
        return TRUE;
    }
    if (FAILED(m_pControl->Run())) return FALSE;
    m_nState = PS_RUNNING;
    return TRUE;
}

void CLavPlayer::ToggleMute() {
    if (!m_pBasicAudio) return;
    LONG lVolume = 0;
    if (m_pBasicAudio->get_Volume(&lVolume) != S_OK) return;
    // The graph's own level decides the direction, not m_bMuted. Muting leaves m_nVolume alone,
    // which is what brings the old level back: at 50 percent the level goes from -1505 to -10000
    // and returns to -1505.
    if (lVolume != -10000) {
        if (SUCCEEDED(m_pBasicAudio->put_Volume(-10000))) m_bMuted = TRUE;
    } else {
        if (SUCCEEDED(m_pBasicAudio->put_Volume(VolumeFromPercent(m_nVolume)))) m_bMuted = FALSE;
    }
}

BOOL CLavPlayer::SetVolume(int nPercent, BOOL bKeep) {
    // Refused while muted, since setting a level would bring the sound back with m_bMuted still
    // TRUE.
    if (m_bMuted || !m_pBasicAudio) return FALSE;
    if (nPercent < 0) nPercent = 0;
    if (nPercent > 100) nPercent = 100;
    if (FAILED(m_pBasicAudio->put_Volume(VolumeFromPercent(nPercent)))) return FALSE;
    m_nVolume = nPercent;
    // The start level is remembered just on request, so a passing change does not alter how the
    // next file begins.
    if (bKeep) m_nStartVolume = nPercent;
    return TRUE;
}

BOOL CLavPlayer::SetRate(double dRate) {
    // m_pSeeking is used below without a test of its own, so CanChangeRate has to refuse when
    // there is none.
    if (!CanChangeRate()) return FALSE;
    dRate = std::clamp(dRate, kMinRate, kMaxRate);
    if (FAILED(m_pSeeking->SetRate(dRate))) return FALSE;
    m_dRate = dRate;
    return TRUE;
}

BOOL CLavPlayer::StepRate(int nDelta) {
    // on the scale's steps, whatever speed a caller set between them
    const double steps = std::round((m_dRate - kMinRate) / kRateStep) + nDelta;
    return SetRate(kMinRate + steps * kRateStep);
}

void CLavPlayer::KeepVolume(BOOL bKeep, int nPercent) {
    m_bKeepVolume = bKeep;
    m_nStartVolume = std::clamp(nPercent, 0, 100);
    // During playback the current level stays, and the new start level waits for the next graph.
    if (m_nState == PS_CLOSED) m_nVolume = GetStartVolume();
}

BOOL CLavPlayer::StepVolume(BOOL bUp, int& nNewPercent) {
    // Steps of 4 are cut at the ends: from 98 up gives 102, set as 100, and from 2 down gives 0.
    // nNewPercent is written just when the graph took the level.
    int nPercent = m_nVolume + (bUp ? 4 : -4);
    if (nPercent < 0) nPercent = 0;
    if (nPercent > 100) nPercent = 100;
    if (!SetVolume(nPercent)) return FALSE;
    nNewPercent = m_nVolume;
    return TRUE;
}

bool CLavPlayer::HaveDuration() {
    // Some splitters (MP3) learn the duration only after a while: ask again until it is known.
    if (m_rtDuration <= 0 && m_nState == PS_RUNNING) UpdateDuration();
    return m_rtDuration > 0;
}

void CLavPlayer::UpdateDuration() {
    // A DVD is left out because its length comes from m_nDvdTitleLength.
    if (m_nState != PS_RUNNING || m_bDvdGraph) return;
    m_rtDuration = 0;
    if (!m_pSeeking) return;
    DWORD dwCaps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
    // S_OK means that both capabilities are there; having just one of them gives S_FALSE, which is
    // a success code too, so SUCCEEDED would not do. An unknown duration is left at 0.
    if (m_pSeeking->CheckCapabilities(&dwCaps) == S_OK) {
        if (m_pSeeking->GetDuration(&m_rtDuration) != S_OK) m_rtDuration = 0;
    }
}

// Gives the place on a scale of 0 to 1000 and in whole seconds, while running but not while
// paused. On FALSE the two results are not written.
BOOL CLavPlayer::GetProgress(int& nPermille, int& nSeconds) {
    if (!m_pSeeking || m_nState != PS_RUNNING) return FALSE;
    if (m_bDvdGraph) {
        // The length is tested before it divides. At 600 of 7200 seconds the result is 83.
        if (m_nDvdTitleLength == 0 || m_nDvdTime == 0) return FALSE;
        const ULONG permille = m_nDvdTime * 1000 / m_nDvdTitleLength;
        if (permille > 1000) return FALSE;
        nPermille = static_cast<int>(permille);
        nSeconds = static_cast<int>(m_nDvdTime);
        return TRUE;
    }
    LONGLONG rtPos = 0;
    if (FAILED(m_pSeeking->GetCurrentPosition(&rtPos))) return FALSE;
    if (!HaveDuration()) return FALSE;
    // HaveDuration has made sure the divisor is above 0. A position of 90 seconds in 5400 gives
    // 16, the fraction being cut.
    LONGLONG permille = rtPos * 1000 / m_rtDuration;
    LONGLONG seconds = rtPos / kOneSecond;
    // A position past the known duration is refused instead of being shown beyond the end of the
    // scale, and the limits keep the casts to int within range.
    if (permille > 1000 || permille < INT32_MIN || seconds < 0 || seconds > INT32_MAX) return FALSE;
    nPermille = static_cast<int>(permille);
    nSeconds = static_cast<int>(seconds);
    return TRUE;
}

// Serves a slider. Calls with bDragging pause the graph and move the picture along; the closing
// call without it seeks once more and runs the graph again. That closing call acts on PS_PAUSED,
// the state the dragging calls leave, and otherwise just reports nSeconds.
BOOL CLavPlayer::SeekTo(BOOL bDragging, int nPermille, int& nSeconds) {
    if (!m_pControl || !m_pSeeking || m_nState == PS_CLOSED) return FALSE;
    if (m_bDvdGraph) return DvdSeekTo(bDragging, nPermille, nSeconds);
    // Without a duration (a live stream) there is nowhere to go: do not pause it either.
    if (!HaveDuration()) return FALSE;
    // 250 on a medium of 2400 seconds gives 600 seconds. The target is at least one second, so 0
    // leads to second 1.
    LONGLONG rtTarget = m_rtDuration * nPermille / 1000;
    if (rtTarget < kOneSecond) rtTarget = kOneSecond;
    nSeconds = static_cast<int>(rtTarget / kOneSecond);
    if (bDragging) {
        if (m_nState == PS_RUNNING) {
            if (FAILED(m_pControl->Pause())) return FALSE;
            // Set at once, so the next dragging call does not pause again, even if the seek below
            // fails.
            m_nState = PS_PAUSED;
        }
        if (FAILED(
                m_pSeeking->SetPositions(&rtTarget, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
            return FALSE;
        return TRUE;
    }
    if (m_nState == PS_PAUSED) {
        if (FAILED(
                m_pSeeking->SetPositions(&rtTarget, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
            return FALSE;
        if (FAILED(m_pControl->Run())) return FALSE;
        m_nState = PS_RUNNING;
    }
    return TRUE;
}

// Jumps while running, without the pause that SeekTo makes for a drag; a paused graph is refused.
// The target is worked out as in SeekTo.
BOOL CLavPlayer::SeekStep(int nPermille, int& nSeconds) {
    if (!m_pControl || !m_pSeeking || m_nState != PS_RUNNING) return FALSE;
    if (m_bDvdGraph) return DvdSeekStep(nPermille, nSeconds);
    if (!HaveDuration()) return FALSE;
    LONGLONG rtTarget = m_rtDuration * nPermille / 1000;
    if (rtTarget < kOneSecond) rtTarget = kOneSecond;
    nSeconds = static_cast<int>(rtTarget / kOneSecond);
    return SUCCEEDED(
        m_pSeeking->SetPositions(&rtTarget, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
}

// Fits the picture into rect with its proportions kept and centred. An empty rect or missing
// interfaces give a plain FALSE, while a graph error goes through FailPlayback and tears the graph
// down; AttachVideoWindow tells the two apart by m_pGraph.
BOOL CLavPlayer::SetVideoRect(const RECT& rect) {
    if (!m_pGraph || !m_pVideoWindow || !m_pBasicVideo) return FALSE;
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return FALSE;
    RECT rc = rect;
    double W = rc.right - rc.left;
    double H = rc.bottom - rc.top;
    LONG w = 0, h = 0;
    // A height of 0 is refused because the aspect ratio divides by it.
    if (FAILED(m_pBasicVideo->GetVideoSize(&w, &h)) || h == 0) return FailPlayback(u"ERROR - GetVideoSize failed.");
    double a = static_cast<double>(w) / static_cast<double>(h);
    // The pane is wider than the picture, so bars go left and right. A 640x480 picture in
    // 1920x1080 needs a width of 1440, so 240 is taken off each side.
    if (W >= a * H) {
        LONG d = static_cast<LONG>((W - a * H) * 0.5);
        rc.left += d;
        rc.right -= d;
    } else {
        double H2 = W / a;
        if (H < H2) return FailPlayback(u"ERROR - SetVideoRect error.");
        // The pane is taller, so bars go above and below. A 1920x1080 picture in 1000x1000 needs a
        // height of 562.5; half of the remaining 437.5 is cut to 218, which leaves a height of
        // 564.
        LONG d = static_cast<LONG>((H - H2) * 0.5);
        rc.top += d;
        rc.bottom -= d;
    }
    if (FAILED(m_pVideoWindow->SetWindowPosition(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top)))
        return FailPlayback(u"ERROR - SetWindowPosition failed.");
    return TRUE;
}

// The argument is the wish to hide: TRUE hides the picture and FALSE shows it.
void CLavPlayer::ShowVideo(BOOL bHide) {
    if (m_pVideoWindow) m_pVideoWindow->put_Visible(bHide ? OAFALSE : OATRUE);
}

BOOL CLavPlayer::HandleGraphEvents(CPlayerFrame* pFrame) {
    if (!m_pEvent) return FALSE;
    LONG evCode = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // Empties the queue without waiting (timeout 0), as several events may be pending for one
    // message. m_pEvent is tested on each round because a handler called in the loop may have torn
    // the graph down.
    while (m_pEvent && m_pEvent->GetEvent(&evCode, &param1, &param2, 0) == S_OK) {
        // Each event fetched has to be freed once. What is read from the parameters below are
        // plain numbers, which stay valid.
        m_pEvent->FreeEventParams(evCode, param1, param2);
        if (evCode == EC_COMPLETE || evCode == EC_USERABORT) {
            if (pFrame) pFrame->StopPlayback(TRUE);
            // Playback has been handed to the frame to stop, so events left over from this graph
            // are not looked at.
            break;
        }
        if (evCode == EC_ERRORABORT) {
            OnGraphError(pFrame);
            // A lost stream may have been closed inside OnGraphError, while after a file's error
            // the loop goes on.
            if (m_nState == PS_CLOSED) break;
        }
        if (evCode == EC_KORVO_STREAM_TITLE) TakeStreamTitle(pFrame);
        if (evCode == EC_KORVO_BUFFERING && pFrame) pFrame->OnBuffering(static_cast<int>(param1));
        if (evCode == EC_KORVO_RECORDING) EndRecording(static_cast<int>(param1));
        // The frame is told of a new chapter or of leaving the title domain. Entering the title
        // domain is not passed on by itself.
        const bool bPlaceTold =
            evCode == EC_DVD_CHAPTER_START || (evCode == EC_DVD_DOMAIN_CHANGE && param1 != DVD_DOMAIN_Title);
        if (HandleDvdEvent(evCode, param1, param2) && bPlaceTold && pFrame) pFrame->OnDvdPlace();
    }
    return TRUE;
}

void CLavPlayer::TakeStreamTitle(CPlayerFrame* pFrame) {
    // Files carry title tags too; only a stream's title says what plays now.
    if (!m_bUrl || !m_pGraph) return;
    IKorvoStreamTitle* pTitle = nullptr;
    if (FAILED(m_pGraph->QueryInterface(IID_IKorvoStreamTitle, reinterpret_cast<void**>(&pTitle)))) return;
    OLECHAR* text = nullptr;
    HRESULT hr = pTitle->GetStreamTitle(&text);
    pTitle->Release();
    if (FAILED(hr) || !text) return;
    CString strTitle(text);
    CoTaskMemFree(text);
    // Repeats and empty titles are dropped, so the frame hears of changes alone. CleanPlayback
    // empties the stored title, which lets the next stream report the same one again.
    if (strTitle.IsEmpty() || strTitle == m_strStreamTitle) return;
    m_strStreamTitle = strTitle;
    if (pFrame) pFrame->OnStreamTitle(m_strStreamTitle);
}

BOOL CLavPlayer::GetPositionSeconds(double& dPosition, double& dDuration) {
    // Unlike GetProgress this also answers while paused, then with the duration learnt while
    // running.
    if (!m_pSeeking || m_nState == PS_CLOSED || m_bDvdGraph || !HaveDuration()) return FALSE;
    LONGLONG rtPos = 0;
    if (FAILED(m_pSeeking->GetCurrentPosition(&rtPos)) || rtPos < 0) return FALSE;
    dPosition = static_cast<double>(rtPos) / kOneSecond;
    dDuration = static_cast<double>(m_rtDuration) / kOneSecond;
    return TRUE;
}

BOOL CLavPlayer::SeekToSeconds(double dSeconds) {
    if (!m_pSeeking || m_nState == PS_CLOSED || m_bDvdGraph || !HaveDuration()) return FALSE;
    LONGLONG rtTarget = static_cast<LONGLONG>(dSeconds * kOneSecond);
    // Targets outside the media are refused, not clamped, and the very end counts as outside. For
    // example, 90.5 seconds becomes 905000000 and needs a duration above that. The play state is
    // left as it is, so a paused graph stays paused.
    if (rtTarget < 0 || rtTarget >= m_rtDuration) return FALSE;
    return SUCCEEDED(
        m_pSeeking->SetPositions(&rtTarget, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
}
