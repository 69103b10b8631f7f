// Discs made at test time: the BIN/CUE audio CD plays track by track as its tones, the DVD
// folder plays through the navigator with its titles, chapters, menu and seeking.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <vector>

#include "PlaybackTestSupport.h"
#include "platform/core/Drives.h"
#include "platform/core/Settings.h"
#include "tests/support/CdImages.h"

namespace {

// The expected list when exactly one box was shown. Comparing whole lists also catches a second
// box.
std::vector<std::string> One(const CString& text) { return {text.ToUtf8()}; }
std::string DiscPath(const std::string& name) { return std::string(KORVO_TEST_DISCS) + "/" + name; }
// Builds the path of a track as if the cue sheet were a folder: track 2 is
// ".../cd.cue/Track02.cda". No such file exists on disk; the player has to take the path apart.
CString Track(int n) {
    CString path;
    path.Format(u"%s/Track%02d.cda", CString::FromUtf8(DiscPath("cd.cue")), n);
    return path;
}
CString DvdFolder() { return CString::FromUtf8(DiscPath("DVD/VIDEO_TS/")); }

class DiscPlaybackTest : public PlaybackTest {
protected:
    // The frame's stop count adds up over a test, so n is the total expected so far. Waiting for
    // "at least" keeps a stop that arrived before the call from being missed.
    bool Stopped(int n) {
        return RunUntil([&] { return m_frame.m_nStops >= n; }, 15000);
    }
    /// Plays the track to its end (the n-th stop) into a file and checks its length and tone.
    void ExpectTrack(const CString& track, int n, LONGLONG duration, double tone) {
        // named by this process: other test programs play tracks into files at the same time
        const std::string out =
            ::testing::TempDir() + "korvo-track" + std::to_string(n) + "-" + std::to_string(::getpid()) + ".raw";
        std::remove(out.c_str());
        // The sink writes mono 16-bit samples at 8000 Hz to a file for ToneOf to measure. filesink
        // does not wait for the clock unless told to, so a track need not take its full playing
        // time.
        CKorvoSettings::Instance().Set(
            "audio_sink",
            CString::FromUtf8("audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=" + out));
        ASSERT_TRUE(m_player.PlayCdLav(track, &m_frame, 50)) << n;
        EXPECT_TRUE(m_player.m_bCdGraph);
        EXPECT_EQ(m_frame.m_videoWindowCalls.back(), std::make_pair(FALSE, TRUE)) << "audio only: the list stays";
        // Durations are in units of 100 ns, so the tolerance of 200000 is 20 ms.
        EXPECT_NEAR(m_player.m_rtDuration, duration, 200000) << n;
        ASSERT_TRUE(Stopped(n)) << n;
        EXPECT_TRUE(m_frame.m_bLastAtEnd);
        // Three percent of 440 Hz is about 13 Hz, far less than the distance to any other tone
        // used here, so a wrong track cannot pass.
        EXPECT_NEAR(ToneOf(out), tone, tone * 0.03) << "track " << n;
        std::remove(out.c_str());
    }
};

TEST_F(DiscPlaybackTest, EachCdTrackPlaysItsOwnTone) {
    const double tones[] = {440, 880, 1320};
    // n is both the track number and the number of stops to wait for, so the tracks must be played
    // in order from 1.
    for (int n = 1; n <= 3; ++n) ExpectTrack(Track(n), n, 20000000, tones[n - 1]);  // two seconds a track
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DiscPlaybackTest, CdVolumeAndFailures) {
    // Synchronised sinks keep the two-second track running long enough for the seek to be seen.
    UseFakeSinks(true);
    ASSERT_TRUE(m_player.PlayCdLav(Track(2), &m_frame, 30));
    EXPECT_EQ(m_player.m_nVolume, 30);
    LONG level = 0;
    ASSERT_EQ(m_player.m_pBasicAudio->get_Volume(&level), S_OK);
    // The player keeps the percentage, while the graph takes a converted level; both must follow
    // the volume given at the start.
    EXPECT_EQ(level, CLavPlayer::VolumeFromPercent(30));
    int permille = 0, seconds = 0;
    // 500 per mille of two seconds is second 1.
    EXPECT_TRUE(m_player.SeekStep(500, seconds)) << "a track seeks like a file";
    EXPECT_EQ(seconds, 1);
    EXPECT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds) && permille >= 500; }, 5000));
    m_player.CleanPlayback();

    // A track number the sheet does not have, a name that is no track, and a sheet that does not
    // exist must all fail alike: one box naming the full path, the player closed and no graph
    // left.
    const CString missing = Track(9);
    const CString notATrack = CString::FromUtf8(DiscPath("cd.cue") + "/notes.txt");
    struct Case {
        CString path;
        CString text;
    } cases[] = {
        {missing, u"File Source Error - could not open " + missing + u"."},
        {notATrack, u"File Source Error - could not open " + notATrack + u"."},
        {CString::FromUtf8(DiscPath("nowhere.cue") + "/Track01.cda"),
         u"File Source Error - could not open " + CString::FromUtf8(DiscPath("nowhere.cue")) + u"/Track01.cda."},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        EXPECT_FALSE(m_player.PlayCdLav(c.path, &m_frame, 50));
        EXPECT_EQ(m_boxes.Texts(), One(c.text));
        EXPECT_EQ(m_player.m_nState, PS_CLOSED);
        EXPECT_EQ(m_player.m_pGraph, nullptr);
    }

    m_boxes.Clear();
    // The frame now turns down the video window, which makes an otherwise good track fail at that
    // step.
    m_frame.m_bRefuse = TRUE;
    EXPECT_FALSE(m_player.PlayCdLav(Track(1), &m_frame, 50));
    EXPECT_EQ(m_boxes.Texts(), One(u"ERROR - SetVideoWindow function failed."));
    m_frame.m_bRefuse = FALSE;

    m_boxes.Clear();
    // The path is put back right after the one attempt, before the check, so the player is usable
    // again whatever the result.
    const CString saved = m_player.m_strAsyncCdPath;
    m_player.m_strAsyncCdPath = u"/nonexistent/AsyncCd.ax";
    EXPECT_FALSE(m_player.PlayCdLav(Track(1), &m_frame, 50));
    m_player.m_strAsyncCdPath = saved;
    EXPECT_EQ(m_boxes.Texts(), One(u"ERROR - CreateObjectFromPath failed - clsidAsyncCd"));
}

