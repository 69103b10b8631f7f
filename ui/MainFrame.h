#pragma once
// The main window: menus, the controls bar, the status bar, the splitter view; the hub of
// playback (the player, the progress timer, the window title) and of drive notifications.

#include <chrono>
#include <memory>
#include <string>

#include "app/PlayQueue.h"
#include "app/PlayerPrefs.h"
#include "platform/core/Array.h"
#include "platform/win/CommandTable.h"
#include "platform/win/FrameWnd.h"
#include "ui/ControlsBar.h"
#include "ui/PlayerAccess.h"
#include "ui/ResumePoints.h"
#include "ui/SleepTimer.h"

class CKorvoDoc;
class CDesktopLink;
class wxSplitterWindow;
class wxWindow;

class CMainFrame : public CFrameWnd, public CPlayerFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL LoadFrameFromResource(UINT nIDResource, CCreateContext* pContext) override;
    /// The frame's commands: the menu bar, their dispatch and their update handlers.
    static const CCommandTable<CMainFrame>& Commands();
    /// The menu bar built from the command table.
    static std::vector<CMenuPopupDef> MenuBar();
    /// The Play menu's command whose accelerator is Ctrl and this key, 0 for none.
    static UINT CtrlKeyCommand(int keyCode);
    CKorvoDoc* GetKorvoDoc() const;
    /// The command table first, then the frame's usual routing.
    BOOL OnCmdMsg(UINT nID) override;

    /// Starts playing a file or URL: FALSE when it failed at once or another opening goes on;
    /// TRUE while the source opens (the wait shows; UM_OPEN_DONE finishes it, IsOpening of
    /// the player says whether it still goes on).
    BOOL PlayFile(const CString& path);
    /// A path picked in Open Media File: a DVD's VIDEO_TS file plays its folder, a ".cda"
    /// path that track alone, a cue sheet its tracks as a disc, anything else as a file.
    void OpenMediaPath(const CString& path);
    /// What a command line or a later start hands over: a local path (a DVD folder plays the
    /// DVD) or a URL, refused as Open Media URL refuses it.
    void PlayFromOutside(const CString& target);
    /// The same for a URI (a file:// one plays its local file).
    void PlayUri(const std::string& uri);
    /// Open Media URL's refusal of a target (bUrl: the scheme is checked too), empty when it plays.
    static CString UrlRefusal(const CString& target, bool bUrl);
    BOOL PlayDvd(const CString& folder);
    /// Every file of the disc root, in listing order, as the CD playlist.
    BOOL PlayCdFolder(const CString& root);
    /// A cue sheet plays as a disc; one that cannot be played is refused in a box that says why.
    BOOL PlayCueSheet(const CString& path);
    BOOL PlayCd(const CString& path);
    /// The playlist's next track, or a full stop after the last.
    BOOL PlayNextCdTrack();
    /// Shows the video view (with video) or keeps the list view (audio only) as the right
    /// pane and reports the window the video goes into, the owner and its client rectangle.
    BOOL SetVideoWindow(BOOL bHasVideo, BOOL bHasAudio, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) override;
    void StopPlayback(BOOL bAtEnd) override;
    /// A stream's new title: in the window title and the status bar, and a notification.
    void OnStreamTitle(const CString& strTitle) override;
    void OnBuffering(int nPercent) override;
    /// A recording ended: the status bar says so, a failure in a box as well; the toggle pops out.
    void OnRecordingStopped(const CString& strFile, LONGLONG nBytes, const CString& strError,
                            const CString& strEnded) override;
    void OnPlaybackProblem(const CString& strText, BOOL bEnded) override;
    /// Starts recording the stream that plays into the music folder, or ends the recording.
    void ToggleRecording();
    void SetMediaPath(const CString& path) { m_strMediaPath = path; }
    void SetMediaName(const CString& name) { m_strMediaName = name; }
    void StartProgressTimer();
    void StopProgressTimer();
    BOOL PostToControlsBar(UINT message, WPARAM wParam, LPARAM lParam);
    /// Space in a pane: a file pauses or runs on, a stream (which cannot pause) is muted or
    /// not; the bar follows, the focus stays. FALSE when nothing plays.
    BOOL PauseKey();
    /// The wheel over a pane: the volume one step while playing; the bar follows.
    BOOL StepVolumeKey(bool bUp);
    void FocusRightPane();
    /// Puts the window where it was at the last exit (size, position, splitter, status bar),
    /// or centred on the screen the first time; always on the screen.
    void RestorePlacement();
    /// Records the window's placement for the next start.
    void SavePlacement();
    /// Records the kept volume, repeat and shuffle for the next start.
    void SavePlayerPrefs();
    CPlayerPrefs m_prefs;

    // ---- playing on in the list an item came from
    enum class ItemStart { Refused, Disc, File };
    /// Starts a list's item as a choice of its row does (a CD track, a DVD of a folder
    /// listing, a file or URL); a playlist file is refused with a box.
    ItemStart StartItem(const CMediaItem& item, BOOL bEnter, bool bFolder);
    /// A list played its row: where an end, Next and Previous go from now on.
    void SetPlayQueue(const CMediaArray& rows, int nRow, bool bFolder);
    /// Next and Previous: the CD playlist's tracks, a DVD's chapters, else the list's rows.
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    void GoNext();
    void GoPrevious();
    void SetRepeat(RepeatMode repeat);
    void SetShuffle(bool bOn);
    void SetPlayOn(bool bOn);
    /// One step faster (+1), slower (-1) or back to normal (0); the status bar shows the speed.
    void ChangeRate(int nDelta);
    /// A speed asked for from outside (the session bus); false when it cannot change.
    bool SetRate(double dRate);
    /// The title shown for a path when no media name is set ("KORVO:  name").
    static CString TitleForPath(const CString& path, const CString& format, const CString& bare);

    CControlsBar m_wndControlsBar;
    CStatusBar m_wndStatusBar;
    CString m_strMediaPath;
    CString m_strMediaName;
    BOOL m_bCdPlaylist = FALSE;
    int m_nCdTrack = -1;
    CStringArray m_CdTracks;
    CLavPlayer m_player;
    // The last file or URL PlayFile started, its media name and its window title; kept after
    // the stop so that Play on the session bus can start it again.
    CString m_strPlayingPath;
    CString m_strPlayingName;
    CString m_strPlayingTitle;
    std::unique_ptr<CDesktopLink> m_pDesktop;
    CSleepTimer m_sleepTimer;
    CResumePoints m_resume;
    /// Starts the sleep timer for the minutes, or turns it off with 0.
    void SetSleepTimer(int nMinutes);
    /// The video view alone on the whole screen (bars, menu and left pane hidden), or back to
    /// the layout it came from; only while a video plays.
    void SetFullScreen(bool bOn);
    bool IsFullScreen() const { return m_bFullScreen; }
    /// The pointer moved over the video: show it again; it hides after a while without motion.
    void OnVideoPointerMoved();
    /// A seek moved the position: the session bus hears of it.
    void OnSeeked();

    // Message handlers.
    LRESULT OnGraphEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnTogglePause(WPARAM wParam, LPARAM lParam);
    LRESULT OnSeekDrag(WPARAM wParam, LPARAM lParam);
    LRESULT OnSeekStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetVolume(WPARAM wParam, LPARAM lParam);
    LRESULT OnToggleMute(WPARAM wParam, LPARAM lParam);
    LRESULT OnToggleRecord(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowLeftPane(WPARAM wParam, LPARAM lParam);
    LRESULT OnStationsFailed(WPARAM wParam, LPARAM lParam);
    LRESULT OnStationsBuilt(WPARAM wParam, LPARAM lParam);
    /// A drive arrived or went (a DEV_BROADCAST_NAMED_VOLUME); the document tells the views.
    LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nIDEvent);
    void OnFileOpen();
    LRESULT OnPlayDvd(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayCd(WPARAM wParam, LPARAM lParam);
    void OnPlayDvdCommand();
    void OnUpdatePlayDvd(CCmdUI& cmdUI);
    void OnDvdNavigation();
    void OnUpdateDvdNavigation(CCmdUI& cmdUI);
    void OnPlayCdCommand();
    void OnUpdatePlayCd(CCmdUI& cmdUI);
    void OnOpenUrl();

    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(CCreateContext* pContext) override;
    BOOL OnUpdateCommand(CCmdUI& cmdUI) override;
    BOOL OnCloseQuery() override;
    void OnActivate(bool bActive) override;
    void OnWxDestroyed() override;

private:
    void ToggleStatusBar();
    void OnSleepTick();
    void OnPointerTick();
    wxSplitterWindow* Splitter() const;

    /// The station a recording is named after: the media name, else the stream's host.
    CString RecordingStationName() const;
    /// The status text of a recording that ended during a stop or a change of media, shown once
    /// the stop has cleared the status bar.
    CString m_strRecordingNote;
    CString m_strOutputNote;  // an output that did not open while the media started (told once)
    // The opening under way: what PlayFile was asked for, and its wait (cursor, window, Esc).
    CString m_strOpeningPath;
    CString m_strOpeningName;
    std::unique_ptr<class CUiWaitScope> m_pOpeningWait;
    /// An opening that failed or was given up: the list comes back, title and status say so.
    void OpeningFailed();

    /// An item ended: the next row of its list starts; false when the list is over.
    bool PlayOnAtEnd();
    /// Whether what played last came from the queue (and no disc plays).
    bool QueueApplies() const;
    bool PlayQueueRow(int nRow);
    CPlayQueue m_queue;
    bool m_bQueueFolder = false;

    bool m_bFullScreen = false;
    // "Buffering N%" stands in the status line while playback waits; the line it replaced
    // comes back after the wait.
    bool m_bBufferingShown = false;
    CString m_strBeforeBuffering;
    // The layout full screen came from.
    bool m_bFullBarShown = true, m_bFullStatusShown = false;
    wxWindow* m_pFullLeft = nullptr;  // the left pane while the splitter shows the video alone
    int m_nFullSash = 0;
    std::chrono::steady_clock::time_point m_tPointerMoved;
};
