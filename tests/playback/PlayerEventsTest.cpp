// Event handling and teardown failures, with stand-in interfaces in the player's slots.

#include <gtest/gtest.h>

#include <deque>

#include "PlaybackTestSupport.h"

namespace {

/// Counts references; the test owns the object.
template <class I>
class CCounted : public I {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Nothing is deleted at zero, so a test can still read the count after the player has let go.
    ULONG Release() override { return --m_refs; }
    // The initial 1 is the reference the player takes over when a test puts the object in its
    // slot. A count of 0 afterwards means exactly one release; as the type is unsigned, one too
    // many wraps to a huge number and fails the check.
    ULONG m_refs = 1;
};

class CFakeEvents : public CCounted<IMediaEventEx> {
public:
    HRESULT GetEventHandle(OAEVENT*) override { return E_NOTIMPL; }
    // Hands out the queued codes in order, then E_ABORT, which is how DirectShow says that no
    // event is waiting.
    HRESULT GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG) override {
        if (m_queue.empty()) return E_ABORT;
        *code = m_queue.front();
        *p1 = *p2 = 0;
        m_queue.pop_front();
        return S_OK;
    }
    HRESULT WaitForCompletion(LONG, LONG* code) override {
        *code = 0;
        return VFW_E_WRONG_STATE;
    }
    HRESULT CancelDefaultHandling(LONG) override { return S_OK; }
    HRESULT RestoreDefaultHandling(LONG) override { return S_OK; }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override {
        ++m_freed;
        return S_OK;
    }
    HRESULT SetNotifyWindow(OAHWND hwnd, LONG, LONG_PTR) override {
        m_notify = hwnd;
        return S_OK;
    }
    HRESULT SetNotifyFlags(LONG) override { return S_OK; }
    HRESULT GetNotifyFlags(LONG*) override { return S_OK; }
    std::deque<LONG> m_queue;
    int m_freed = 0;
    // Starts nonzero, so a 0 seen after teardown can only come from a SetNotifyWindow call.
    OAHWND m_notify = 1;
};

class CFakeControl : public CCounted<IMediaControl> {
public:
    HRESULT Run() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override { return m_hrStop; }
    HRESULT GetState(LONG, OAFilterState* fs) override {
        *fs = State_Running;
        return S_OK;
    }
    HRESULT StopWhenReady() override { return S_OK; }
    HRESULT m_hrStop = S_OK;
};

class CFakeVideoWindow : public CCounted<IVideoWindow> {
public:
    HRESULT put_Owner(OAHWND) override { return m_hrOwner; }
    HRESULT get_Owner(OAHWND*) override { return S_OK; }
    HRESULT put_MessageDrain(OAHWND) override { return S_OK; }
    HRESULT get_MessageDrain(OAHWND*) override { return S_OK; }
    HRESULT put_WindowStyle(LONG) override { return S_OK; }
    HRESULT get_WindowStyle(LONG*) override { return S_OK; }
    HRESULT put_Visible(LONG) override { return m_hrVisible; }
    HRESULT get_Visible(LONG*) override { return S_OK; }
    HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return S_OK; }
    HRESULT m_hrOwner = S_OK;
    HRESULT m_hrVisible = S_OK;
};

class PlayerEventsTest : public PlaybackTest {
protected:
    void TearDown() override {
        // The stand-ins are ours: keep the player from releasing them again.
        m_player.m_pEvent = nullptr;
        m_player.m_pControl = nullptr;
        m_player.m_pVideoWindow = nullptr;
        PlaybackTest::TearDown();
    }
    CFakeEvents m_events;
    CFakeControl m_control;
    CFakeVideoWindow m_window;
};