/// Images as rippers leave them: one WAVE file a track (the second with its pregap at the
/// start), and a BIN shared by two tracks, each track a tone of its own.
class CueImagePlaybackTest : public DiscPlaybackTest {
protected:
    void SetUp() override {
        DiscPlaybackTest::SetUp();
        dir = ::testing::TempDir() + "korvo-cue-images-" + std::to_string(::getpid());
        // Clears what an earlier process with the same number may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        using namespace korvo_test;
        // Lengths are counted in CD frames of 1/75 second, so 150 frames are two seconds.
        WriteFile(dir + "/01 First.wav", WaveFile(ToneSamples(440, 150)));
        // One second of 2000 Hz fills the pregap before the track's own 880 Hz. A player starting
        // at INDEX 00 instead of INDEX 01 would give three seconds instead of two, and the wrong
        // tone at the start.
        WriteFile(dir + "/02 Second.wav", WaveFile(ToneSamples(2000, 75) + ToneSamples(880, 150)));
        // Track 4 begins at INDEX 01 00:02:00, which is frame 150, just where the tone changes to
        // 660 Hz; its 225 frames last three seconds. Its INDEX 00 at 00:01:74 is frame 149. That
        // single frame is 13 ms, so track 3 stays within the 20 ms tolerance of ExpectTrack
        // whether or not it is counted.
        WriteFile(dir + "/rest.bin", ToneSamples(1320, 150) + ToneSamples(660, 225));
        WriteFile(
            dir + "/Tones.cue",
            "REM GENRE Test\r\nREM COMMENT \"ExactAudioCopy v1.6\"\r\nPERFORMER \"Tones\"\r\nTITLE \"Four\"\r\n"
            "FILE \"01 First.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"A\"\r\n    INDEX 01 00:00:00\r\n"
            "FILE \"02 Second.wav\" WAVE\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:01:00\r\n"
            "FILE \"rest.bin\" BINARY\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n"
            "  TRACK 04 AUDIO\r\n    INDEX 00 00:01:74\r\n    INDEX 01 00:02:00\r\n");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        DiscPlaybackTest::TearDown();
    }
    // Hides the free function of the same name, so the tests of this class address the tracks of
    // Tones.cue with the same call.
    CString Track(int n) const {
        CString path;
        path.Format(u"%s/Tones.cue/Track%02d.cda", CString::FromUtf8(dir), n);
        return path;
    }
    std::string dir;
};

