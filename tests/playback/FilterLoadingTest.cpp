// Filter files, the LAV folder choice, the audio settings calls and the pin helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlaybackTestSupport.h"
#include "model/LavSetup.h"
#include "platform/dshow/LavSettings.h"
#include "platform/dshow/WinVersion.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/LavSetupAudio.h"
#include "playback/PinUtil.h"

namespace {

std::string Lav(const char* folder, const char* file) {
    return std::string(KORVO_TEST_OUT_DIR) + "/" + folder + "/" + file;
}

struct VersionCase {
    DWORD major, minor;
    const char* folder;
};

// Only 6.1, 6.2, 6.3 and 10.0 select the LAV folder. The other versions listed, older and newer
// alike, select LAV_XP, so an unlisted version does not get the folder of its nearest neighbour.
TEST(LavPaths, FolderFollowsTheReportedVersion) {
    TestApp();
    const VersionCase cases[] = {{6, 0, "LAV_XP"}, {6, 1, "LAV"},    {6, 2, "LAV"},    {6, 3, "LAV"},
                                 {10, 0, "LAV"},   {5, 1, "LAV_XP"}, {7, 0, "LAV_XP"}, {8, 0, "LAV_XP"},
                                 {9, 0, "LAV_XP"}, {11, 0, "LAV_XP"}};
    for (const VersionCase& c : cases) {
        // The player picks its paths in its constructor, so the pretended version has to be in
        // place only while it is built. It is put back before the checks, so it does not leak into
        // other tests.
        ReportedVersion old = SetReportedVersion({c.major, c.minor, false, false});
        CLavPlayer player;
        SetReportedVersion(old);
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(player.m_strSplitterPath.ToUtf8(), Lav(c.folder, "LAVSplitter_1.ax"));
        EXPECT_EQ(player.m_strVideoPath.ToUtf8(), Lav(c.folder, "LAVVideo_1.ax"));
        EXPECT_EQ(player.m_strAudioPath.ToUtf8(), Lav(c.folder, "LAVAudio_1.ax"));
        EXPECT_EQ(player.m_strAsyncCdPath.ToUtf8(), Lav("AsyncCd", "AsyncCd.ax"));
    }
}

TEST(LavPaths, BasicStructureIsTriedWhenTheExtendedOneFails) {
    TestApp();
    ReportedVersion old = SetReportedVersion({6, 1, true, false});
    CLavPlayer player;
    // The result is ignored on purpose: it would be the first pretended version, while the real
    // one is already kept in old.
    SetReportedVersion({6, 1, true, true});
    CLavPlayer none;
    SetReportedVersion(old);
    EXPECT_EQ(player.m_strSplitterPath.ToUtf8(), Lav("LAV", "LAVSplitter_1.ax"));
    // Both queries failing leaves the three LAV paths empty; the CD filter path is still set.
    EXPECT_TRUE(none.m_strSplitterPath.IsEmpty());
    EXPECT_TRUE(none.m_strVideoPath.IsEmpty());
    EXPECT_TRUE(none.m_strAudioPath.IsEmpty());
    EXPECT_EQ(none.m_strAsyncCdPath.ToUtf8(), Lav("AsyncCd", "AsyncCd.ax"));
}

TEST(CreateObjectFromPath, ErrorsOfEachStep) {
    TestApp();
    // Kept as the value to compare with at the end: no failing call may write to the caller's
    // pointer.
    IBaseFilter* const untouched = nullptr;
    IBaseFilter* pFilter = untouched;
    EXPECT_EQ(CreateObjectFromPath(CString(KORVO_TEST_OUT_DIR "/LAV/Missing_1.ax"), clsidLavSrc, &pFilter),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The code is built from the failure bit, facility 7 and the Win32 error number 2, which gives
    // 0x80070002.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(CreateObjectFromPath(CString(), clsidLavSrc, &pFilter), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // This file loads but lacks the function needed to create objects, so the failure comes one
    // step later than for a missing file.
    EXPECT_EQ(CreateObjectFromPath(CString(KORVO_TEST_NOEXPORT), clsidLavSrc, &pFilter),
              HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    // The file exists but is not a loadable library, which has to be told apart from one that is
    // missing.
    EXPECT_EQ(CreateObjectFromPath(CString(MediaPath("garbage.bin").c_str()), clsidLavSrc, &pFilter),
              HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT));
    // The splitter file does not hold the video decoder.
    EXPECT_EQ(CreateObjectFromPath(CString(Lav("LAV", "LAVSplitter_1.ax").c_str()), clsidLavVid, &pFilter),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(pFilter, untouched);
    // Zero stays S_OK, and a value that is already negative passes through unchanged instead of
    // being wrapped a second time.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), 0);
    EXPECT_EQ(HRESULT_FROM_WIN32(-5), -5);
}

// A filter file that is already loaded must still give a new, independent object. Both objects are
// alive together before either is released.
TEST(CreateObjectFromPath, LoadsTheSameFileTwice) {
    TestApp();
    struct Module {
        const char* file;
        CLSID clsid;
    };
    const Module modules[] = {
        {"LAVSplitter_1.ax", clsidLavSrc}, {"LAVVideo_1.ax", clsidLavVid}, {"LAVAudio_1.ax", clsidLavAud}};
    for (const Module& m : modules) {
        IBaseFilter* a = nullptr;
        IBaseFilter* b = nullptr;
        ASSERT_EQ(CreateObjectFromPath(CString(Lav("LAV", m.file).c_str()), m.clsid, &a), S_OK) << m.file;
        ASSERT_EQ(CreateObjectFromPath(CString(Lav("LAV", m.file).c_str()), m.clsid, &b), S_OK) << m.file;
        EXPECT_NE(a, b);
        // The caller holds the only reference.
        EXPECT_EQ(a->Release(), 0u);
        EXPECT_EQ(b->Release(), 0u);
    }
}

/// Records the settings calls in order; fails the ones it is told to.
class CRecordingAudioSettings : public ILAVAudioSettings {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted, because the tests keep this object on the
    // stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetRuntimeConfig(BOOL b) override { return Call("runtime", b); }
    BOOL GetRuntimeConfig() override { return FALSE; }
    HRESULT SetFormatConfiguration(int codec, BOOL b) override { return Call("codec" + std::to_string(codec), b); }
    BOOL GetFormatConfiguration(int) override { return FALSE; }
    HRESULT SetMixingEnabled(BOOL b) override { return Call("mixing", b); }
    BOOL GetMixingEnabled() override { return FALSE; }

    std::vector<std::string> m_calls;
    std::vector<std::pair<std::string, HRESULT>> m_failures;

private:
    // The call is recorded before a failure is looked up, so failing calls appear in the list too.
    // A name without an entry in m_failures succeeds.
    HRESULT Call(const std::string& what, BOOL b) {
        m_calls.push_back(what + "=" + (b ? "1" : "0"));
        for (auto& f : m_failures)
            if (f.first == what) return f.second;
        return S_OK;
    }
};

TEST(SetKorvoAudio, FiveCallsInOrder) {
    CLavSetup setup;
    // Clearing this one option changes only the codec13 call; the default setup further down has
    // all five calls switched on.
    setup.m_bWma2 = FALSE;
    CRecordingAudioSettings settings;
    EXPECT_EQ(SetKorvoAudio(setup, &settings), S_OK);
    EXPECT_EQ(settings.m_calls,
              (std::vector<std::string>{"runtime=1", "codec13=0", "codec14=1", "codec17=1", "mixing=1"}));

    CLavSetup defaults;
    CRecordingAudioSettings all;
    EXPECT_EQ(SetKorvoAudio(defaults, &all), S_OK);
    EXPECT_EQ(all.m_calls, (std::vector<std::string>{"runtime=1", "codec13=1", "codec14=1", "codec17=1", "mixing=1"}));
}

TEST(SetKorvoAudio, ReportsTheLastFailureAfterMakingEveryCall) {
    CLavSetup setup;
    CRecordingAudioSettings settings;
    // The first and the third call fail. The result has to be that of codec14, the later one, and
    // the count of five shows that neither failure cuts the sequence short.
    settings.m_failures = {{"runtime", E_FAIL}, {"codec14", E_INVALIDARG}};
    EXPECT_EQ(SetKorvoAudio(setup, &settings), E_INVALIDARG);
    EXPECT_EQ(settings.m_calls.size(), 5u);
}

class PinTest : public PlaybackTest {};

TEST_F(PinTest, SplitterOffersOnePinPerStreamKindAfterLoad) {
    struct Case {
        const char* file;
        bool video, audio;
    };
    // The file with only subtitles is expected to load and yet offer no pins, so a successful load
    // does not promise a stream to play.
    const Case cases[] = {{"av.mp4", true, true}, {"av.webm", true, true}, {"video.webm", true, false},
                          {"a.mp3", false, true}, {"a.opus", false, true}, {"subs.mkv", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IBaseFilter* pSrc = nullptr;
        ASSERT_EQ(CreateObjectFromPath(m_player.m_strSplitterPath, clsidLavSrc, &pSrc), S_OK);
        IFileSourceFilter* pLoad = nullptr;
        ASSERT_EQ(pSrc->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&pLoad)), S_OK);
        // No output pins before a file is loaded.
        IPin* pPin = nullptr;
        // The pins come into being with Load, so even index 0 fails on a fresh splitter.
        EXPECT_EQ(GetPin2(pSrc, PINDIR_OUTPUT, 0, &pPin), E_FAIL);
        CString path(MediaPath(c.file).c_str());
        ASSERT_EQ(pLoad->Load(path.str().c_str(), nullptr), S_OK);
        pLoad->Release();

        HRESULT hrVideo = GetPin(pSrc, PINDIR_OUTPUT, MEDIATYPE_Video, &pPin);
        EXPECT_EQ(SUCCEEDED(hrVideo), c.video);
        if (SUCCEEDED(hrVideo)) {
            // A pin found by its type must match that type and no other; the caller has to release
            // it.
            EXPECT_TRUE(PinHasMajorType(pPin, MEDIATYPE_Video, PINDIR_OUTPUT));
            EXPECT_FALSE(PinHasMajorType(pPin, MEDIATYPE_Audio, PINDIR_OUTPUT));
            pPin->Release();
        }
        HRESULT hrAudio = GetPin(pSrc, PINDIR_OUTPUT, MEDIATYPE_Audio, &pPin);
        EXPECT_EQ(SUCCEEDED(hrAudio), c.audio);
        if (SUCCEEDED(hrAudio)) pPin->Release();
        // GetPin2 counts pins of the direction, whatever their type; there are no input pins.
        int nOutputs = (c.video ? 1 : 0) + (c.audio ? 1 : 0);
        if (nOutputs > 0) {
            // The index starts at 0: av.mp4 has two outputs, so index 1 is the last that works and
            // index 2 fails.
            ASSERT_EQ(GetPin2(pSrc, PINDIR_OUTPUT, nOutputs - 1, &pPin), S_OK);
            pPin->Release();
        }
        EXPECT_EQ(GetPin2(pSrc, PINDIR_OUTPUT, nOutputs, &pPin), E_FAIL);
        EXPECT_EQ(GetPin2(pSrc, PINDIR_INPUT, 0, &pPin), E_FAIL);
        // A count of zero shows that each pin and interface obtained above was given back and that
        // nothing else still holds the filter.
        EXPECT_EQ(pSrc->Release(), 0u);
    }
}

// A missing filter and a missing result pointer both give E_POINTER, while a pin that is merely
// not found gives E_FAIL. The audio decoder is used because it has an input pin as soon as it is
// created, with no file loaded.
TEST_F(PinTest, NullArgumentsAndInputPins) {
    IPin* pPin = nullptr;
    EXPECT_EQ(GetPin(nullptr, PINDIR_OUTPUT, MEDIATYPE_Video, &pPin), E_POINTER);
    EXPECT_EQ(GetPin2(nullptr, PINDIR_OUTPUT, 0, &pPin), E_POINTER);
    IBaseFilter* pDec = nullptr;
    ASSERT_EQ(CreateObjectFromPath(m_player.m_strAudioPath, clsidLavAud, &pDec), S_OK);
    EXPECT_EQ(GetPin(pDec, PINDIR_OUTPUT, MEDIATYPE_Audio, nullptr), E_POINTER);
    ASSERT_EQ(GetPin(pDec, PINDIR_INPUT, MEDIATYPE_Audio, &pPin), S_OK);
    // The input pin is asked for its types, so an audio decoder does not match video, and the
    // search for a video input below fails too.
    EXPECT_FALSE(PinHasMajorType(pPin, MEDIATYPE_Video, PINDIR_INPUT));
    pPin->Release();
    EXPECT_EQ(GetPin(pDec, PINDIR_INPUT, MEDIATYPE_Video, &pPin), E_FAIL);
    // A pin that cannot be asked counts as matching on the input side only.
    EXPECT_TRUE(PinHasMajorType(nullptr, MEDIATYPE_Video, PINDIR_INPUT));
    EXPECT_FALSE(PinHasMajorType(nullptr, MEDIATYPE_Video, PINDIR_OUTPUT));
    EXPECT_EQ(pDec->Release(), 0u);
}

}  // namespace
