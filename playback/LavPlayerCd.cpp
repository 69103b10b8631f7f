// The audio-CD graph: AsyncCd source, LAV Splitter on its byte stream, LAV Audio Decoder.

#include "platform/core/Message.h"
#include "platform/dshow/LavSettings.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/LavPlayer.h"
#include "playback/LavSetupAudio.h"
#include "playback/PinUtil.h"

namespace {
// Builds and starts a playback graph for an audio CD, stopping at the first step that fails.
// PlayCdLav clears the way for a new graph, loads the path into the source filter, joins that
// filter's output to the splitter by hand and checks that audio comes out. The window, the decoder
// chain and the volume follow, and the graph starts last.
template <class T>
HRESULT QueryInto(IUnknown* p, REFIID iid, T** pp) {
    return p->QueryInterface(iid, reinterpret_cast<void**>(pp));
}
}  // namespace

BOOL CLavPlayer::PlayCdLav(const CString& strPath, CPlayerFrame* pFrame, int nVolume) {
    if (!ReadyForNewGraph()) return FALSE;

    if (!CreateGraph()) return FALSE;
    if (FAILED(CreateObjectFromPath(m_strAsyncCdPath, clsidAsyncCd, &m_pAsyncCdSrc)))
        return FailPlayback(u"ERROR - CreateObjectFromPath failed - clsidAsyncCd");
    if (!LoadSource(m_pAsyncCdSrc, strPath, u"AsyncCD Filter", u"ERROR - AddFilter failed - m_pAsyncCdSrc"))
        return FALSE;

    if (!CreateSplitter(clsidLavSplitter)) return FALSE;
    if (FAILED(m_pGraph->AddFilter(m_pLavSrc, u"LAV Splitter Source")))
        return FailPlayback(u"ERROR - AddFilter failed - m_pLavSrc");

    IPin* pOut = nullptr;
    IPin* pIn = nullptr;
    if (FAILED(m_pAsyncCdSrc->FindPin(u"Output", &pOut))) return FailPlayback(u"ERROR - GetPin - Out AsyncCD Filter.");
    if (FAILED(GetPin(m_pLavSrc, PINDIR_INPUT, MEDIATYPE_Stream, &pIn))) {
        pOut->Release();
        return FailPlayback(u"ERROR - GetPin - In Lav Splitter Stream.");
    }
    // Both pin references are given back before the result is tested, so a failed connection leaks
    // neither; a connected graph holds its own.
    HRESULT hr = pOut->Connect(pIn, nullptr);
    pOut->Release();
    pIn->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - Connect failed - AsyncCD Filter to Lav Splitter.");

    // The pin is looked up just to prove that the splitter found audio, which it can tell once its
    // input is connected.
    IPin* pProbe = nullptr;
    if (FAILED(GetPin(m_pLavSrc, PINDIR_OUTPUT, MEDIATYPE_Audio, &pProbe)))
        return FailPlayback(u"ERROR - Media type not supported.");
    pProbe->Release();

    RECT rcClient{};
    if (!pFrame || !pFrame->SetVideoWindow(FALSE, TRUE, m_hwndVideo, m_hwndOwner, rcClient))
        return FailPlayback(u"ERROR - SetVideoWindow function failed.");

    if (!CreateAudioDecoder() || !AddSplitterAudioChain()) return FALSE;

    if (FAILED(m_pBasicAudio->put_Volume(VolumeFromPercent(nVolume))))
        return FailPlayback(u"ERROR - PlayCdLav - put_Volume failed.");
    // The volume is remembered after the graph has accepted it.
    m_nVolume = nVolume;

    if (!StartGraph(pFrame)) return FALSE;
    // Set after a successful start, so a failed start does not set it.
    m_bCdGraph = TRUE;
    return TRUE;
}