TEST_F(CueImagePlaybackTest, EachTrackPlaysItsOwnFileAndTone) {
    const struct {
        double tone;
        LONGLONG duration;  // 100 ns
    } tracks[] = {{440, 20000000}, {880, 20000000}, {1320, 20000000}, {660, 30000000}};
    for (int n = 1; n <= 4; ++n) ExpectTrack(Track(n), n, tracks[n - 1].duration, tracks[n - 1].tone);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(CueImagePlaybackTest, ATrackSeeksInsideItsStretchAndABrokenSheetIsRefused) {
    UseFakeSinks(true);
    // Track 4 lies at the end of a shared file and lasts three seconds. Half of that is 1.5
    // seconds, told as the whole second 1, and must be counted from the track's start, not the
    // file's.
    ASSERT_TRUE(m_player.PlayCdLav(Track(4), &m_frame, 50));
    int permille = 0, seconds = 0;
    EXPECT_TRUE(m_player.SeekStep(500, seconds));
    EXPECT_EQ(seconds, 1);
    EXPECT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds) && permille >= 500; }, 5000));
    EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 5000)) << "the end of the stretch ends the track";
    EXPECT_TRUE(m_frame.m_bLastAtEnd);
    m_player.CleanPlayback();

    // The data file gone: the track cannot be opened, and the sheet says why.
    std::filesystem::remove(dir + "/rest.bin");
    m_boxes.Clear();
    EXPECT_FALSE(m_player.PlayCdLav(Track(3), &m_frame, 50));
    EXPECT_EQ(m_boxes.Texts(), One(u"File Source Error - could not open " + Track(3) + u"."));
    // The box carries only the general message; the reason is asked for separately and names the
    // missing file.
    EXPECT_EQ(m_player.GetFailureText(),
              u"File Source Error - could not open " + Track(3) + u": the file \"rest.bin\" it names is missing");
    EXPECT_EQ(m_player.m_pGraph, nullptr);
    CString why;
    // The sheet can also be checked without playing anything. The reason is the same, here worded
    // as a full sentence about the sheet instead of one track.
    EXPECT_FALSE(CheckCueSheet(CString::FromUtf8(dir + "/Tones.cue"), why));
    EXPECT_EQ(
        why, u"Cannot play " + CString::FromUtf8(dir + "/Tones.cue") + u": the file \"rest.bin\" it names is missing.");
}

class DvdPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        UseFakeSinks(true);
    }
    // Starts the disc and waits until it is in a title (domain 4) whose length is known.
    // PlayDvdLav returns earlier than that, while the disc may still be in its first play domain
    // (1).
    bool Play() {
        if (!m_player.PlayDvdLav(DvdFolder(), &m_frame)) return false;
        return RunUntil([&] { return m_player.m_nDvdDomain == 4 && m_player.m_nDvdTitleLength > 0; }, 10000);
    }
};

