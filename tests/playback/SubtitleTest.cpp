// Subtitles drawn over the picture: read off the frames the video renderer writes (grey
// levels of a black picture, so any bright pixel is subtitle text), tracks switched while
// playing, seeking, and a subtitle file beside the media.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "PlaybackTestSupport.h"
#include "platform/core/Settings.h"
#include "playback/SubtitleTracks.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 180;

CString Media(const char* name) { return CString(MediaPath(name).c_str()); }

class SubtitleTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        m_dir = fs::temp_directory_path() / ("korvo-subtitle-frames-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Each picture the renderer receives, as grey levels, in real time.
        CKorvoSettings::Instance().Set(
            "video_sink", CString(("video/x-raw,format=GRAY8 ! multifilesink sync=true max-files=4 location=" +
                                   (m_dir / "f%06d.gray").string())
                                      .c_str()));
    }
    void TearDown() override {
        PlaybackTest::TearDown();
        fs::remove_all(m_dir);
    }

    /// The newest whole picture written, and its number; -1 while there is none.
    int LatestFrame(std::vector<unsigned char>& pixels) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
        std::sort(files.rbegin(), files.rend());
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            pixels.assign(std::istreambuf_iterator<char>(in), {});
            if (pixels.size() == static_cast<std::size_t>(kWidth * kHeight))
                return std::stoi(f.filename().string().substr(1, 6));
        }
        return -1;
    }

    /// Columns from the first to the last holding a bright pixel; 0 when the picture is dark.
    int TextWidth(int minFrame = 0) {
        std::vector<unsigned char> px;
        if (LatestFrame(px) < minFrame) return -1;
        int left = kWidth, right = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (px[static_cast<std::size_t>(y * kWidth + x)] > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? 0 : right - left + 1;
    }

    /// Waits for a picture made after now, then until pred holds for its text width. The
    /// renderer's queue holds up to a second of pictures made before (ten at ten a second).
    bool WaitForText(const std::function<bool(int)>& pred, int ms = 5000) {
        std::vector<unsigned char> px;
        const int after = LatestFrame(px) + 12;
        return RunUntil(
            [&] {
                const int w = TextWidth(after);
                return w >= 0 && pred(w);
            },
            ms);
    }
    /// Dark for every picture during a while (after the next one).
    bool StaysDark(int ms) {
        if (!WaitForText([](int w) { return w == 0; })) return false;
        bool lit = false;
        RunUntil(
            [&] {
                lit = lit || TextWidth() > 0;
                return lit;
            },
            ms);
        return !lit;
    }

    fs::path m_dir;
};

