#pragma once
// The playback engine: the current graph and its interfaces, the run/pause state, volume and
// mute. Member m_player of the main frame; everything runs on the user-interface thread.

#include <mutex>
#include <thread>

#include "platform/dshow/DShow.h"
#include "platform/dshow/Dvd.h"
#include "playback/PlayerFrame.h"

class CLavSetup;
struct IAMStreamSelect;
struct IKorvoSubtitleOverlay;
struct IKorvoAudioTracks;

enum { PS_CLOSED = 0, PS_PAUSED = 1, PS_RUNNING = 2 };

class CLavPlayer {
public:
    CLavPlayer();
    /// A recording still going is finished (its file complete); the graph is the caller's.
    ~CLavPlayer();
    CLavPlayer(const CLavPlayer&) = delete;
    CLavPlayer& operator=(const CLavPlayer&) = delete;

    /// Builds and starts the graph for a file or URL; TRUE when it runs. Every failure has
    /// torn the graph down and shown one box. Waits for the opening (tools, tests).
    BOOL PlayFileLav(const CString& strPath, CPlayerFrame* pFrame);
    /// The same in two halves for a window that must not wait: the splitter opens the source
    /// on a worker thread, which posts UM_OPEN_DONE to hwndNotify when it has ended; the
    /// caller's loop goes on meanwhile. FALSE when it failed at once (box shown) or another
    /// opening goes on (nothing shown: one opening at a time).
    BOOL BeginPlayFile(const CString& strPath, CPlayerFrame* pFrame, HWND hwndNotify);
    /// The second half, on UM_OPEN_DONE: the rest of the graph; TRUE when it runs. FALSE with
    /// nothing done when no opening was under way (a late message).
    BOOL FinishPlayFile(CPlayerFrame* pFrame);
    /// Builds and starts the audio-CD graph for a track file at the volume percent.
    BOOL PlayCdLav(const CString& strPath, CPlayerFrame* pFrame, int nVolume);
    /// Builds and starts the DVD graph for a VIDEO_TS folder.
    BOOL PlayDvdLav(const CString& strFolder, CPlayerFrame* pFrame);
    /// CleanPlayback, then a box with the text; FALSE.
    BOOL FailPlayback(const CString& strText);
    /// What the last failed opening showed in its box, with the cause where one is known: the
    /// line for the status bar and the command line.
    const CString& GetFailureText() const { return m_strFailure; }

