// The player on real graphs: building, probing, events, volume, pause, seeking, teardown.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "PlaybackTestSupport.h"
#include "app/KorvoDoc.h"
#include "platform/core/Paths.h"
#include "platform/dshow/FilterGraph.h"

namespace {

CString Media(const char* name) { return CString(MediaPath(name).c_str()); }

// The levels run from -10000 to 0, so the initial 1 cannot be mistaken for one if the call writes
// nothing.
LONG CurrentVolume(CLavPlayer& p) {
    LONG v = 1;
    EXPECT_EQ(p.m_pBasicAudio->get_Volume(&v), S_OK);
    return v;
}

// The position is in units of 100 ns, so 10000000 is one second. It is -1 if the call fails
// without writing.
LONGLONG Position(CLavPlayer& p) {
    LONGLONG pos = -1;
    p.m_pSeeking->GetCurrentPosition(&pos);
    return pos;
}

// The levels follow 5000 * log10(percent / 100) with the fraction dropped: 50 gives -1505.1 and so
// -1505, 4 gives -6989.7 and so -6989. Percentages of 0 and below end at the floor of -10000, and
// those above 100 are held at 0.
TEST(VolumeScale, HundredthsOfADecibel) {
    const std::pair<int, long> table[] = {{50, -1505}, {25, -3010},  {10, -5000}, {4, -6989}, {1, -10000},
                                          {0, -10000}, {-3, -10000}, {100, 0},    {150, 0},   {99, -21}};
    for (auto [percent, level] : table) EXPECT_EQ(CLavPlayer::VolumeFromPercent(percent), level) << percent;
}

class PlayerTest : public PlaybackTest {};

// One player runs all seven files in turn, so each pass also checks that the one before left
// nothing behind. The sinks ignore the clock here, so a file can finish sooner than its playing
// time.
TEST_F(PlayerTest, EveryFormatRunsAndCompletes) {
    struct Case {
        const char* file;
        BOOL video, audio;
        double seconds;
    };
    const Case cases[] = {{"av.mp4", TRUE, TRUE, 4.0},  {"av.webm", TRUE, TRUE, 2.0}, {"video.webm", TRUE, FALSE, 1.0},
                          {"a.mp3", FALSE, TRUE, 2.18}, {"a.opus", FALSE, TRUE, 2.0}, {"s51.ogg", FALSE, TRUE, 2.0},
                          {"a.wma", FALSE, TRUE, 2.18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_frame.m_videoWindowCalls.clear();
        m_frame.m_nStops = 0;
        ASSERT_TRUE(m_player.PlayFileLav(Media(c.file), &m_frame))
            << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
        EXPECT_EQ(m_player.m_nState, PS_RUNNING);
        ASSERT_EQ(m_frame.m_videoWindowCalls.size(), 1u);
        EXPECT_EQ(m_frame.m_videoWindowCalls[0], std::make_pair(c.video, c.audio));
        EXPECT_EQ(m_player.m_pLavVideo != nullptr, c.video == TRUE);
        EXPECT_EQ(m_player.m_pLavAudio != nullptr, c.audio == TRUE);
        EXPECT_EQ(m_player.m_pVideoWindow != nullptr, c.video == TRUE);
        EXPECT_EQ(m_player.m_hwndVideo, c.video ? kVideoViewWnd : kListViewWnd);
        EXPECT_EQ(m_player.m_hwndOwner, kFrameWnd);
        EXPECT_FALSE(m_player.m_bUrl);
        // The duration is in units of 100 ns: four seconds are 40000000, and dividing by 1e7 gives
        // 4.0. A quarter of a second is allowed for container and codec padding.
        EXPECT_NEAR(static_cast<double>(m_player.m_rtDuration) / 1e7, c.seconds, 0.25);
        if (c.audio) {
            // Nobody has called SetVolume yet, so this shows that the default of 50 percent is
            // applied to the graph at the start.
            EXPECT_EQ(CurrentVolume(m_player), -1505);
            EXPECT_EQ(m_player.m_nVolume, 50);
        }
        // The end of the media reaches the frame as a posted graph event.
        EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 15000));
        EXPECT_TRUE(m_frame.m_bLastAtEnd);
        EXPECT_EQ(m_player.m_nState, PS_CLOSED);
        EXPECT_EQ(m_player.m_pGraph, nullptr);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlayerTest, CleanPlaybackReleasesEveryReference) {
    ASSERT_TRUE(m_player.PlayFileLav(Media("av.mp4"), &m_frame));
    m_player.SetVolume(20);
    // The graph holds the three filters under their names.
    IEnumFilters* pEnum = nullptr;
    ASSERT_EQ(m_player.m_pGraph->EnumFilters(&pEnum), S_OK);
    std::vector<std::string> names;
    IBaseFilter* pFilter = nullptr;
    while (pEnum->Next(1, &pFilter, nullptr) == S_OK) {
        FILTER_INFO info{};
        pFilter->QueryFilterInfo(&info);
        names.push_back(CString(std::u16string(info.achName).c_str()).ToUtf8());
        // QueryFilterInfo adds a reference to the graph. Left unreleased, it would keep the graph
        // alive and spoil the count after CleanPlayback.
        if (info.pGraph) info.pGraph->Release();
        pFilter->Release();
    }
    pEnum->Release();
    EXPECT_EQ(names, (std::vector<std::string>{"LAV Splitter Source", "LAV Video Decoder", "LAV Audio Decoder"}));
    // The extra references keep these objects alive through CleanPlayback, so that the last
    // Release can report how many others remain.
    IUnknown* held[] = {m_player.m_pGraph, m_player.m_pLavSrc, m_player.m_pLavVideo, m_player.m_pLavAudio};
    for (IUnknown* p : held) p->AddRef();
    EXPECT_TRUE(m_player.CleanPlayback());
    // Ours are the last references: the player and the graph let go of everything.
    for (IUnknown* p : held) EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(m_player.m_pControl, nullptr);
    EXPECT_EQ(m_player.m_pEvent, nullptr);
    EXPECT_EQ(m_player.m_pSeeking, nullptr);
    EXPECT_EQ(m_player.m_pVideoWindow, nullptr);
    EXPECT_EQ(m_player.m_pBasicVideo, nullptr);
    EXPECT_EQ(m_player.m_pBasicAudio, nullptr);
    EXPECT_EQ(m_player.m_pLavSrc, nullptr);
    EXPECT_EQ(m_player.m_nState, PS_CLOSED);
    EXPECT_EQ(m_player.m_rtDuration, 0);
    EXPECT_EQ(m_player.m_nVolume, 50);
    // The owner window is kept, unlike the interfaces, the duration and the volume, which go back
    // to their defaults.
    EXPECT_EQ(m_player.m_hwndOwner, kFrameWnd);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Nothing to release twice.
    EXPECT_TRUE(m_player.CleanPlayback());
}

TEST_F(PlayerTest, ASecondFileReplacesTheFirst) {
    // With the clock kept, the four-second first file is still running when the second one is
    // opened.
    UseFakeSinks(true);
    ASSERT_TRUE(m_player.PlayFileLav(Media("av.mp4"), &m_frame));
    IGraphBuilder* first = m_player.m_pGraph;
    first->AddRef();
    ASSERT_TRUE(m_player.PlayFileLav(Media("a.mp3"), &m_frame));
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_NE(m_player.m_pGraph, nullptr);
    EXPECT_EQ(m_player.m_pLavVideo, nullptr);
    EXPECT_NE(m_player.m_pLavAudio, nullptr);
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    // Replacing a file tears the old graph down inside the player; the frame is not told to stop.
    EXPECT_EQ(m_frame.m_nStops, 0);
}

TEST_F(PlayerTest, ProgressPauseAndSeek) {
    UseFakeSinks(true);
    ASSERT_TRUE(m_player.PlayFileLav(Media("av.mp4"), &m_frame));
    int permille = -1, seconds = -1;
    // The file lasts about four seconds, so 100 permille is reached after roughly 0.4 seconds.
    ASSERT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds) && permille >= 100; }, 5000));
    EXPECT_LE(permille, 1000);

    // Pause holds the position; resume moves on.
    ASSERT_TRUE(m_player.TogglePause());
    EXPECT_EQ(m_player.m_nState, PS_PAUSED);
    // GetProgress refuses while paused, so the checks below read the position from the seeking
    // interface.
    EXPECT_FALSE(m_player.GetProgress(permille, seconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    LONGLONG held = Position(m_player);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The tolerance is 20 ms, whereas a graph that had gone on running would have moved about 300
    // ms.
    EXPECT_NEAR(static_cast<double>(Position(m_player)), static_cast<double>(held), 200000.0);
    ASSERT_TRUE(m_player.TogglePause());
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    // Waits for 0.2 seconds of progress beyond the held position.
    EXPECT_TRUE(RunUntil([&] { return Position(m_player) > held + 2000000; }, 3000));

    // Dragging to 0 pauses and lands at one second; the release resumes there.
    ASSERT_TRUE(m_player.SeekTo(TRUE, 0, seconds));
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(m_player.m_nState, PS_PAUSED);
    ASSERT_TRUE(m_player.SeekTo(FALSE, 0, seconds));
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    ASSERT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds); }, 2000));
    EXPECT_EQ(seconds, 1);
    // One second out of about four is 250 permille. The range leaves room for a duration slightly
    // over four seconds and for playback that has moved on before the reading.
    EXPECT_GE(permille, 240);
    EXPECT_LT(permille, 450);

    // A step seek while running; a release while running moves nothing.
    ASSERT_TRUE(m_player.SeekStep(750, seconds));
    // 750 permille of four seconds is three seconds.
    EXPECT_EQ(seconds, 3);
    ASSERT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds) && seconds == 3; }, 2000));
    EXPECT_GE(permille, 750);
    LONGLONG before = Position(m_player);
    EXPECT_TRUE(m_player.SeekTo(FALSE, 0, seconds));
    EXPECT_GE(Position(m_player), before);
    // About one second of media is left after the seek, so the end arrives well within the limit.
    EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 5000));
}

