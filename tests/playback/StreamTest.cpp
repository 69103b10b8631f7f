// Streams from a Range-capable HTTP server on 127.0.0.1: a file, an HLS playlist, a live stream.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "PlaybackTestSupport.h"
#include "platform/core/Settings.h"

namespace {

class StreamTest : public PlaybackTest {
protected:
    CMediaServer m_server;
};

TEST_F(StreamTest, HttpFileAndHlsPlayAndSeek) {
    ASSERT_TRUE(m_server.Running());
    UseFakeSinks(true);
    struct Case {
        std::string url;
        double seconds;
    };
    const Case cases[] = {{m_server.Url("av.mp4"), 4.0}, {m_server.Url("hls/list.m3u8"), 2.97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        m_frame.m_nStops = 0;
        ASSERT_TRUE(m_player.PlayFileLav(CString(c.url.c_str()), &m_frame))
            << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
        EXPECT_TRUE(m_player.m_bUrl);
        EXPECT_NE(m_player.m_pLavVideo, nullptr);
        EXPECT_NE(m_player.m_pLavAudio, nullptr);
        EXPECT_NEAR(static_cast<double>(m_player.m_rtDuration) / 1e7, c.seconds, 0.25);
        int permille = 0, seconds = 0;
        ASSERT_TRUE(m_player.SeekStep(500, seconds));
        ASSERT_TRUE(RunUntil([&] { return m_player.GetProgress(permille, seconds) && permille >= 500; }, 5000));
        EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 10000));
    }
}

TEST_F(StreamTest, UpperCaseUrlIsPassedOnUnchanged) {
    ASSERT_TRUE(m_server.Running());
    std::string url = m_server.Url("a.mp3");
    url.replace(0, 4, "HTTP");
    ASSERT_TRUE(m_player.PlayFileLav(CString(url.c_str()), &m_frame));
    EXPECT_TRUE(m_player.m_bUrl);
    EXPECT_EQ(m_player.m_pLavVideo, nullptr);
    EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 10000));
}

TEST_F(StreamTest, LiveStreamHasNoDurationAndIgnoresSeeks) {
    ASSERT_TRUE(m_server.Running());
    UseFakeSinks(true);
    ASSERT_TRUE(m_player.PlayFileLav(CString(m_server.Url("live/a.mp3").c_str()), &m_frame));
    EXPECT_EQ(m_player.m_rtDuration, 0);
    int permille = 0, seconds = 0;
    EXPECT_FALSE(m_player.GetProgress(permille, seconds));
    EXPECT_FALSE(m_player.SeekStep(500, seconds));
    EXPECT_FALSE(m_player.SeekTo(TRUE, 500, seconds));
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);
    // It keeps playing past the length of the file it repeats.
    LONGLONG pos = 0;
    EXPECT_TRUE(
        RunUntil([&] { return m_player.m_pSeeking->GetCurrentPosition(&pos) == S_OK && pos > 25000000; }, 6000));
    EXPECT_EQ(m_frame.m_nStops, 0);
    // Space in the video view mutes a stream: the toggle works on streams too.
    m_player.ToggleMute();
    EXPECT_TRUE(m_player.m_bMuted);
}

TEST_F(StreamTest, MissingUrlFailsWithTheFileSourceText) {
    ASSERT_TRUE(m_server.Running());
    std::string url = m_server.Url("nothing.mp4");
    EXPECT_FALSE(m_player.PlayFileLav(CString(url.c_str()), &m_frame));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"File Source Error - could not open " + url + "."});
}

/// The server logs every connection and request to this file (set before the server starts).
struct ServerLog {
    ServerLog() { setenv("KORVO_SERVER_LOG", path.c_str(), 1); }
    ~ServerLog() {
        unsetenv("KORVO_SERVER_LOG");
        std::remove(path.c_str());
    }
    /// The connections, and how often each request line came.
    std::pair<int, std::map<std::string, int>> ConnectionsAndRequests() const {
        std::ifstream in(path);
        std::string line;
        int connections = 0;
        std::map<std::string, int> requests;
        while (std::getline(in, line)) {
            if (line == "connect")
                ++connections;
            else
                ++requests[line];
        }
        return {connections, requests};
    }
    std::string path = (std::filesystem::temp_directory_path() / ("korvo-server-" + std::to_string(getpid()))).string();
};

class StreamOpening : public PlaybackTest {
protected:
    ServerLog m_log;  // before the server
    CMediaServer m_server;
};