    /// Stops and releases the graph; FALSE when a step reported a failure (all is released).
    BOOL CleanPlayback();
    BOOL TogglePause();
    void ToggleMute();
    /// Sets the volume; with the volume kept (KeepVolume) it is also where the next item
    /// starts, unless bKeep is FALSE (a fade that is no choice of the user's).
    BOOL SetVolume(int nPercent, BOOL bKeep = TRUE);
    /// Whether a new item starts at the volume last set (from nPercent on) or at 50 %.
    void KeepVolume(BOOL bKeep, int nPercent);
    /// The volume the next item starts at.
    int GetStartVolume() const { return m_bKeepVolume ? m_nStartVolume : 50; }
    /// Volume +-4 per cent; the new percent is handed out on success.
    BOOL StepVolume(BOOL bUp, int& nNewPercent);
    /// Per cent to DirectShow's hundredths of a decibel (-10000 silence ... 0).
    static long VolumeFromPercent(int nPercent);
    /// While dragging: pause and scrub; at release: resume at the position.
    BOOL SeekTo(BOOL bDragging, int nPermille, int& nSeconds);
    BOOL SeekStep(int nPermille, int& nSeconds);
    BOOL GetProgress(int& nPermille, int& nSeconds);
    /// Whether the speed can change: a file or CD track with a duration (not a live stream,
    /// not a DVD).
    BOOL CanChangeRate() const { return m_nState != PS_CLOSED && !m_bDvdGraph && m_rtDuration > 0 && m_pSeeking; }
    /// The playback speed, 1 for normal; back to 1 with every new item.
    double GetRate() const { return m_dRate; }
    /// The speed, limited to kMinRate ... kMaxRate, the sound keeping its pitch; FALSE when it
    /// cannot change (the speed stays).
    BOOL SetRate(double dRate);
    /// One step faster (+1) or slower (-1) on the menu's scale.
    BOOL StepRate(int nDelta);
    static constexpr double kMinRate = 0.5, kMaxRate = 2.0, kRateStep = 0.25;
    /// Position and duration in seconds of a graph that has a duration (not a DVD).
    BOOL GetPositionSeconds(double& dPosition, double& dDuration);
    /// Jumps to a position in seconds inside the duration, keeping the run state.
    BOOL SeekToSeconds(double dSeconds);
    void UpdateDuration();
    /// Fits the video window into the rectangle keeping the picture's aspect, centred.
    BOOL SetVideoRect(const RECT& rect);
    void ShowVideo(BOOL bHide);
    /// Drains the graph's events; completion stops playback through the frame.
    BOOL HandleGraphEvents(CPlayerFrame* pFrame);
    /// Ends an opening under way (any thread): it then fails without a box.
    void CancelOpen();
    /// Whether a source is being opened (between BeginPlayFile and FinishPlayFile).
    BOOL IsOpening() const { return m_openThread.joinable(); }
    /// Whether the last PlayFileLav ended because the opening was cancelled.
    BOOL OpenWasCancelled();
    /// Fills the three LAV paths from the system version.
    void SetLavPaths();
    /// The LAV settings the next graphs use, owned by the caller (the document); null for
    /// the defaults.
    void SetLavSetup(const CLavSetup* pSetup) { m_pLavSetup = pSetup; }
    /// Where the open DVD Navigation dialog's window is kept (the application's slot); the
    /// player tells it of chapter starts.
    void SetDvdDialogSlot(const HWND* phwndDvdDlg) { m_phwndDvdDlg = phwndDvdDlg; }

    // ---- what plays, for the windows, the desktop link and the tool (read only)
    int GetState() const { return m_nState; }
    BOOL IsDvdGraph() const { return m_bDvdGraph; }
    BOOL IsCdGraph() const { return m_bCdGraph; }
    /// The source is a network URL.
    BOOL IsUrl() const { return m_bUrl; }
    /// Volume in per cent (kept through a mute).
    int GetVolume() const { return m_nVolume; }
    BOOL IsMuted() const { return m_bMuted; }
    /// Duration in 100-ns units; 0 when none is known (a live stream, a DVD).
    LONGLONG GetDuration() const { return m_rtDuration; }
    /// Current position in 100-ns units of a file, stream or CD graph.
    BOOL GetCurrentPosition(LONGLONG& rtPosition) const {
        return m_pSeeking && m_pSeeking->GetCurrentPosition(&rtPosition) == S_OK;
    }
    BOOL HasVideo() const { return m_pLavVideo != nullptr; }
    BOOL HasAudio() const { return m_pLavAudio != nullptr; }
    /// A picture is shown in a window of the graph's.
    BOOL HasVideoWindow() const { return m_pVideoWindow != nullptr; }
    /// The stream's latest title tag; empty when none.
    const CString& GetStreamTitle() const { return m_strStreamTitle; }
    /// The extension a recording of the stream gets; empty when it cannot be recorded.
    const CString& GetRecordExt() const { return m_strRecordExt; }
    /// Where a DVD plays (as its events last told).
    ULONG GetDvdTitle() const { return m_nDvdTitle; }
    ULONG GetDvdChapter() const { return m_nDvdChapter; }
    ULONG GetDvdDomain() const { return m_nDvdDomain; }
    ULONG GetDvdTitleCount() const { return m_nDvdTitleCount; }
    ULONG GetDvdChapterCount() const { return m_nDvdChapterCount; }
    /// Length of the title that plays in seconds; 0 outside a title.
    ULONG GetDvdTitleLength() const { return m_nDvdTitleLength; }

