#pragma once
// What the player needs from the main frame; CMainFrame implements it.

#include "platform/dshow/DShow.h"

class CPlayerFrame {
public:
    virtual ~CPlayerFrame() = default;
    /// Shows the video view (with video) or keeps the list view (audio only) as the right pane
    /// and reports its window, the frame's own window and the pane's client area.
    virtual BOOL SetVideoWindow(BOOL bHasVideo, BOOL bHasAudio, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) = 0;
    /// Stops playback; bAtEnd when the media finished (a CD playlist moves on).
    virtual void StopPlayback(BOOL bAtEnd) = 0;
    /// The title of the stream that plays changed (never empty).
    virtual void OnStreamTitle(const CString& strTitle) { (void)strTitle; }
    /// A DVD's place changed (the player's domain, title and chapter say where); told for each
    /// chapter start and each domain other than a title's, in order.
    virtual void OnDvdPlace() {}
    /// A network stream fills its buffer (percent; 100 when it plays on).
    virtual void OnBuffering(int nPercent) { (void)nPercent; }
    /// A recording ended, its file complete and closed (no file when nBytes is 0); strError
    /// says why writing failed, strEnded why the stream ended under it (both empty after an
    /// ordinary stop).
    virtual void OnRecordingStopped(const CString& strFile, LONGLONG nBytes, const CString& strError,
                                    const CString& strEnded) {
        (void)strFile;
        (void)nBytes;
        (void)strError;
        (void)strEnded;
    }
    /// Something the user should read on the status line, with its cause ("Connection lost:
    /// ...", "No sound output: ..."). bEnded: playback cannot go on, the frame stops it (not
    /// an end of the media); otherwise playback goes on without what failed.
    virtual void OnPlaybackProblem(const CString& strText, BOOL bEnded) {
        (void)strText;
        if (bEnded) StopPlayback(FALSE);
    }
};