TEST_F(DvdPlaybackTest, TitlesChaptersAndTheirInformation) {
    ASSERT_TRUE(Play());
    EXPECT_TRUE(m_player.m_bDvdGraph);
    EXPECT_EQ(m_frame.m_videoWindowCalls.back(), std::make_pair(TRUE, TRUE));
    EXPECT_EQ(m_player.m_nDvdTitle, 1u);
    EXPECT_EQ(m_player.m_nDvdChapter, 1u);
    EXPECT_EQ(m_player.GetDvdDomainName(), u"Title");
    EXPECT_EQ(m_player.m_nDvdTitleCount, 2u);
    EXPECT_EQ(m_player.m_nDvdChapterCount, 3u);
    EXPECT_EQ(m_player.FormatDvdTitleLength(), u"Hr: 0 Min: 0 Sec: 6");
    // Asks about a title that is not playing; a title number beyond the disc's two answers 0.
    EXPECT_EQ(m_player.DvdGetChapterCount(2), 1u);
    EXPECT_EQ(m_player.DvdGetChapterCount(3), 0u) << "no such title";
    LONG w = 0, h = 0;
    ASSERT_EQ(m_player.m_pBasicVideo->GetVideoSize(&w, &h), S_OK);
    EXPECT_EQ(h, 480);

    // Chapters arrive as the title plays; a jump sets title and chapter at once.
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdChapter == 2; }, 6000));
    EXPECT_TRUE(m_player.DvdPlayChapterInTitle(2, 1));
    // Checked without waiting, because the jump itself sets the title. The chapter count and the
    // length of the new title arrive later and are waited for below.
    EXPECT_EQ(m_player.m_nDvdTitle, 2u);
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdChapterCount == 1 && m_player.m_nDvdTitleLength == 4; }, 5000));
    // Refused jumps must leave the current position alone, so title 2 is checked again after both.
    EXPECT_FALSE(m_player.DvdPlayChapterInTitle(1, 4)) << "title 1 has three chapters";
    EXPECT_FALSE(m_player.DvdPlayChapterInTitle(3, 1));
    EXPECT_EQ(m_player.m_nDvdTitle, 2u);

    // The end of the disc ends playback.
    EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 10000));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DvdPlaybackTest, SeekingInsideATitle) {
    ASSERT_TRUE(Play());
    int permille = 0, seconds = 0;
    // Dragging pauses and seeks nothing; the release jumps.
    ASSERT_TRUE(m_player.SeekTo(TRUE, 700, seconds));
    // 700 per mille of the six-second title is 4.2 seconds, told as 4.
    EXPECT_EQ(seconds, 4);
    EXPECT_EQ(m_player.m_nState, PS_PAUSED);
    const ULONG before = m_player.m_nDvdTime;
    RunUntil([] { return false; }, 600);
    // One second of slack allows for a time report that was already under way when the pause
    // began.
    EXPECT_LE(m_player.m_nDvdTime, before + 1) << "no jump while the thumb moves";
    ASSERT_TRUE(m_player.SeekTo(FALSE, 700, seconds));
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdTime >= 4; }, 5000));
    EXPECT_TRUE(m_player.GetProgress(permille, seconds));
    // Second 4 of 6 is about 667 per mille, so 600 leaves room for rounding and still shows that
    // the jump took place.
    EXPECT_GE(permille, 600);

    // Keyboard step to per-mille 997 of six seconds: 5 whole seconds.
    ASSERT_TRUE(m_player.DvdPlayChapterInTitle(1, 1));
    // Waits until the time has gone back to the start, otherwise the late position from the seek
    // above could satisfy the check below without any new jump.
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdTime <= 1; }, 5000));
    ASSERT_TRUE(m_player.SeekStep(997, seconds));
    EXPECT_EQ(seconds, 5);
    // Less than a second of the title remains after this jump, so playback may end before second 5
    // is seen. Either outcome shows that the seek arrived.
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdTime >= 5 || m_frame.m_nStops > 0; }, 5000));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DvdPlaybackTest, MenuButtonsFollowTheMouse) {
    if (!std::ifstream(DiscPath("DVD/.has-menu"))) GTEST_SKIP() << "spumux could not make a menu here";
    ASSERT_TRUE(Play());
    // In a title, moving selects nothing.
    m_player.DvdSelectAt(426, 180);
    // Zero buttons is how the player tells that no menu is showing.
    EXPECT_EQ(m_player.m_nDvdButtons, 0u);
    m_player.DvdShowMenu(DVD_MENU_Title);
    // The domain and the buttons are reported separately, so both are waited for before the mouse
    // is used.
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdDomain == 2 && m_player.m_nDvdButtons == 2; }, 5000));
    EXPECT_EQ(m_player.GetDvdDomainName(), u"Video Manager Menu");
    EXPECT_EQ(m_player.m_nDvdCurrentButton, 1u);
    // The pane is 640 x 360: the 4:3 picture sits at x 80..560; button 2 is right of centre.
    m_player.DvdSelectAt(426, 180);
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdCurrentButton == 2; }, 5000));
    // Button 2 starts title 2. Waiting for the title as well as the domain shows that the right
    // button was activated, since button 1 would not satisfy it.
    m_player.DvdActivateAt(426, 180);
    EXPECT_TRUE(RunUntil([&] { return m_player.m_nDvdDomain == 4 && m_player.m_nDvdTitle == 2; }, 5000));
}