TEST_F(PlayerTest, VolumeAndMute) {
    UseFakeSinks(true);
    ASSERT_TRUE(m_player.PlayFileLav(Media("a.mp3"), &m_frame));
    ASSERT_TRUE(m_player.SetVolume(25));
    EXPECT_EQ(CurrentVolume(m_player), -3010);
    ASSERT_TRUE(m_player.SetVolume(4));
    int now = -1;
    // Stepping stays within 0 to 100: one step down from 4 ends at 0, and one step up from 98 ends
    // at 100.
    ASSERT_TRUE(m_player.StepVolume(FALSE, now));
    EXPECT_EQ(now, 0);
    EXPECT_EQ(CurrentVolume(m_player), -10000);
    ASSERT_TRUE(m_player.SetVolume(98));
    ASSERT_TRUE(m_player.StepVolume(TRUE, now));
    EXPECT_EQ(now, 100);
    EXPECT_EQ(CurrentVolume(m_player), 0);
    ASSERT_TRUE(m_player.SetVolume(10));

    // While muted, volume changes are refused and the stored percent survives.
    m_player.ToggleMute();
    EXPECT_TRUE(m_player.m_bMuted);
    EXPECT_EQ(CurrentVolume(m_player), -10000);
    EXPECT_FALSE(m_player.SetVolume(80));
    EXPECT_FALSE(m_player.StepVolume(TRUE, now));
    EXPECT_EQ(m_player.m_nVolume, 10);
    EXPECT_EQ(CurrentVolume(m_player), -10000);
    m_player.ToggleMute();
    EXPECT_FALSE(m_player.m_bMuted);
    // Unmuting works the level out from the stored percent: 10 gives 5000 * log10(0.1) = -5000.
    EXPECT_EQ(CurrentVolume(m_player), -5000);
}