TEST_F(PlayerEventsTest, OnlyCompletionAndUserAbortStopPlayback) {
    m_player.m_pEvent = &m_events;
    m_player.m_nState = PS_RUNNING;
    // Errors, pauses and anything else leave the graph as it is.
    m_events.m_queue = {EC_ERRORABORT, EC_PAUSED, 0x53};
    EXPECT_TRUE(m_player.HandleGraphEvents(&m_frame));
    EXPECT_EQ(m_frame.m_nStops, 0);
    // Each fetched event has its parameters freed once, even when the event itself is ignored.
    EXPECT_EQ(m_events.m_freed, 3);
    EXPECT_EQ(m_player.m_nState, PS_RUNNING);

    for (LONG code : {EC_COMPLETE, EC_USERABORT}) {
        CFakeEvents events;
        // The trailing EC_COMPLETE is bait: if fetching went on after the first ending event, the
        // frame would count two stops.
        events.m_queue = {EC_PAUSED, code, EC_COMPLETE};
        m_player.m_pEvent = &events;
        m_player.m_nState = PS_RUNNING;
        m_frame.m_nStops = 0;
        // The frame's StopPlayback calls CleanPlayback, so the player loses its event interface
        // while it is still inside HandleGraphEvents and must not fetch again afterwards.
        EXPECT_TRUE(m_player.HandleGraphEvents(&m_frame));
        EXPECT_EQ(m_frame.m_nStops, 1) << code;
        // A user abort is passed to the frame as an end of the media too.
        EXPECT_TRUE(m_frame.m_bLastAtEnd);
        // Fetching stopped at the first ending event; the player released the interface.
        EXPECT_EQ(m_player.m_pEvent, nullptr);
        EXPECT_EQ(events.m_refs, 0u);
        EXPECT_EQ(events.m_notify, 0);
        m_player.m_pEvent = nullptr;
    }
}

// Three steps fail in one teardown, and none of them may cut it short: each gets its box, and the
// releases and resets still happen.
TEST_F(PlayerEventsTest, TeardownFailuresAreReportedAndEverythingIsReleased) {
    m_control.m_hrStop = E_FAIL;
    m_window.m_hrVisible = E_FAIL;
    m_window.m_hrOwner = E_FAIL;
    m_player.m_pControl = &m_control;
    m_player.m_pVideoWindow = &m_window;
    m_player.m_pEvent = &m_events;
    m_player.m_hwndOwner = kFrameWnd;
    m_player.m_nState = PS_RUNNING;
    m_player.m_nVolume = 70;
    EXPECT_FALSE(m_player.CleanPlayback());
    // The texts are compared letter for letter and in teardown order: stop, hide, then detach from
    // the owner.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"ERROR CleanPlayback - Stop failed.",
                                                         "ERROR CleanPlayback - put_Visable failed.",
                                                         "ERROR CleanPlayback - put_Owner failed."}));
    for (const MessageBoxRequest& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.strCaption.ToUtf8(), "Korvo");
        EXPECT_EQ(box.hOwner, kFrameWnd);
    }
    EXPECT_EQ(m_control.m_refs, 0u);
    EXPECT_EQ(m_window.m_refs, 0u);
    EXPECT_EQ(m_events.m_refs, 0u);
    EXPECT_EQ(m_player.m_nState, PS_CLOSED);
    // The volume goes from 70 back to its default even though the teardown reports failure.
    EXPECT_EQ(m_player.m_nVolume, 50);
}

// The same failing Stop as above, but m_hwndOwner is left unset. The failure then shows in the
// return value alone.
TEST_F(PlayerEventsTest, NoOwnerNoBoxes) {
    m_control.m_hrStop = E_FAIL;
    m_player.m_pControl = &m_control;
    m_player.m_nState = PS_RUNNING;
    EXPECT_FALSE(m_player.CleanPlayback());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlayerEventsTest, AFailedTeardownStartsNothingNew) {
    m_control.m_hrStop = E_FAIL;
    m_player.m_pControl = &m_control;
    m_player.m_nState = PS_RUNNING;
    // PlayFileLav closes the previous graph first. When that fails it gives up before it creates a
    // new graph or asks the frame for a window, and with no owner set it does so without a box.
    EXPECT_FALSE(m_player.PlayFileLav(CString(MediaPath("a.mp3").c_str()), &m_frame));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_player.m_pGraph, nullptr);
    EXPECT_TRUE(m_frame.m_videoWindowCalls.empty());
}

}  // namespace
