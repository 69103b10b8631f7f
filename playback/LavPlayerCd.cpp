// The audio-CD graph: AsyncCd source, LAV Splitter on its byte stream, LAV Audio Decoder.

#include "platform/core/Message.h"
#include "platform/dshow/LavSettings.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/LavPlayer.h"
#include "playback/LavSetupAudio.h"
#include "playback/PinUtil.h"

namespace {
template <class T>
HRESULT QueryInto(IUnknown* p, REFIID iid, T** pp) {
    return p->QueryInterface(iid, reinterpret_cast<void**>(pp));
}
}  // namespace

BOOL CLavPlayer::PlayCdLav(const CString& strPath, CPlayerFrame* pFrame, int nVolume) {
    if (m_nState != PS_CLOSED && !CleanPlayback()) return FALSE;

    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_pGraph))))
        return FailPlayback(u"ERROR - Could not create the Filter Graph Manager.");

    if (FAILED(CreateObjectFromPath(m_strAsyncCdPath, clsidAsyncCd, &m_pAsyncCdSrc)))
        return FailPlayback(u"ERROR - CreateObjectFromPath failed - clsidAsyncCd");
    IFileSourceFilter* pSource = nullptr;
    if (FAILED(QueryInto(m_pAsyncCdSrc, IID_IFileSourceFilter, &pSource)))
        return FailPlayback(u"ERROR - QueryInterface failed - IID_IFileSourceFilter");
    BSTR bstrPath = SysAllocString(strPath.str().c_str());
    HRESULT hr = pSource->Load(bstrPath, nullptr);
    SysFreeString(bstrPath);
    if (FAILED(hr)) {
        pSource->Release();
        CString strText;
        strText.Format(u"File Source Error - could not open %s.", strPath);
        return FailPlayback(strText);
    }
    hr = m_pGraph->AddFilter(m_pAsyncCdSrc, u"AsyncCD Filter");
    pSource->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - AddFilter failed - m_pAsyncCdSrc");

    if (FAILED(CreateObjectFromPath(m_strSplitterPath, clsidLavSplitter, &m_pLavSrc)))
        return FailPlayback(u"ERROR - CreateObjectFromPath2 failed - clsidLavSrc");
    {
        ILAVFSettings* pSettings = nullptr;
        if (FAILED(QueryInto(m_pLavSrc, IID_ILAVFSettings, &pSettings)))
            return FailPlayback(u"ERROR - ILAVFSettings not supported");
        pSettings->SetRuntimeConfig(TRUE);
        pSettings->Release();
    }
    if (FAILED(m_pGraph->AddFilter(m_pLavSrc, u"LAV Splitter Source")))
        return FailPlayback(u"ERROR - AddFilter failed - m_pLavSrc");

    IPin* pOut = nullptr;
    IPin* pIn = nullptr;
    if (FAILED(m_pAsyncCdSrc->FindPin(u"Output", &pOut))) return FailPlayback(u"ERROR - GetPin - Out AsyncCD Filter.");
    if (FAILED(GetPin(m_pLavSrc, PINDIR_INPUT, MEDIATYPE_Stream, &pIn))) {
        pOut->Release();
        return FailPlayback(u"ERROR - GetPin - In Lav Splitter Stream.");
    }
    hr = pOut->Connect(pIn, nullptr);
    pOut->Release();
    pIn->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - Connect failed - AsyncCD Filter to Lav Splitter.");

    IPin* pProbe = nullptr;
    if (FAILED(GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Audio, &pProbe)))
        return FailPlayback(u"ERROR - Media type not supported.");
    pProbe->Release();

    RECT rcClient{};
    if (!pFrame || !pFrame->SetVideoWindow(FALSE, TRUE, m_hwndVideo, m_hwndOwner, rcClient))
        return FailPlayback(u"ERROR - SetVideoWindow function failed.");

    if (FAILED(CreateObjectFromPath(m_strAudioPath, clsidLavAud, &m_pLavAudio)))
        return FailPlayback(u"ERROR - CreateObjectFromPath failed - clsidLavAud");
    {
        ILAVAudioSettings* pSettings = nullptr;
        if (FAILED(QueryInto(m_pLavAudio, IID_ILAVAudioSettings, &pSettings)))
            return FailPlayback(u"ERROR - ILAVAudioSettings not supported");
        hr = SetKorvoAudio(LavSetup(), pSettings);
        pSettings->Release();
        if (FAILED(hr)) return FailPlayback(u"ERROR - m_lavSetup.SetKorvoAudio failed - LAV Audio Decoder.");
    }
    if (FAILED(m_pGraph->AddFilter(m_pLavAudio, u"LAV Audio Decoder")))
        return FailPlayback(u"ERROR - AddFilter failed - LAV Audio Decoder.");

    if (!ConnectDecoder(MEDIATYPE_Audio, m_pLavAudio, u"ERROR - GetPin - Out Lav Source Splitter Audio.",
                        u"ERROR - GetPin - In Lav Audio Decoder.", u"ERROR - Connect failed - Lav Source to Audio."))
        return FALSE;
    if (FAILED(GetPin(m_pLavAudio, PINDIR_OUTPUT, MEDIATYPE_Audio, &pOut)))
        return FailPlayback(u"ERROR - GetPin - Out Audio Decoder.");
    hr = m_pGraph->Render(pOut);
    pOut->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - Render audio failed.");
    if (FAILED(QueryInto(m_pGraph, IID_IBasicAudio, &m_pBasicAudio)))
        return FailPlayback(u"ERROR - IBasicAudio not supported.");

    if (FAILED(m_pBasicAudio->put_Volume(VolumeFromPercent(nVolume))))
        return FailPlayback(u"ERROR - PlayCdLav - put_Volume failed.");
    m_nVolume = nVolume;

    if (!RunGraph()) return FALSE;
    m_bCdGraph = TRUE;
    UpdateDuration();
    return TRUE;
}

BOOL CLavPlayer::RunGraph() {
    if (FAILED(QueryInto(m_pGraph, IID_IMediaControl, &m_pControl)))
        return FailPlayback(u"ERROR - IMediaControl not supported.");
    if (FAILED(QueryInto(m_pGraph, IID_IMediaEventEx, &m_pEvent)))
        return FailPlayback(u"ERROR - IMediaEventEx not supported.");
    if (FAILED(QueryInto(m_pGraph, IID_IMediaSeeking, &m_pSeeking)))
        return FailPlayback(u"ERROR - IMediaSeeking not supported.");
    if (FAILED(m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hwndOwner), UM_GRAPH_EVENT, 0)))
        return FailPlayback(u"ERROR - SetNotifyWindow failed.");
    if (FAILED(m_pControl->Run())) return FailPlayback(u"ERROR - Run failed.");
    OAFilterState fs = State_Stopped;
    if (FAILED(m_pControl->GetState(1000, &fs))) return FailPlayback(u"ERROR - GetState failed.");
    if (fs != State_Running) return FailPlayback(u"ERROR - not State_Running.");
    m_nState = PS_RUNNING;
    return TRUE;
}