    // ---- recording (a network stream that plays)
    /// Whether the stream that plays can be saved into a file (its type is m_strRecordExt).
    BOOL CanRecord() const { return m_nState != PS_CLOSED && !m_strRecordExt.IsEmpty(); }
    BOOL IsRecording() const { return !m_strRecordFile.IsEmpty(); }
    /// Starts saving the stream's bytes as received into the file (bCreateNew: a new file
    /// only); the frame hears when it stops. FALSE with the reason in strError.
    BOOL StartRecording(const CString& strFile, BOOL bCreateNew, CPlayerFrame* pFrame, CString& strError);
    /// Ends the recording with its file complete and closed, and tells the frame (unless bQuietly:
    /// the frame is going away).
    void StopRecording(BOOL bQuietly = FALSE);

    // ---- Subtitles of a file with a picture, or a DVD title's sub-pictures
    /// Tracks offered: the file's own in their order, then a SubRip file beside it; a DVD
    /// title's sub-picture streams.
    int GetSubtitleCount() const;
    /// What a menu shows for a track ("Track 1: English", "External: movie.srt").
    CString GetSubtitleText(int nTrack) const;
    /// The track shown; -1 when subtitles are off.
    int GetSubtitleTrack() const { return m_bDvdGraph ? DvdSubtitleTrack() : m_nSubtitleTrack; }
    /// Shows a track (-1: none) at once, playing or paused, at the current position.
    BOOL SetSubtitleTrack(int nTrack);

    // ---- Sound tracks of a DVD title, or of a file with several
    int GetAudioTrackCount() const;
    /// "Track 1: English", the language as the disc names it; a file's adds the codec.
    CString GetAudioTrackText(int nTrack) const;
    /// The track heard; -1 when none is known.
    int GetAudioTrack() const;
    BOOL SetAudioTrack(int nTrack);

    // ---- DVD (only while a DVD graph plays)
    /// Title length and counts from the navigator; tells the open DVD dialog.
    void UpdateDvdTitleInfo();
    /// Selects the menu button under the point (view client coordinates) in a menu domain.
    void DvdSelectAt(int x, int y);
    /// Activates the menu button under the point.
    void DvdActivateAt(int x, int y);
    /// DVD_MENU_Title (2) or DVD_MENU_Root (3); failures are ignored.
    void DvdShowMenu(int nMenu);
    /// True while a menu with buttons shows (the mouse and the menu keys act on it).
    BOOL DvdInMenu() const;
    /// The menu's keys: an arrow selects the button beside, Enter presses the selected one.
    void DvdSelectRelative(DVD_RELATIVE_BUTTON dir);
    void DvdActivateButton();
    /// The next (+1) or previous (-1) chapter of the title that plays; FALSE when there is none.
    BOOL DvdStepChapter(int nDelta);
    BOOL DvdPlayChapterInTitle(ULONG nTitle, ULONG nChapter);
    /// Chapters of a title, 0 on failure.
    ULONG DvdGetChapterCount(ULONG nTitle);
    CString GetDvdDomainName() const;
    /// "Hr: %u Min: %u Sec: %u" of the title length.
    CString FormatDvdTitleLength() const;
    static DVD_HMSF_TIMECODE HmsfFromSeconds(ULONG nSeconds);