// No file has been played, so the interface slots are empty and each call has to notice that
// before using one. The refusals are quiet: no box appears.
TEST_F(PlayerTest, NoGraphMeansEveryControlRefuses) {
    int a = 0, b = 0;
    EXPECT_FALSE(m_player.TogglePause());
    EXPECT_FALSE(m_player.SetVolume(30));
    EXPECT_FALSE(m_player.StepVolume(TRUE, a));
    EXPECT_FALSE(m_player.SeekTo(TRUE, 500, a));
    EXPECT_FALSE(m_player.SeekStep(500, a));
    EXPECT_FALSE(m_player.GetProgress(a, b));
    EXPECT_FALSE(m_player.HandleGraphEvents(&m_frame));
    EXPECT_FALSE(m_player.SetVideoRect(RECT{0, 0, 100, 100}));
    // For these two the test looks at the state afterwards: without a graph, ToggleMute must not
    // set the flag.
    m_player.ToggleMute();
    m_player.ShowVideo(TRUE);
    EXPECT_FALSE(m_player.m_bMuted);
    EXPECT_EQ(m_player.m_nVolume, 50);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlayerTest, VideoKeepsItsAspectCentredInThePane) {
    // The position and size expected from GetWindowPosition. In the first case bands of 37 above
    // and below the 226 rows fill the 300; in the second, 80 on either side of 480 columns fill
    // the 640.
    struct Case {
        const char* file;
        RECT pane;
        LONG left, top, width, height;
    };
    // 16:9 in 4:3 gets bands above and below; 4:3 in 16:9 left and right.
    const Case cases[] = {{"av.mp4", {0, 0, 400, 300}, 0, 37, 400, 226},
                          {"av.webm", {0, 0, 640, 360}, 80, 0, 480, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_frame.m_rcPane = c.pane;
        ASSERT_TRUE(m_player.PlayFileLav(Media(c.file), &m_frame));
        LONG l = -1, t = -1, w = -1, h = -1;
        ASSERT_EQ(m_player.m_pVideoWindow->GetWindowPosition(&l, &t, &w, &h), S_OK);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // A resize refits; an empty rectangle is refused quietly.
        ASSERT_TRUE(m_player.SetVideoRect(RECT{10, 10, 330, 190}));
        m_player.m_pVideoWindow->GetWindowPosition(&l, &t, &w, &h);
        // Compares the shape in whole hundredths, with 1 allowed for rounding. For 16:9 a full 320
        // x 180 gives 177 against 400 * 100 / 226 = 176; for 4:3 both sides give 133.
        EXPECT_NEAR(w * 100 / h, c.width * 100 / c.height, 1);
        EXPECT_FALSE(m_player.SetVideoRect(RECT{0, 0, 0, 50}));
        EXPECT_NE(m_player.m_pGraph, nullptr);
        // TRUE hides the video window and FALSE brings it back, as the two visibility checks show.
        m_player.ShowVideo(TRUE);
        // Starts at the opposite of the expected value, so the check fails if get_Visible writes
        // nothing.
        LONG visible = OATRUE;
        m_player.m_pVideoWindow->get_Visible(&visible);
        EXPECT_EQ(visible, OAFALSE);
        m_player.ShowVideo(FALSE);
        m_player.m_pVideoWindow->get_Visible(&visible);
        EXPECT_EQ(visible, OATRUE);
        EXPECT_TRUE(m_player.CleanPlayback());
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// SetVideoRect refuses an empty rectangle, but at the start that must not count as a failure, even
// for a file with video.
TEST_F(PlayerTest, EmptyPaneStillPlays) {
    m_frame.m_rcPane = RECT{0, 0, 0, 0};
    EXPECT_TRUE(m_player.PlayFileLav(Media("av.webm"), &m_frame));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlayerTest, AudioSettingsOfTheDocumentReachTheDecoder) {
    CKorvoDoc doc;
    // The player keeps the pointer: changes made to doc further down take effect at the next
    // PlayFileLav without another call here.
    m_player.SetLavSetup(&doc.m_lavSetup);  // as the frame hands them over
    // The clock keeps the two-second file from ending at once, which would close the graph and
    // take the decoder away before its pins are read.
    UseFakeSinks(true);

    // Finds the channel count on the decoder's connected output pin. The result is -1 while there
    // is no decoder, no connected output or no raw audio format yet, so callers can poll for a
    // value above 0.
    auto channels = [&]() -> int {
        IPin* pPin = nullptr;
        IEnumPins* pEnum = nullptr;
        int n = -1;
        if (!m_player.m_pLavAudio) return n;
        m_player.m_pLavAudio->EnumPins(&pEnum);
        while (pEnum->Next(1, &pPin, nullptr) == S_OK) {
            PIN_DIRECTION dir;
            pPin->QueryDirection(&dir);
            AM_MEDIA_TYPE mt{};
            if (dir == PINDIR_OUTPUT && pPin->ConnectionMediaType(&mt) == S_OK) {
                std::string caps(reinterpret_cast<const char*>(mt.pbFormat));
                auto at = caps.find("channels=(int)");
                // The format block is read as caps text. The 14 skips "channels=(int)" itself, so
                // that "channels=(int)2" gives 2.
                if (caps.rfind("audio/x-raw", 0) == 0 && at != std::string::npos) n = std::atoi(caps.c_str() + at + 14);
                // ConnectionMediaType hands the caller its own format block, which has to be freed
                // here.
                FreeMediaType(mt);
            }
            pPin->Release();
        }
        pEnum->Release();
        return n;
    };
    // Stereo mixing on: 5.1 is mixed down to two channels; off: all six reach the renderer.
    ASSERT_TRUE(m_player.PlayFileLav(Media("s51.ogg"), &m_frame));
    // The format may not be settled when PlayFileLav returns, hence the wait before the exact
    // check.
    EXPECT_TRUE(RunUntil([&] { return channels() > 0; }, 3000));
    EXPECT_EQ(channels(), 2);
    doc.m_lavSetup.m_bStereo = FALSE;
    ASSERT_TRUE(m_player.PlayFileLav(Media("s51.ogg"), &m_frame));
    EXPECT_TRUE(RunUntil([&] { return channels() > 0; }, 3000));
    EXPECT_EQ(channels(), 6);

    // WMA2 switched off: the decoder refuses the stream.
    doc.m_lavSetup.m_bWma2 = FALSE;
    EXPECT_FALSE(m_player.PlayFileLav(Media("a.wma"), &m_frame));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"ERROR - Connect failed - Lav Source to Audio."});
    EXPECT_EQ(m_player.m_pGraph, nullptr);
    // Other codecs are not affected.
    EXPECT_TRUE(m_player.PlayFileLav(Media("a.mp3"), &m_frame));
    m_player.CleanPlayback();
    // The fixture's player outlives the local doc, so the pointer has to be withdrawn before doc
    // goes away.
    m_player.SetLavSetup(nullptr);
}

// The first two files fail on opening and share a text; the third gets past that and fails on its
// media types. Each failure must give exactly one box and undo what had been built so far.
TEST_F(PlayerTest, FailuresShowOneBoxAndLeaveNoGraph) {
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {MediaPath("garbage.bin"), "File Source Error - could not open " + MediaPath("garbage.bin") + "."},
        {MediaPath("none.mp4"), "File Source Error - could not open " + MediaPath("none.mp4") + "."},
        {MediaPath("subs.mkv"), "ERROR - Media type not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_boxes.Clear();
        EXPECT_FALSE(m_player.PlayFileLav(CString(c.path.c_str()), &m_frame));
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.text});
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strCaption.ToUtf8(), "Korvo");
        EXPECT_EQ(m_player.m_pGraph, nullptr);
        EXPECT_EQ(m_player.m_pLavSrc, nullptr);
        EXPECT_EQ(m_player.m_nState, PS_CLOSED);
    }
    // A frame that cannot give a window.
    m_boxes.Clear();
    // The refusal stays in force for the rest of the test, so this case has to come last.
    m_frame.m_bRefuse = TRUE;
    EXPECT_FALSE(m_player.PlayFileLav(Media("a.mp3"), &m_frame));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"ERROR - SetVideoWindow function failed."});
}