TEST(SubtitleTracks, MenuTextsAndTheFileBeside) {
    EXPECT_EQ(SubtitleTrackText(0, CString(), FALSE), CString(u"Track 1"));
    EXPECT_EQ(SubtitleTrackText(1, u"Dialogue (English)", FALSE), CString(u"Track 2: Dialogue (English)"));
    EXPECT_EQ(SubtitleTrackText(2, u"movie.srt", TRUE), CString(u"External: movie.srt"));
    const struct {
        const char* media;
        const char* beside;                           // expected, empty: none
    } cases[] = {{"subtitled.mkv", "subtitled.srt"},  // exact spelling
                 {"beside.mkv", "beside.SRT"},        // the extension in another case
                 {"av.mp4", ""},
                 {"missing.mkv", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        const CString found = FindSubtitleFileBeside(Media(c.media));
        EXPECT_EQ(found, *c.beside ? Media(c.beside) : CString());
    }
    EXPECT_EQ(FindSubtitleFileBeside(u"http://127.0.0.1/subtitled.mkv"), CString());
}

TEST_F(SubtitleTest, TracksOfTheFileShowSwitchAndKeepTimeAcrossSeeks) {
    ASSERT_TRUE(m_player.PlayFileLav(Media("subtitled.mkv"), &m_frame))
        << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
    ASSERT_EQ(m_player.GetSubtitleCount(), 3);
    EXPECT_EQ(m_player.GetSubtitleText(0).ToUtf8(), std::string("Track 1: Dialogue (English)"));
    EXPECT_EQ(m_player.GetSubtitleText(1).ToUtf8(), std::string("Track 2: French"));
    EXPECT_EQ(m_player.GetSubtitleText(2).ToUtf8(), std::string("External: subtitled.srt"));
    EXPECT_EQ(m_player.GetSubtitleTrack(), 0);

    // The first track by default: "ONE", narrow.
    int narrow = 0;
    ASSERT_TRUE(WaitForText([&](int w) { return (narrow = w) > 0; })) << TextWidth();
    auto isNarrow = [&](int w) { return w > 0 && w < narrow + 4; };
    // While playing: the wide line of the second track, then nothing, then the first again.
    ASSERT_TRUE(m_player.SetSubtitleTrack(1));
    EXPECT_EQ(m_player.GetSubtitleTrack(), 1);
    EXPECT_TRUE(WaitForText([&](int w) { return w > 3 * narrow; })) << narrow << " " << TextWidth();
    ASSERT_TRUE(m_player.SetSubtitleTrack(-1));
    EXPECT_EQ(m_player.GetSubtitleTrack(), -1);
    EXPECT_TRUE(StaysDark(500)) << TextWidth();
    EXPECT_FALSE(m_player.SetSubtitleTrack(3));
    EXPECT_EQ(m_player.GetSubtitleTrack(), -1);
    ASSERT_TRUE(m_player.SetSubtitleTrack(0));
    EXPECT_TRUE(WaitForText(isNarrow)) << narrow << " " << TextWidth();

    // The first track has nothing from 4 s to 6 s: a seek there is dark, one out of it is not.
    ASSERT_TRUE(m_player.SeekToSeconds(4.3));
    EXPECT_TRUE(StaysDark(500)) << TextWidth();
    ASSERT_TRUE(m_player.SeekToSeconds(0.5));
    EXPECT_TRUE(WaitForText(isNarrow)) << narrow << " " << TextWidth();
    // From the first track to the file beside: its line at once, not the other one's.
    ASSERT_TRUE(m_player.SetSubtitleTrack(2));
    EXPECT_TRUE(WaitForText([&](int w) { return w > narrow + 4 && w < 3 * narrow; })) << narrow << " " << TextWidth();
    ASSERT_TRUE(m_player.SeekToSeconds(6.5));
    EXPECT_TRUE(WaitForText([&](int w) { return w > narrow + 4 && w < 3 * narrow; })) << narrow << " " << TextWidth();
    // And back: the first track's line at once.
    ASSERT_TRUE(m_player.SetSubtitleTrack(0));
    EXPECT_TRUE(WaitForText(isNarrow)) << narrow << " " << TextWidth();
    // Paused, a track can be switched too.
    ASSERT_TRUE(m_player.TogglePause());
    ASSERT_TRUE(m_player.SetSubtitleTrack(1));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(SubtitleTest, AFileBesideIsChosenWhenTheMediaHasNone) {
    ASSERT_TRUE(m_player.PlayFileLav(Media("beside.mkv"), &m_frame));
    ASSERT_EQ(m_player.GetSubtitleCount(), 1);
    EXPECT_EQ(m_player.GetSubtitleText(0).ToUtf8(), std::string("External: beside.SRT"));
    EXPECT_EQ(m_player.GetSubtitleTrack(), 0);
    EXPECT_TRUE(WaitForText([](int w) { return w > 0; })) << TextWidth();
    ASSERT_TRUE(m_player.SetSubtitleTrack(-1));
    EXPECT_TRUE(StaysDark(500)) << TextWidth();
    ASSERT_TRUE(m_player.SetSubtitleTrack(0));
    EXPECT_TRUE(WaitForText([](int w) { return w > 0; })) << TextWidth();
}

TEST_F(SubtitleTest, OtherFilesPlayWithWhatTheyHave) {
    // A 3GPP text track; a broken file beside the media is not offered and stops nothing;
    // and a picture without any subtitles has none to offer.
    const struct {
        const char* file;
        int tracks;
        const char* first;
    } cases[] = {{"timedtext.mp4", 1, "Track 1: English"}, {"broken.mkv", 0, ""}, {"av.mp4", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(m_player.PlayFileLav(Media(c.file), &m_frame))
            << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
        ASSERT_EQ(m_player.GetSubtitleCount(), c.tracks);
        EXPECT_EQ(m_player.GetSubtitleText(0).ToUtf8(), std::string(c.first));
        EXPECT_EQ(m_player.GetSubtitleTrack(), c.tracks ? 0 : -1);
        if (c.tracks) {
            EXPECT_TRUE(WaitForText([](int w) { return w > 0; })) << TextWidth();
        }
        EXPECT_EQ(m_player.SetSubtitleTrack(-1), c.tracks ? TRUE : FALSE);
        // Played to its end (from near it) without a failure.
        double dPos = 0, dDuration = 0;
        ASSERT_TRUE(m_player.GetPositionSeconds(dPos, dDuration));
        if (dDuration - dPos > 2) { ASSERT_TRUE(m_player.SeekToSeconds(dDuration - 1.5)); }
        ASSERT_TRUE(RunUntil([&] { return m_player.m_nState == PS_CLOSED; }, 10000));
        EXPECT_EQ(m_frame.m_bLastAtEnd, TRUE);
        EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    }
}

}  // namespace
