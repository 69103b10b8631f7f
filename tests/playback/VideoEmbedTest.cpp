// Video drawn into an X11 window of ours through put_Owner, fitted with its aspect ratio.
// Needs a display (the test run provides Xvfb); skipped without one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "PlaybackTestSupport.h"
#include "platform/core/Settings.h"

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Window g_window = 0;
std::uintptr_t TestNativeWindowId(HWND hWnd) { return hWnd == kVideoViewWnd ? g_window : 0; }

/// The GL sink, and the default one (an empty name): where the X server has no Xv port, our
/// own scaler makes the picture for ximagesink.
class VideoEmbedTest : public PlaybackTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        // The GL sink's threads deadlock with the sanitizer's slow unwinder these tests use.
        if (*GetParam()) GTEST_SKIP() << "not under AddressSanitizer";
#endif
        if (!std::getenv("DISPLAY") || !(m_display = XOpenDisplay(nullptr))) GTEST_SKIP() << "no display";
        // A 400 x 300 window with a green background: a 16:9 picture leaves bands above and below.
        g_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 400, 300, 0, 0, 0x00FF00);
        XMapWindow(m_display, g_window);
        XSync(m_display, False);
        m_previousId = SetNativeWindowIdImpl(&TestNativeWindowId);
        if (*GetParam())
            CKorvoSettings::Instance().Set("video_sink", GetParam());
        else
            CKorvoSettings::Instance().Clear();  // the built-in default video sink
        CKorvoSettings::Instance().Set("audio_sink", "fakesink sync=true");
    }
    void TearDown() override {
        m_player.CleanPlayback();
        if (m_display) {
            SetNativeWindowIdImpl(m_previousId);
            XDestroyWindow(m_display, g_window);
            XCloseDisplay(m_display);
        }
        PlaybackTest::TearDown();
    }
    unsigned long Pixel(int x, int y) {
        XImage* image = XGetImage(m_display, g_window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xDEAD;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    Display* m_display = nullptr;
    NativeWindowIdFn m_previousId = nullptr;
};

TEST_P(VideoEmbedTest, PictureFillsTheFittedRectangleOfTheOwnerWindow) {
    m_frame.m_rcPane = RECT{0, 0, 400, 300};
    ASSERT_TRUE(m_player.PlayFileLav(CString(MediaPath("av.mp4").c_str()), &m_frame));
    // The test picture's first bar is light grey; 16:9 in 400 x 300 starts 37 pixels down.
    auto grey = [](unsigned long p) {
        return (p & 0xFF) > 0x90 && ((p >> 8) & 0xFF) > 0x90 && ((p >> 16) & 0xFF) > 0x90;
    };
    bool drawn = RunUntil([&] { return grey(Pixel(20, 100)); }, 3000);
    EXPECT_TRUE(drawn) << std::hex << Pixel(20, 100);
    EXPECT_FALSE(grey(Pixel(20, 15))) << std::hex << Pixel(20, 15);
    EXPECT_FALSE(grey(Pixel(20, 285))) << std::hex << Pixel(20, 285);
    // A smaller pane in the middle: the picture is scaled down to it (its first bar starts at 100).
    ASSERT_TRUE(m_player.SetVideoRect(RECT{100, 75, 300, 225}));
    EXPECT_TRUE(RunUntil([&] { return grey(Pixel(105, 150)); }, 3000)) << std::hex << Pixel(105, 150);
    EXPECT_TRUE(RunUntil([&] { return !grey(Pixel(60, 150)); }, 3000)) << std::hex << Pixel(60, 150);
    // ximagesink always centres the picture in the window; the others draw where they are told.
    if (!*GetParam()) return;
    // Refitting into the right half moves the picture there (its first bar now starts at 200,
    // where the green bar was).
    EXPECT_FALSE(grey(Pixel(210, 120))) << std::hex << Pixel(210, 120);
    ASSERT_TRUE(m_player.SetVideoRect(RECT{200, 0, 400, 300}));
    EXPECT_TRUE(RunUntil([&] { return grey(Pixel(210, 120)); }, 3000)) << std::hex << Pixel(210, 120);
}

INSTANTIATE_TEST_SUITE_P(Sinks, VideoEmbedTest, ::testing::Values("glimagesink", ""),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(*p.param ? p.param : "Default");
                         });

}  // namespace