// Each case sends one filter path to a file that does not exist and plays a file that needs that
// filter. The text tells which of the three could not be loaded.
TEST_F(PlayerTest, MissingFilterFiles) {
    struct Case {
        CString CLavPlayer::*member;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {&CLavPlayer::m_strSplitterPath, "av.mp4", "ERROR - CreateObjectFromPath2 failed - clsidLavSrc"},
        {&CLavPlayer::m_strVideoPath, "av.mp4", "ERROR - CreateObjectFromPath failed - clsidLavVid"},
        {&CLavPlayer::m_strAudioPath, "a.mp3", "ERROR - CreateObjectFromPath failed - clsidLavAud"}};
    for (const Case& c : cases) {
        // A fresh player for each case, so the path changed in one does not carry over to the
        // next.
        CLavPlayer player;
        CTestFrame frame(player);
        player.*c.member = CString(KORVO_TEST_OUT_DIR "/LAV/Gone_1.ax");
        m_boxes.Clear();
        EXPECT_FALSE(player.PlayFileLav(Media(c.file), &frame));
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(player.m_pGraph, nullptr);
    }
}

TEST_F(PlayerTest, ALocalPathWithAUrlInsideCountsAsAUrl) {
    // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/korvo-play-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string folder = std::string(tmpl) + "/http:/x";
    ASSERT_TRUE(CreateDirectoryTree(CString(folder.c_str())));
    CString path((std::string(tmpl) + "/http://x/a.mp3").c_str());
    ASSERT_TRUE(CopyFileTo(Media("a.mp3"), CString((folder + "/a.mp3").c_str()), true));
    EXPECT_TRUE(m_player.PlayFileLav(path, &m_frame));
    EXPECT_TRUE(m_player.m_bUrl);
    // Playback is closed before the folder is removed, so that the graph no longer uses the file.
    m_player.CleanPlayback();
    std::filesystem::remove_all(tmpl);
}

}  // namespace