// Each start opens a stream once: what learnt its streams plays them. A radio stream, a sound
// file and a video file come over one connection with one request; an HLS stream asks for its
// playlist once (the source) and for each segment once (the demuxer, over a connection of its
// own).
TEST_F(StreamOpening, AStreamIsOpenedOncePerStart) {
    ASSERT_TRUE(m_server.Running());
    UseFakeSinks(true);
    using Requests = std::map<std::string, int>;
    struct Case {
        const char* path;
        int connections;
        Requests requests;
    };
    const Case cases[] = {
        {"icy/icy.mp3", 1, {{"GET /icy/icy.mp3", 1}}},
        {"live/a.mp3", 1, {{"GET /live/a.mp3", 1}}},
        {"a.mp3", 1, {{"GET /a.mp3", 1}}},
        {"av.mp4", 1, {{"GET /av.mp4", 1}}},
        {"hls/list.m3u8",
         2,
         {{"GET /hls/list.m3u8", 1},
          {"GET /hls/seg00000.ts", 1},
          {"GET /hls/seg00001.ts", 1},
          {"GET /hls/seg00002.ts", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::remove(m_log.path.c_str());
        m_frame.m_nStops = 0;
        ASSERT_TRUE(m_player.PlayFileLav(CString(m_server.Url(c.path).c_str()), &m_frame))
            << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
        // it plays on the connection that opened it, to the end where there is one
        LONGLONG pos = 0;
        EXPECT_TRUE(
            RunUntil([&] { return m_player.m_pSeeking->GetCurrentPosition(&pos) == S_OK && pos > 5000000; }, 15000));
        if (m_player.m_rtDuration > 0) {
            EXPECT_TRUE(RunUntil([&] { return m_frame.m_nStops > 0; }, 15000));
        }
        m_player.CleanPlayback();
        EXPECT_EQ(m_log.ConnectionsAndRequests(), std::make_pair(c.connections, c.requests));
    }
}

// Opening a source that never answers ends at the setting's time-out with the source's one box,
// or at once and without a box when cancelled from another thread.
TEST_F(StreamTest, OpeningEndsAtTheTimeOutOrWhenCancelled) {
    ASSERT_TRUE(m_server.Running());
    const std::string url = m_server.Url("silent");
    CKorvoSettings::Instance().Set("probe_timeout", "1");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_player.PlayFileLav(CString(url.c_str()), &m_frame));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8)) << "bounded by the setting";
    CKorvoSettings::Instance().Set("probe_timeout", "60");
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_player.CancelOpen();
    });
    t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_player.PlayFileLav(CString(url.c_str()), &m_frame));
    cancel.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8)) << "ended by the cancel";
    EXPECT_TRUE(m_player.OpenWasCancelled());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"File Source Error - could not open " + url + "."}));
    EXPECT_EQ(m_player.m_nState, PS_CLOSED);
    EXPECT_EQ(m_player.m_pGraph, nullptr);
}

// The window's way: the opening runs on the player's worker and BeginPlayFile returns at once;
// meanwhile every other start is refused, and the worker's end arrives as UM_OPEN_DONE, after
// which FinishPlayFile builds the rest (or tells nothing when it was given up).
TEST_F(StreamTest, OpeningRunsOnItsWorkerAndItsEndArrivesAsAMessage) {
    ASSERT_TRUE(m_server.Running());
    const CString silent(m_server.Url("silent").c_str());
    CKorvoSettings::Instance().Set("probe_timeout", "60");
    auto waitForDone = [&](int n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (OpenDonePosted() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return OpenDonePosted() >= n;
    };
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_player.BeginPlayFile(silent, &m_frame, kFrameWnd));
    // A Begin that waited would wait for the silent server up to the 60 s probe time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "Begin waited";
    EXPECT_TRUE(m_player.IsOpening());
    EXPECT_FALSE(m_player.BeginPlayFile(CString::FromUtf8(MediaPath("a.mp3")), &m_frame, kFrameWnd));
    EXPECT_FALSE(m_player.PlayFileLav(CString::FromUtf8(MediaPath("a.mp3")), &m_frame));
    EXPECT_FALSE(m_player.PlayDvdLav(u"/nowhere/VIDEO_TS/", &m_frame));
    EXPECT_TRUE(m_player.IsOpening()) << "a refused start does not end the opening";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(OpenDonePosted(), 0);
    m_player.CancelOpen();
    ASSERT_TRUE(waitForDone(1)) << "the cancel did not end the worker";
    EXPECT_FALSE(m_player.FinishPlayFile(&m_frame));
    EXPECT_TRUE(m_player.OpenWasCancelled());
    EXPECT_FALSE(m_player.IsOpening());
    EXPECT_EQ(m_player.m_pGraph, nullptr);
    EXPECT_FALSE(m_player.FinishPlayFile(&m_frame)) << "a late message finds nothing to finish";

    // a file: the same two halves, and it plays
    ASSERT_TRUE(m_player.BeginPlayFile(CString::FromUtf8(MediaPath("a.mp3")), &m_frame, kFrameWnd));
    ASSERT_TRUE(waitForDone(2));
    EXPECT_TRUE(m_player.FinishPlayFile(&m_frame));
    EXPECT_EQ(m_player.GetState(), PS_RUNNING);

    // a teardown during an opening gives it up at once
    ASSERT_TRUE(m_player.BeginPlayFile(silent, &m_frame, kFrameWnd));
    EXPECT_EQ(m_player.GetState(), PS_CLOSED) << "what played before has stopped";
    t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_player.CleanPlayback());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(m_player.IsOpening());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

}  // namespace
