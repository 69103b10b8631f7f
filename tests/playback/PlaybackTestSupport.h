#pragma once
// Shared pieces of the playback tests: the application object, a frame stand-in, posted
// message capture, bounded waits and a local media server.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/KorvoApp.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "playback/LavPlayer.h"
#include "tests/playback/MediaServer.h"

HWND const kFrameWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x100));
HWND const kVideoViewWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x200));
HWND const kListViewWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x300));

std::string MediaPath(const char* name);
/// The tone of mono 16-bit samples at 8 kHz, from its zero crossings; fromEnd: only the last
/// that many seconds.
double ToneOf(const std::string& rawFile, double fromEnd = 0);
/// The application object of the test program (start-up folder: the build's program folder).
CKorvoApp& TestApp();

/// Stands in for the main frame: hands out fixed windows and a pane rectangle and records
/// the calls; StopPlayback tears the graph down as the frame does.
class CTestFrame : public CPlayerFrame {
public:
    explicit CTestFrame(CLavPlayer& player) : m_player(player) {}
    BOOL SetVideoWindow(BOOL bHasVideo, BOOL bHasAudio, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) override;
    void StopPlayback(BOOL bAtEnd) override;
    void OnBuffering(int nPercent) override { m_buffering.push_back(nPercent); }
    /// Each place a DVD tells, with when it was told.
    struct DvdPlace {
        ULONG domain, title, chapter;
        std::chrono::steady_clock::time_point at;
    };
    void OnDvdPlace() override {
        m_dvdPlaces.push_back(
            {m_player.m_nDvdDomain, m_player.m_nDvdTitle, m_player.m_nDvdChapter, std::chrono::steady_clock::now()});
    }

    RECT m_rcPane{0, 0, 640, 360};
    BOOL m_bRefuse = FALSE;
    std::vector<std::pair<BOOL, BOOL>> m_videoWindowCalls;
    int m_nStops = 0;
    BOOL m_bLastAtEnd = FALSE;
    std::vector<int> m_buffering;
    std::vector<DvdPlace> m_dvdPlaces;

private:
    CLavPlayer& m_player;
};

/// Base fixture: records boxes and posted messages, names fake sinks.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// fakesink for both renderers; realTime keeps the clock (progress, pause, seek).
    static void UseFakeSinks(bool realTime);
    /// Pumps graph messages and hands UM_GRAPH_EVENT to the player until done() or the time
    /// is up; false on time-out.
    bool RunUntil(const std::function<bool()>& done, int ms);
    int GraphEventsPosted() const;
    /// UM_OPEN_DONE messages posted to the frame so far.
    int OpenDonePosted() const;

    CKorvoApp& m_app = TestApp();  // first: the player reads the start-up folder
    CMessageBoxRecorder m_boxes;
    CLavPlayer m_player;
    CTestFrame m_frame{m_player};
    PostMessageFn m_previousPost = nullptr;
};