    IGraphBuilder* m_pGraph = nullptr;
    IMediaControl* m_pControl = nullptr;
    IMediaEventEx* m_pEvent = nullptr;
    IMediaSeeking* m_pSeeking = nullptr;
    IVideoWindow* m_pVideoWindow = nullptr;
    IBasicVideo* m_pBasicVideo = nullptr;
    IBasicAudio* m_pBasicAudio = nullptr;
    IBaseFilter* m_pDvdNav = nullptr;
    IDvdControl2* m_pDvdControl = nullptr;
    IDvdInfo2* m_pDvdInfo = nullptr;
    BOOL m_bMuted = FALSE;
    int m_nVolume = 50;
    HWND m_hwndVideo = nullptr;
    HWND m_hwndOwner = nullptr;
    BOOL m_bCdGraph = FALSE;
    BOOL m_bDvdGraph = FALSE;
    IBaseFilter* m_pLavSrc = nullptr;
    IBaseFilter* m_pLavVideo = nullptr;
    IBaseFilter* m_pLavAudio = nullptr;
    CString m_strSplitterPath;
    CString m_strVideoPath;
    CString m_strAudioPath;
    IBaseFilter* m_pAsyncCdSrc = nullptr;
    CString m_strAsyncCdPath;
    CString m_strBaseDir;
    int m_nState = PS_CLOSED;
    LONGLONG m_rtDuration = 0;
    BOOL m_bUrl = FALSE;
    /// The stream's latest title tag (a radio station's ICY title); empty when none.
    CString m_strStreamTitle;
    /// The extension of a recording of the stream that plays ("mp3"); empty when it cannot be recorded.
    CString m_strRecordExt;
    /// The file a recording goes into; empty when none goes on.
    CString m_strRecordFile;

    // DVD state: overwritten by the events of a new DVD graph, read only while one plays.
    ULONG m_nDvdChapter = 0;
    ULONG m_nDvdTitle = 0;
    ULONG m_nDvdDomain = 0;
    ULONG m_nDvdTime = 0;
    ULONG m_nDvdTitleLength = 0;
    ULONG m_nDvdTitleCount = 0;
    ULONG m_nDvdChapterCount = 0;
    ULONG m_nDvdButtons = 0;
    ULONG m_nDvdCurrentButton = 0;

private:
    /// Whether the duration is known, asking the graph again while it is not.
    bool HaveDuration();
    /// A decoder's place in the graph and the texts of its steps' failures.
    struct DecoderChain {
        GUID major;
        const char16_t* name;
        const char16_t* addFailed;
        const char16_t* outSplitter;
        const char16_t* inDecoder;
        const char16_t* connectFailed;
        const char16_t* outDecoder;
        const char16_t* renderFailed;
    };
    /// The Filter Graph Manager into m_pGraph.
    BOOL CreateGraph();
    /// The LAV Splitter (as clsid: with or without its own file source) into m_pLavSrc, run-time config on.
    BOOL CreateSplitter(const CLSID& clsid);
    /// Loads the path into the filter's file source (a local one: at once) and adds it to the graph.
    BOOL LoadSource(IBaseFilter* pFilter, const CString& strPath, const char16_t* name, const char16_t* addFailed);
    /// After the splitter's Load (hr): the box of a failure, else the splitter joins the graph.
    BOOL TakeLoadedSource(IFileSourceFilter* pSource, HRESULT hr, const CString& strPath, const char16_t* name,
                          const char16_t* addFailed);
    /// The stream kinds the loaded splitter offers.
    BOOL ProbeStreams(BOOL& bHasVideo, BOOL& bHasAudio);
    /// Whether a graph builder may begin: FALSE while an opening goes on (refused) or when the
    /// old graph would not tear down.
    BOOL ReadyForNewGraph();
    /// Cancels an opening under way and waits for its worker (a graph is torn down).
    void EndOpening();
    /// Adds the decoder, connects the splitter's pin of its kind to it and renders its output.
    BOOL AddDecoderChain(const DecoderChain& chain, IBaseFilter* pDecoder);
    BOOL AttachVideoWindow(const RECT& rcClient);
    /// LAV Video Decoder into m_pLavVideo with its run-time settings (and DVD support).
    BOOL CreateVideoDecoder(BOOL bDvd);
    /// LAV Audio Decoder into m_pLavAudio with the user's audio settings.
    BOOL CreateAudioDecoder();
    /// The audio decoder behind the splitter's audio pin, rendered; IBasicAudio.
    BOOL AddSplitterAudioChain();
    /// Offers a subtitle file beside a local file to the splitter.
    void AddSubtitleFileBeside(const CString& strPath);
    /// The splitter's subtitle pin into the video decoder's, and the first track chosen (the
    /// file's own first, else the file beside); playback goes on without them when this fails.
    void ConnectSubtitles();
    /// Event and seeking interfaces, then the graph runs; an output that could not open is
    /// told to the frame.
    BOOL StartGraph(CPlayerFrame* pFrame);
    /// The graph's first error in its own words; empty when none.
    CString GraphErrorText() const;
    /// An error while playing: a network stream has lost its connection and ends (told with
    /// the cause, a recording says why it stopped); a file's error is told once and it plays on.
    void OnGraphError(CPlayerFrame* pFrame);
    double m_dRate = 1.0;
    BOOL m_bKeepVolume = FALSE;
    int m_nStartVolume = 50;
    CString m_strFailure;  // the last failure's box text with its cause
    CString m_strCause;    // why the step that fails next failed, when a lower layer said
    BOOL m_bErrorTold = FALSE;
    IAMStreamSelect* m_pSubtitleSelect = nullptr;  // the splitter's, while its subtitles are drawn
    IKorvoAudioTracks* m_pAudioTracks = nullptr;   // the splitter's, for a file with several
    IKorvoSubtitleOverlay* m_pSubtitleOverlay = nullptr;
    int m_nSubtitleTrack = -1;
    int m_nExternalSubtitle = -1;   // the track of the file beside, -1 when none
    CString m_strExternalSubtitle;  // its file name
    std::mutex m_openMutex;         // guards m_pOpening and m_bOpenCancelled against CancelOpen from other threads
    struct IKorvoGstProbe* m_pOpening = nullptr;
    BOOL m_bOpenCancelled = FALSE;
    // The opening worker: it only calls the splitter's Load and then writes m_hrOpen; the
    // other fields are the user-interface thread's, read by the worker only before it starts.
    std::thread m_openThread;
    IFileSourceFilter* m_pOpenSource = nullptr;
    HRESULT m_hrOpen = E_FAIL;  // read after the join
    CString m_strOpenPath;

