// The CD graph's shape with a file standing in for the disc: a byte-stream source, LAV Splitter
// behind it, LAV Audio Decoder and the renderer.

#include <gtest/gtest.h>

#include "PlaybackTestSupport.h"
#include "platform/dshow/LavSettings.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/PinUtil.h"

namespace {

// Builds a playback graph by hand around one splitter and checks when that splitter offers output
// pins. The fixture creates the graph and adds the splitter, a test picks a source with AddSource,
// and ConnectSourceToSplitter then joins the two. Each filter pointer carries a reference the
// fixture must give back, so teardown doubles as a leak check: a pin or interface still held by a
// test shows up as a non-zero count.
constexpr CLSID kTestStreamSource = {0x6B6F7276, 0x7465, 0x7374, {0x73, 0x74, 0x72, 0x65, 0x61, 0x6D, 0x00, 0x01}};
// Differs from the CLSID above only in its last byte. AddSource creates both from the same module,
// so the CLSID alone selects how the source behaves.
constexpr CLSID kSilentStreamSource = {0x6B6F7276, 0x7465, 0x7374, {0x73, 0x74, 0x72, 0x65, 0x61, 0x6D, 0x00, 0x02}};

class StreamSplitterTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&m_pGraph)),
                  S_OK);
        ASSERT_EQ(CreateObjectFromPath(m_player.m_strSplitterPath, clsidLavSplitter, &m_pSplitter), S_OK);
        ASSERT_EQ(m_pGraph->AddFilter(m_pSplitter, u"LAV Splitter Source"), S_OK);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null checks. RemoveFilter
    // comes first because the graph holds its own reference; only after it can the fixture's
    // Release be the last one and return 0.
    void TearDown() override {
        for (IBaseFilter* f : {m_pSource, m_pSplitter, m_pAudio}) {
            if (!f) continue;
            m_pGraph->RemoveFilter(f);
            EXPECT_EQ(f->Release(), 0u);
        }
        if (m_pGraph) { EXPECT_EQ(m_pGraph->Release(), 0u); }
        PlaybackTest::TearDown();
    }
    // Overwrites m_pSource without releasing it, so a test that wants a second source must remove,
    // release and null the first. After a failed Load the pointer stays set and teardown releases
    // it.
    HRESULT AddSource(const CLSID& clsid, const char* file) {
        HRESULT hr = CreateObjectFromPath(CString(KORVO_TEST_STREAM_SOURCE), clsid, &m_pSource);
        if (FAILED(hr)) return hr;
        IFileSourceFilter* pLoad = nullptr;
        m_pSource->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&pLoad));
        hr = pLoad->Load(CString(MediaPath(file).c_str()).str().c_str(), nullptr);
        pLoad->Release();
        if (FAILED(hr)) return hr;
        return m_pGraph->AddFilter(m_pSource, u"AsyncCD Filter");
    }
    // Needs AddSource to have succeeded. The pin references taken here are dropped on each path,
    // whatever Connect returns.
    HRESULT ConnectSourceToSplitter() {
        IPin* pOut = nullptr;
        IPin* pIn = nullptr;
        if (FAILED(m_pSource->FindPin(u"Output", &pOut))) return E_FAIL;
        if (FAILED(GetPin(m_pSplitter, PINDIR_INPUT, MEDIATYPE_Stream, &pIn))) {
            pOut->Release();
            return E_FAIL;
        }
        // A null media type leaves the choice of type to the two pins.
        HRESULT hr = pOut->Connect(pIn, nullptr);
        pOut->Release();
        pIn->Release();
        return hr;
    }

    IGraphBuilder* m_pGraph = nullptr;
    IBaseFilter* m_pSplitter = nullptr;
    IBaseFilter* m_pSource = nullptr;
    IBaseFilter* m_pAudio = nullptr;
};

TEST_F(StreamSplitterTest, OutputPinsAppearWhenTheStreamIsConnected) {
    ASSERT_EQ(AddSource(kTestStreamSource, "a.mp3"), S_OK);
    IPin* pPin = nullptr;
    EXPECT_EQ(GetPin(m_pSplitter, PINDIR_OUTPUT, MEDIATYPE_Audio, &pPin), E_FAIL);
    ILAVFSettings* pSettings = nullptr;
    ASSERT_EQ(m_pSplitter->QueryInterface(IID_ILAVFSettings, reinterpret_cast<void**>(&pSettings)), S_OK);
    EXPECT_EQ(pSettings->SetRuntimeConfig(TRUE), S_OK);
    pSettings->Release();
    ASSERT_EQ(ConnectSourceToSplitter(), S_OK);
    ASSERT_EQ(GetPin(m_pSplitter, PINDIR_OUTPUT, MEDIATYPE_Audio, &pPin), S_OK);
    IPin* pVideo = nullptr;
    EXPECT_EQ(GetPin(m_pSplitter, PINDIR_OUTPUT, MEDIATYPE_Video, &pVideo), E_FAIL);

    // Decoder and renderer behind it, then the graph plays the stream to its end.
    ASSERT_EQ(CreateObjectFromPath(m_player.m_strAudioPath, clsidLavAud, &m_pAudio), S_OK);
    ASSERT_EQ(m_pGraph->AddFilter(m_pAudio, u"LAV Audio Decoder"), S_OK);
    IPin* pIn = nullptr;
    ASSERT_EQ(GetPin(m_pAudio, PINDIR_INPUT, MEDIATYPE_Audio, &pIn), S_OK);
    EXPECT_EQ(pPin->Connect(pIn, nullptr), S_OK);
    pPin->Release();
    pIn->Release();
    IPin* pOut = nullptr;
    ASSERT_EQ(GetPin(m_pAudio, PINDIR_OUTPUT, MEDIATYPE_Audio, &pOut), S_OK);
    // Render adds the renderer itself, so only the graph owns it and teardown has no pointer for
    // it.
    EXPECT_EQ(m_pGraph->Render(pOut), S_OK);
    pOut->Release();

    IMediaControl* pControl = nullptr;
    IMediaEventEx* pEvent = nullptr;
    m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&pControl));
    m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&pEvent));
    ASSERT_TRUE(SUCCEEDED(pControl->Run()));
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Waits up to 10 seconds and reads a single event, so completion must be the first one
    // delivered.
    EXPECT_EQ(pEvent->GetEvent(&code, &p1, &p2, 10000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    pControl->Stop();
    pControl->Release();
    pEvent->Release();
}

TEST_F(StreamSplitterTest, RefusesStreamsItCannotOpen) {
    // A source that does not say where its bytes come from, and bytes that are no media.
    ASSERT_EQ(AddSource(kSilentStreamSource, "a.mp3"), S_OK);
    EXPECT_TRUE(FAILED(ConnectSourceToSplitter()));
    // Without this release and reset, the next AddSource would lose the only pointer to the
    // refused source.
    m_pGraph->RemoveFilter(m_pSource);
    EXPECT_EQ(m_pSource->Release(), 0u);
    m_pSource = nullptr;
    ASSERT_EQ(AddSource(kTestStreamSource, "garbage.bin"), S_OK);
    EXPECT_TRUE(FAILED(ConnectSourceToSplitter()));
    IPin* pPin = nullptr;
    EXPECT_EQ(GetPin2(m_pSplitter, PINDIR_OUTPUT, 0, &pPin), E_FAIL);
}

}  // namespace