TEST_F(DvdPlaybackTest, SoundAndSubPictureStreamsAreChosenByTheirLanguage) {
    if (!std::ifstream(DiscPath("STREAMS/VIDEO_TS/VIDEO_TS.IFO")))
        GTEST_SKIP() << "spumux could not make the disc here";
    const std::string out = ::testing::TempDir() + "korvo-dvd-streams-" + std::to_string(::getpid()) + ".raw";
    std::remove(out.c_str());
    CKorvoSettings::Instance().Set(
        "audio_sink", CString::FromUtf8("audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=" + out));
    ASSERT_TRUE(m_player.PlayDvdLav(CString::FromUtf8(DiscPath("STREAMS/VIDEO_TS/")), &m_frame));
    // The streams and the title domain have to be there before the language texts can be compared.
    ASSERT_TRUE(RunUntil([&] { return m_player.GetAudioTrackCount() == 2 && m_player.GetDvdDomain() == 4; }, 10000));
    // The languages the information files name (lsdvd: en, de; fr).
    EXPECT_EQ(m_player.GetAudioTrackText(0), u"Track 1: English");
    EXPECT_EQ(m_player.GetAudioTrackText(1), u"Track 2: German");
    EXPECT_EQ(m_player.GetAudioTrack(), 0);
    ASSERT_EQ(m_player.GetSubtitleCount(), 1);
    EXPECT_EQ(m_player.GetSubtitleText(0), u"Track 1: French");
    EXPECT_TRUE(m_player.SetSubtitleTrack(0));
    EXPECT_EQ(m_player.GetSubtitleTrack(), 0);
    // Track -1 switches the sub-pictures off and is a valid choice, unlike the index 1 below,
    // which is past the only stream.
    EXPECT_TRUE(m_player.SetSubtitleTrack(-1));
    EXPECT_EQ(m_player.GetSubtitleTrack(), -1);
    EXPECT_FALSE(m_player.SetSubtitleTrack(1)) << "no second sub-picture";
    EXPECT_FALSE(m_player.SetAudioTrack(2));
    // The German track is heard from the choice on (880 Hz instead of 440), to the end.
    RunUntil([] { return false; }, 1000);
    // Chosen after a second of play, so the file begins with the English tone and the change
    // happens in the middle of the title.
    ASSERT_TRUE(m_player.SetAudioTrack(1));
    EXPECT_EQ(m_player.GetAudioTrack(), 1);
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 20000));
    EXPECT_NEAR(ToneOf(out, 2.0), 880, 880 * 0.05);
    std::remove(out.c_str());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

/// A VIDEO_TS folder of damaged information files: the file's bytes up to its second
/// "DVDVIDEO-VTS" magic are VIDEO_TS.IFO, the rest VTS_01_0.IFO (as the fuzz target splits them).
CString DamagedDvd(const std::string& name) {
    std::ifstream in(std::string(KORVO_TEST_DAMAGED_DVD) + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The search begins at byte 1, so a magic at the very start does not count as the split and
    // leave VIDEO_TS.IFO empty.
    std::size_t split = bytes.find("DVDVIDEO-VTS", 1);
    // Without such a magic, everything goes into VIDEO_TS.IFO and the title set's file is written
    // empty.
    if (split == std::string::npos) split = bytes.size();
    const std::string folder = ::testing::TempDir() + "korvo-damaged-" + name + "/VIDEO_TS";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VIDEO_TS.IFO", std::ios::binary) << bytes.substr(0, split);
    std::ofstream(folder + "/VTS_01_0.IFO", std::ios::binary) << bytes.substr(split);
    return CString::FromUtf8(folder + "/");
}

/// Where lsdvd says title 1's chapters start, in seconds; empty without lsdvd.
std::vector<double> LsdvdChapterStarts(const std::string& disc) {
    std::vector<double> starts;
    // If lsdvd is not installed, the shell's complaint is discarded, no line matches and the list
    // stays empty, which the caller takes as a reason to skip.
    const std::string cmd = "lsdvd -c -t 1 '" + disc + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return starts;
    char line[512];
    double at = 0;
    while (fgets(line, sizeof line, p)) {
        int n = 0, h = 0, m = 0;
        double sec = 0;
        // Only lines that yield all four numbers are chapters; headings and other output fall
        // through.
        if (std::sscanf(line, " Chapter: %d, Length: %d:%d:%lf", &n, &h, &m, &sec) == 4) {
            // The start is stored before the length is added, so lengths of 2, 2 and 2 seconds
            // give the starts 0, 2 and 4.
            starts.push_back(at);
            at += h * 3600 + m * 60 + sec;
        }
    }
    pclose(p);
    return starts;
}

double SecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Compares the moments at which the frame was told of each chapter with the chapter starts that
// lsdvd reads from the disc. This needs the synchronised sinks of the fixture, as the title must
// run in real time.
TEST_F(DvdPlaybackTest, ChaptersAreToldWhenTheirPicturesAreDue) {
    const std::vector<double> starts = LsdvdChapterStarts(DiscPath("DVD"));
    if (starts.size() != 3) GTEST_SKIP() << "lsdvd is not installed";
    ASSERT_TRUE(m_player.PlayDvdLav(DvdFolder(), &m_frame));
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 20000));
    const auto& places = m_frame.m_dvdPlaces;
    std::vector<std::pair<ULONG, ULONG>> seen;  // domain, chapter
    for (const auto& p : places) seen.push_back({p.domain, p.chapter});
    ASSERT_EQ(seen, (std::vector<std::pair<ULONG, ULONG>>{{1, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 3}}))
        << "first play, three chapters, the end";
    // The source reads more than a second ahead; the chapters are told with their pictures.
    for (int c = 1; c < 3; ++c)
        EXPECT_NEAR(SecondsBetween(places[1].at, places[1 + c].at), starts[c], 0.2) << "chapter " << c + 1;
}

