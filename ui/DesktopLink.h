#pragma once
// The main frame on the desktop's session bus: the media-player interface for media keys and
// sound menus, and a notification for each new stream title while the window is in the
// background.

#include <memory>

#include "desktop/MprisServer.h"
#include "desktop/Notifier.h"
#include "desktop/SessionBus.h"
#include "platform/core/Types.h"

class CMainFrame;

/// Settings key: "0" turns the now-playing notifications off.
constexpr const char* kNowPlayingNotifyKey = "now_playing_notify";

class CDesktopLink : public IMprisTarget {
public:
    explicit CDesktopLink(CMainFrame& frame);
    ~CDesktopLink() override;

    /// A stream's title changed: notify when the window is not the active one.
    void OnStreamTitle(const CString& strTitle);
    /// The position jumped (a seek from the bar, the keys or the bus): tell the bus where to.
    void OnSeeked();

    MprisState GetMprisState() override;
    void MprisPlay() override;
    void MprisPause() override;
    void MprisPlayPause() override;
    void MprisStop() override;
    void MprisSetVolume(double volume) override;
    void MprisSetPosition(std::int64_t positionUs) override;
    void MprisOpenUri(const std::string& uri) override;
    void MprisNext() override;
    void MprisPrevious() override;
    void MprisSetLoop(MprisState::Loop loop) override;
    void MprisSetShuffle(bool bOn) override;
    bool MprisSetRate(double rate) override;
    void MprisRaise() override;
    void MprisQuit() override;

private:
    void PostToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    /// Seeked with the position the graph tells now; false while it knows none yet.
    bool TellSeeked();

    CMainFrame& m_frame;
    CDesktopNotifier m_notifier;
    std::uint64_t m_nTrack = 0;
    CString m_strTrackPath;
    bool m_bWasClosed = true;
    unsigned m_seekTimer = 0;  // asks for the position after a seek until the graph knows it
    int m_nSeekTries = 0;
    CMprisServer m_mpris;  // last: its callbacks use the members above
};
