// What the graph does with its bus beyond the end and errors: buffering of network streams,
// a lost clock, and the diagnostics of an error. Messages are posted as the elements would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "PlaybackTestSupport.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/GstRef.h"

namespace {

class BusTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        UseFakeSinks(true);
    }
    bool Play(const std::string& url) { return m_player.PlayFileLav(CString(url.c_str()), &m_frame); }
    /// The splitter's bin posts the message, as an element inside it would.
    void Post(GstMessage* (*make)(GstObject*, gpointer), gpointer arg) {
        IKorvoGstFilter* pFilter = nullptr;
        ASSERT_TRUE(
            SUCCEEDED(m_player.m_pLavSrc->QueryInterface(IID_IKorvoGstFilter, reinterpret_cast<void**>(&pFilter))));
        GstElement* bin = pFilter->GetGstElement();
        gst_element_post_message(bin, make(GST_OBJECT(bin), arg));
        pFilter->Release();
    }
    void PostBuffering(int percent) {
        Post([](GstObject* src, gpointer p) { return gst_message_new_buffering(src, GPOINTER_TO_INT(p)); },
             GINT_TO_POINTER(percent));
    }
    OAFilterState State() {
        OAFilterState fs = State_Stopped;
        m_player.m_pControl->GetState(2000, &fs);
        return fs;
    }
    LONGLONG Position() {
        LONGLONG pos = 0;
        m_player.m_pSeeking->GetCurrentPosition(&pos);
        return pos;
    }
    bool Advances(int ms) {
        const LONGLONG start = Position();
        return RunUntil([&] { return Position() > start + 2000000; }, ms);
    }
};

TEST_F(BusTest, BufferingPausesTheStreamUntilFullAndIsReported) {
    ASSERT_TRUE(Play(MediaPath("av.mp4")));
    // while the buffer first fills the stream plays already, and that is no wait to tell of
    PostBuffering(30);
    PostBuffering(100);
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(State(), State_Running);
    EXPECT_TRUE(m_frame.m_buffering.empty());
    // once it was full, running short makes it wait
    PostBuffering(40);
    PostBuffering(40);  // the same percent again tells nothing new
    ASSERT_TRUE(RunUntil([&] { return !m_frame.m_buffering.empty(); }, 3000));
    EXPECT_EQ(State(), State_Paused);
    EXPECT_EQ(m_player.m_nState, PS_RUNNING) << "the player still wants it running";
    EXPECT_FALSE(Advances(500)) << "waits while it buffers";
    // the user's pause and play while it buffers do not start it early
    ASSERT_TRUE(m_player.TogglePause());
    ASSERT_TRUE(m_player.TogglePause());
    EXPECT_EQ(State(), State_Paused);
    PostBuffering(100);
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_buffering.size() >= 2; }, 3000));
    EXPECT_EQ(m_frame.m_buffering, (std::vector<int>{40, 100}));
    EXPECT_EQ(State(), State_Running);
    EXPECT_TRUE(Advances(3000));
    // paused by the user, a full buffer does not start it either
    PostBuffering(60);
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_buffering.size() >= 3; }, 3000));
    ASSERT_TRUE(m_player.TogglePause());
    PostBuffering(100);
    ASSERT_TRUE(RunUntil([&] { return m_frame.m_buffering.size() >= 4; }, 3000));
    EXPECT_EQ(State(), State_Paused);
}

TEST_F(BusTest, ALostClockKeepsItPlaying) {
    ASSERT_TRUE(Play(MediaPath("av.mp4")));
    ASSERT_TRUE(Advances(3000));
    auto clock = GstRef<GstClock>::Adopt(gst_system_clock_obtain());
    Post([](GstObject* src, gpointer c) { return gst_message_new_clock_lost(src, GST_CLOCK(c)); }, clock.get());
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(State(), State_Running);
    EXPECT_TRUE(Advances(3000));
}

TEST_F(BusTest, AnErrorDrawsThePipelineWhenAskedToAndLeavesTheGraph) {
    // GStreamer reads the folder once, when it starts (ctest runs each test in a process of its own).
    if (gst_is_initialized()) GTEST_SKIP() << "GStreamer started before the dot folder was set";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korvo-dot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("GST_DEBUG_DUMP_DOT_DIR", dir.c_str(), 1);
    ASSERT_TRUE(Play(MediaPath("av.mp4")));
    Post(
        [](GstObject* src, gpointer) {
            GError* err = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "broken frame");
            GstMessage* m = gst_message_new_error(src, err, "made by the test");
            g_error_free(err);
            return m;
        },
        nullptr);
    auto drawn = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().find("korvo-error") != std::string::npos &&
                entry.path().extension() == ".dot")
                return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(drawn, 3000));
    unsetenv("GST_DEBUG_DUMP_DOT_DIR");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    EXPECT_EQ(m_frame.m_nStops, 0);
}

}  // namespace