TEST_F(DvdPlaybackTest, UnsynchronisedSinksLoseNoPlace) {
    // Nothing waits for the clock now, so the places follow each other much faster. Each must
    // still be told once and in order.
    UseFakeSinks(false);
    ASSERT_TRUE(m_player.PlayDvdLav(DvdFolder(), &m_frame));
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 20000));
    std::vector<std::tuple<ULONG, ULONG, ULONG>> seen;
    for (const auto& p : m_frame.m_dvdPlaces) seen.push_back({p.domain, p.title, p.chapter});
    // Title 1's post command ends the disc.
    EXPECT_EQ(seen,
              (std::vector<std::tuple<ULONG, ULONG, ULONG>>{{1, 0, 0}, {4, 1, 1}, {4, 1, 2}, {4, 1, 3}, {5, 1, 3}}));
}

TEST_F(DvdPlaybackTest, TheDomainIsTheDiscMachines) {
    if (!std::ifstream(DiscPath("MENU/VIDEO_TS/VIDEO_TS.IFO"))) GTEST_SKIP() << "spumux could not make a menu here";
    // First play jumps to the manager's menu; its button 2 opens the title set's menu, whose
    // button 1 plays title 1. (The pane is 640 x 360: the 4:3 picture sits at x 80..560.)
    ASSERT_TRUE(m_player.PlayDvdLav(CString::FromUtf8(DiscPath("MENU/VIDEO_TS/")), &m_frame));
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdDomain == 2 && m_player.m_nDvdButtons == 2; }, 10000));
    EXPECT_EQ(m_player.GetDvdDomainName(), u"Video Manager Menu");
    // The first menu takes the pointer and the menu keys.
    EXPECT_EQ(m_player.m_nDvdCurrentButton, 1u);
    // The picture is 480 wide and starts at 80, so x = 426 is about 72 percent across, on the
    // right-hand button.
    m_player.DvdSelectAt(426, 180);
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdCurrentButton == 2; }, 10000));
    m_player.DvdSelectRelative(DVD_Relative_Left);
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdCurrentButton == 1; }, 10000));
    m_player.DvdSelectRelative(DVD_Relative_Right);
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdCurrentButton == 2; }, 10000));
    // Activates button 2, which the keys have just selected, without any pointer position. Moving
    // left and right first makes sure that the selection came from the keys.
    m_player.DvdActivateButton();
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdDomain == 3 && m_player.m_nDvdButtons == 2; }, 10000));
    EXPECT_EQ(m_player.GetDvdDomainName(), u"Video Title Set Menu");
    EXPECT_FALSE(m_player.DvdStepChapter(1)) << "a menu has no chapters";
    // x = 213 is about 28 percent across the picture, on the left-hand button.
    m_player.DvdActivateAt(213, 180);
    ASSERT_TRUE(RunUntil([&] { return m_player.m_nDvdDomain == 4 && m_player.m_nDvdChapter == 1; }, 10000));
    // Next and previous chapter.
    EXPECT_FALSE(m_player.DvdStepChapter(-1));
    ASSERT_TRUE(m_player.DvdStepChapter(1));
    // The last recorded place is awaited before stepping back, so that the second step starts from
    // chapter 2.
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_dvdPlaces.back().chapter == 2; }, 10000));
    ASSERT_TRUE(m_player.DvdStepChapter(-1));
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_dvdPlaces.back().chapter == 1; }, 10000));
    m_player.DvdSelectRelative(DVD_Relative_Right);  // no menu: nothing to select
    EXPECT_EQ(m_player.m_nDvdButtons, 0u);
    std::vector<ULONG> domains;
    for (const auto& p : m_frame.m_dvdPlaces) domains.push_back(p.domain);
    // The three entries of domain 4 are chapters 1, 2 and 1 again. The refused steps and the key
    // press outside a menu added no place.
    EXPECT_EQ(domains, (std::vector<ULONG>{1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(m_player.m_nDvdTitle, 1u);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DvdPlaybackTest, FailuresShowTheirStep) {
    const std::string empty = ::testing::TempDir() + "korvo-no-dvd";
    std::filesystem::create_directories(empty);
    struct Case {
        CString folder;
        // Run just before the attempt, to break one thing in the frame or the player; rows whose
        // folder is already bad do nothing here.
        std::function<void()> arrange;
        CString text;
    } cases[] = {
        {CString::FromUtf8(empty), [] {}, u"ERROR - SetDVDDirectory failed - IID_IDvdControl2"},
        {u"/nonexistent/VIDEO_TS/", [] {}, u"ERROR - SetDVDDirectory failed - IID_IDvdControl2"},
        // Files that crash the DVD libraries: the helper reading them dies, this process goes on.
        {DamagedDvd("double-free-first-play.ifos"), [] {}, u"ERROR - SetDVDDirectory failed - IID_IDvdControl2"},
        {DamagedDvd("double-free-title-table.ifos"), [] {}, u"ERROR - SetDVDDirectory failed - IID_IDvdControl2"},
        {CString::FromUtf8(DiscPath("SILENT/VIDEO_TS/")), [] {},
         u"ERROR - Could not get both Audio and Video DVD streams."},
        {DvdFolder(), [&] { m_frame.m_bRefuse = TRUE; }, u"ERROR - SetVideoWindow function failed."},
        {DvdFolder(), [&] { m_player.m_strVideoPath = u"/nonexistent/LAVVideo_1.ax"; },
         u"ERROR - CreateObjectFromPath failed - clsidLavVid"},
        {DvdFolder(), [&] { m_player.m_strAudioPath = u"/nonexistent/LAVAudio_1.ax"; },
         u"ERROR - CreateObjectFromPath failed - clsidLavAud"},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        c.arrange();
        EXPECT_FALSE(m_player.PlayDvdLav(c.folder, &m_frame));
        // One box per failure, naming the step that failed, and afterwards neither a graph nor the
        // DVD flag may remain.
        EXPECT_EQ(m_boxes.Texts(), One(c.text));
        EXPECT_EQ(m_player.m_pGraph, nullptr);
        EXPECT_FALSE(m_player.m_bDvdGraph);
        // Undoes whatever the row arranged. The frame and the player are shared by all rows, so a
        // leftover refusal or wrong filter path would make a later row fail at the wrong step.
        m_frame.m_bRefuse = FALSE;
        m_player.SetLavPaths();
    }
    std::filesystem::remove_all(empty);
    for (const char* name : {"double-free-first-play.ifos", "double-free-title-table.ifos"})
        std::filesystem::remove_all(::testing::TempDir() + "korvo-damaged-" + name);
}

// 7384 is 2 x 3600 + 3 x 60 + 4, hence 2:03:04; the other rows sit on both sides of a full minute
// and a full hour. The frame part is always expected to be zero.
TEST(DvdTimeCode, SecondsSplitIntoHoursMinutesSeconds) {
    struct {
        ULONG seconds;
        int h, m, s;
    } rows[] = {{0, 0, 0, 0}, {59, 0, 0, 59}, {60, 0, 1, 0}, {3599, 0, 59, 59}, {3600, 1, 0, 0}, {7384, 2, 3, 4}};
    for (const auto& r : rows) {
        const DVD_HMSF_TIMECODE t = CLavPlayer::HmsfFromSeconds(r.seconds);
        // The time code's fields are bytes, and the casts to int make a failure print them as
        // numbers instead of characters.
        EXPECT_EQ(std::make_tuple(int(t.bHours), int(t.bMinutes), int(t.bSeconds), int(t.bFrames)),
                  std::make_tuple(r.h, r.m, r.s, 0))
            << r.seconds;
    }
}

}  // namespace