    /// Whether the stream that now plays can be recorded, and as what.
    void LearnRecordingType();
    /// Ends the recording; nError is the errno of a write failure (0: an ordinary stop).
    void EndRecording(int nError);
    CString m_strRecordEnded;                // why the stream ended under the recording (told when it stops)
    CPlayerFrame* m_pRecordFrame = nullptr;  // told when the recording ends

    /// Reads a changed stream title from the graph and tells the frame.
    void TakeStreamTitle(CPlayerFrame* pFrame);
    /// The DVD branch of HandleGraphEvents; TRUE when the event was a DVD event.
    BOOL HandleDvdEvent(LONG evCode, LONG_PTR param1, LONG_PTR param2);
    int DvdSubtitleCount() const;
    CString DvdSubtitleText(int nTrack) const;
    int DvdSubtitleTrack() const;
    BOOL DvdSetSubtitleTrack(int nTrack);
    /// The DVD branches of the seeking operations.
    BOOL DvdSeekTo(BOOL bDragging, int nPermille, int& nSeconds);
    BOOL DvdSeekStep(int nPermille, int& nSeconds);
    BOOL DvdPlayAtSeconds(ULONG nSeconds);

    /// The caller's LAV settings, or the defaults when none were handed over (tools).
    const CLavSetup& LavSetup() const;
    const CLavSetup* m_pLavSetup = nullptr;
    const HWND* m_phwndDvdDlg = nullptr;
    BOOL ConnectDecoder(const GUID& major, IBaseFilter* pDecoder, const char16_t* outSplitter,
                        const char16_t* inDecoder, const char16_t* connectFailed);
};
