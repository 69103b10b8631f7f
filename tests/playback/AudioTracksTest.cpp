// The sound streams of a file with several: named by language and codec, the first heard at
// the start, another heard from the moment it is chosen while playing.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PlaybackTestSupport.h"
#include "platform/core/Settings.h"

namespace {

class AudioTracksTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        UseFakeSinks(true);  // in real time: the choice falls in the middle
    }
};

TEST_F(AudioTracksTest, TheTrackChosenIsHeardFromThenOn) {
    // Matroska and MP4 of ten seconds: English at 440 Hz, German at 880 Hz, both AAC
    for (const char* file : {"dubbed.mkv", "dubbed.mp4"}) {
        SCOPED_TRACE(file);
        const std::string out = ::testing::TempDir() + "korvo-audio-tracks.raw";
        std::remove(out.c_str());
        CKorvoSettings::Instance().Set(
            "audio_sink",
            CString::FromUtf8(
                "audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink sync=true buffer-mode=unbuffered location=" +
                out));
        m_frame.m_nStops = 0;
        ASSERT_TRUE(m_player.PlayFileLav(CString(MediaPath(file).c_str()), &m_frame));
        ASSERT_EQ(m_player.GetAudioTrackCount(), 2);
        // the streams reach the splitter's outputs as the graph starts, with their tags
        RunUntil([&] { return m_player.GetAudioTrackText(1) != u"Track 2"; }, 2000);
        EXPECT_EQ(m_player.GetAudioTrackText(0), u"Track 1: English, MPEG-4 AAC");
        EXPECT_EQ(m_player.GetAudioTrackText(1), u"Track 2: German, MPEG-4 AAC");
        EXPECT_EQ(m_player.GetAudioTrack(), 0);
        EXPECT_FALSE(m_player.SetAudioTrack(2));
        RunUntil([] { return false; }, 2000);
        EXPECT_NEAR(ToneOf(out), 440, 440 * 0.05);
        ASSERT_TRUE(m_player.SetAudioTrack(1));
        EXPECT_EQ(m_player.GetAudioTrack(), 1);
        ASSERT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 20000));
        EXPECT_NEAR(ToneOf(out, 2.0), 880, 880 * 0.05);
        std::remove(out.c_str());
    }
    // a file with one sound stream offers no choice
    ASSERT_TRUE(m_player.PlayFileLav(CString(MediaPath("av.mp4").c_str()), &m_frame));
    EXPECT_EQ(m_player.GetAudioTrackCount(), 0);
    EXPECT_EQ(m_player.GetAudioTrack(), -1);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

}  // namespace
