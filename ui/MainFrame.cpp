/*
 * Runs the player's main window: it builds the menu and bars, starts and stops playback, and keeps
 * title, status bar, controls bar and right pane in step with the player. User actions arrive as
 * rows of one command table or as UM_ messages, and the handlers drive m_player and then post the
 * outcome to the controls bar. Opening media takes two steps: PlayFile starts it on a worker and
 * OnOpenDone finishes it, with the requested path and name held in members in between.
 * StopPlayback undoes a playback and brings the list view back. Full screen takes the splitter
 * apart, so it has to end before the right pane is replaced.
 */
#include "ui/MainFrame.h"
#include "ui/StreamChecksUi.h"

#include <wx/display.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "app/PlayerPrefs.h"
#include "app/WindowPlacement.h"
#include "desktop/AppInstance.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/win/CommandTable.h"
#include "platform/win/Drag.h"
#include "platform/win/Drives.h"
#include "platform/win/KeyRepeat.h"
#include "platform/win/UiWait.h"
#include "platform/win/WinApp.h"
#include "playback/RecordingFile.h"
#include "ui/CommandIds.h"
#include "ui/DesktopLink.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoSplitterView.h"
#include "ui/KorvoVideoView.h"
#include "ui/OpenUrlDlg.h"
#include "ui/dialogs/DialogCommands.h"

namespace {
// OnTimer tells the timers apart by these ids, so they must stay distinct. The progress timer runs
// once a second, the sleep and pointer timers every 250 ms.
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT_PTR kSleepTimer = 3;
constexpr UINT_PTR kPointerTimer = 4;
// In full screen the pointer hides after this long without motion.
constexpr auto kPointerIdle = std::chrono::seconds(2);

// One sleep-timer row: its minutes fixed at compile time, so the row needs no capture.
template <int Minutes>
void SleepFor(CMainFrame& f) {
    f.SetSleepTimer(Minutes);
}
template <int Minutes>
void CheckSleep(CMainFrame& f, CCmdUI& ui) {
    // The checked row is the one whose compile-time minutes equal the timer's, so the rows behave
    // like a radio group without holding any state of their own.
    ui.SetCheck(f.m_sleepTimer.Minutes() == Minutes);
}
}  // namespace

// Null when there is no main window yet or it is of another class, so callers have to test the
// result.
CMainFrame* GetMainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The player is a member of the frame: the pointer must not be kept beyond the frame's life, and
// it is null when there is no frame.
CLavPlayer* GetPlayer() {
    if (CMainFrame* pFrame = GetMainFrame()) return &pFrame->m_player;
    return nullptr;
}

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_MESSAGE(UM_GRAPH_EVENT, OnGraphEvent)
ON_MESSAGE(UM_OPEN_DONE, OnOpenDone)
ON_MESSAGE(UM_PLAY_FILE, OnPlayFile)
ON_MESSAGE(UM_PLAY_DVD, OnPlayDvd)
ON_MESSAGE(UM_PLAY_CD, OnPlayCd)
ON_MESSAGE(UM_STOP, OnStopMsg)
ON_MESSAGE(UM_TOGGLE_PAUSE, OnTogglePause)
ON_MESSAGE(UM_SEEK_DRAG, OnSeekDrag)
ON_MESSAGE(UM_SEEK_STEP, OnSeekStep)
ON_MESSAGE(UM_SET_VOLUME, OnSetVolume)
ON_MESSAGE(UM_TOGGLE_MUTE, OnToggleMute)
ON_MESSAGE(UM_TOGGLE_RECORD, OnToggleRecord)
ON_MESSAGE(UM_SHOW_LEFT_PANE, OnShowLeftPane)
ON_MESSAGE(UM_STATIONS_FAILED, OnStationsFailed)
ON_MESSAGE(UM_STATIONS_BUILT, OnStationsBuilt)
ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChange)
ON_WM_TIMER()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// One table serves the menu bar, command execution, the update of menu states and CtrlKeyCommand,
// so a new command needs just a row here. The table is static and built on first use; its
// functions get the frame as an argument and must not capture one. The trailing true stands on the
// rows whose update function sets a check mark.
const CCommandTable<CMainFrame>& CMainFrame::Commands() {
    using F = CMainFrame;
    // Rows before the first popup are commands on no menu.
    static const CCommandTable<CMainFrame> table = {
        {ID_NOTHING, u"", u"", [](F&) {}},
        {ID_POPUP, u"&File"},
        {ID_FILE_OPEN, u"&Open Media File...", u"Ctrl+O", [](F& f) { f.OnFileOpen(); }},
        {ID_OPEN_URL, u"Open Media URL", u"", [](F& f) { f.OnOpenUrl(); }},
        {ID_SEPARATOR, u""},
        {ID_SAVE_CONTENTS, u"Save Contents", u"",
         [](F& f) {
             // Without an active document of the right type the command does nothing.
             if (CKorvoDoc* pDoc = f.GetKorvoDoc()) pDoc->OnSaveContents();
         }},
        {ID_SEPARATOR, u""},
        {ID_APP_EXIT, u"E&xit", u"", [](F& f) { f.GetFrameWx()->Close(); }},
        {ID_POPUP, u"&View"},
        {ID_VIEW_STATUS_BAR, u"&Status Bar", u"", [](F& f) { f.ToggleStatusBar(); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_wndStatusBar.GetWx() && f.m_wndStatusBar.GetWx()->IsShown()); }, true},
        {ID_VIEW_FULL_SCREEN, u"Full Screen", u"F11", [](F& f) { f.SetFullScreen(!f.IsFullScreen()); },
         [](F& f, CCmdUI& ui) {
             CKorvoApp* pApp = GetKorvoApp();
             // Leaving full screen stays possible whatever the player does. Entering it needs a
             // video view and an open player, the same condition SetFullScreen tests again.
             ui.Enable(f.IsFullScreen() || (pApp && pApp->m_hwndVideoView && f.m_player.GetState() != PS_CLOSED));
             ui.SetCheck(f.IsFullScreen());
         },
         true},
        {ID_POPUP, u"&Play"},
        {ID_PLAY_NEXT, u"Next", u"Ctrl+Right", [](F& f) { f.GoNext(); },
         [](F& f, CCmdUI& ui) { ui.Enable(f.CanGoNext()); }},
        {ID_PLAY_PREVIOUS, u"Previous", u"Ctrl+Left", [](F& f) { f.GoPrevious(); },
         [](F& f, CCmdUI& ui) { ui.Enable(f.CanGoPrevious()); }},
        {ID_SEPARATOR, u""},
        {ID_PLAY_ON, u"Play On", u"", [](F& f) { f.SetPlayOn(!f.m_prefs.bPlayOn); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_prefs.bPlayOn); }, true},
        {ID_PLAY_REPEAT_OFF, u"Repeat Off", u"", [](F& f) { f.SetRepeat(RepeatMode::Off); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_prefs.repeat == RepeatMode::Off); }, true},
        {ID_PLAY_REPEAT_ONE, u"Repeat One", u"", [](F& f) { f.SetRepeat(RepeatMode::One); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_prefs.repeat == RepeatMode::One); }, true},
        {ID_PLAY_REPEAT_ALL, u"Repeat All", u"", [](F& f) { f.SetRepeat(RepeatMode::All); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_prefs.repeat == RepeatMode::All); }, true},
        {ID_PLAY_SHUFFLE, u"Shuffle", u"", [](F& f) { f.SetShuffle(!f.m_prefs.bShuffle); },
         [](F& f, CCmdUI& ui) { ui.SetCheck(f.m_prefs.bShuffle); }, true},
        {ID_SEPARATOR, u""},
        {ID_PLAY_FASTER, u"Faster", u"Ctrl+]", [](F& f) { f.ChangeRate(+1); },
         [](F& f, CCmdUI& ui) {
             // The row greys out at the top of the rate range as well as for media whose rate
             // cannot change; Slower does the same at the bottom.
             ui.Enable(f.m_player.CanChangeRate() && f.m_player.GetRate() < CLavPlayer::kMaxRate);
         }},
        {ID_PLAY_SLOWER, u"Slower", u"Ctrl+[", [](F& f) { f.ChangeRate(-1); },
         [](F& f, CCmdUI& ui) {
             ui.Enable(f.m_player.CanChangeRate() && f.m_player.GetRate() > CLavPlayer::kMinRate);
         }},
        {ID_PLAY_NORMAL_SPEED, u"Normal Speed", u"Ctrl+=", [](F& f) { f.ChangeRate(0); },
         [](F& f, CCmdUI& ui) { ui.Enable(f.m_player.CanChangeRate() && f.m_player.GetRate() != 1.0); }},
        {ID_POPUP, u"&Tools"},
        {ID_TOOLS_EXPORT, u"Export", u"", [](F& f) { korvocmd::Export(f.GetKorvoDoc(), &f); }},
        {ID_TOOLS_IMPORT, u"Import", u"", [](F& f) { korvocmd::Import(f.GetKorvoDoc(), &f); }},
        {ID_SEPARATOR, u""},
        {ID_TOOLS_UPDATE_RADIO_DATABASE, u"Update Radio Station Database", u"",
         [](F& f) { korvocmd::UpdateRadioDatabase(f.GetKorvoDoc(), &f); }},
        {ID_TOOLS_SEARCH_RADIO_STATIONS, u"Search For Radio Stations", u"",
         [](F& f) { korvocmd::SearchRadioStations(f.GetKorvoDoc(), &f); }},
        {ID_SEPARATOR, u""},
        {ID_TOOLS_SLEEP_OFF, u"Sleep Timer Off", u"", &SleepFor<0>, &CheckSleep<0>, true},
        {ID_TOOLS_SLEEP_15, u"Sleep Timer 15 Minutes", u"", &SleepFor<15>, &CheckSleep<15>, true},
        {ID_TOOLS_SLEEP_30, u"Sleep Timer 30 Minutes", u"", &SleepFor<30>, &CheckSleep<30>, true},
        {ID_TOOLS_SLEEP_60, u"Sleep Timer 60 Minutes", u"", &SleepFor<60>, &CheckSleep<60>, true},
        {ID_TOOLS_SLEEP_90, u"Sleep Timer 90 Minutes", u"", &SleepFor<90>, &CheckSleep<90>, true},
        {ID_POPUP, u"Setup"},
        {ID_SETUP_FONT_LEFT_PANE, u"Font - Left Pane...", u"",
         [](F& f) { korvocmd::FontLeftPane(f.GetKorvoDoc(), &f); }},
        {ID_SETUP_FONT_RIGHT_PANE, u"Font - Right Pane...", u"",
         [](F& f) { korvocmd::FontRightPane(f.GetKorvoDoc(), &f); }},
        {ID_SETUP_FOLDER_LOCATIONS, u"Folder Locations...", u"",
         [](F& f) { korvocmd::FolderLocations(f.GetKorvoDoc(), &f); }},
        {ID_SETUP_LAV, u"LAV Setup...", u"", [](F& f) { korvocmd::LavSetup(f.GetKorvoDoc(), &f); }},
        {ID_SETUP_CHECK_FOR_UPDATES, u"Check For Updates", u"",
         [](F& f) { korvocmd::CheckForUpdates(f.GetKorvoDoc()); }},
        {ID_POPUP, u"&CD-DVD"},
        {ID_CDDVD_PLAY_DVD, u"Play DVD", u"", [](F& f) { f.OnPlayDvdCommand(); },
         [](F& f, CCmdUI& ui) { f.OnUpdatePlayDvd(ui); }},
        {ID_CDDVD_DVD_NAVIGATION, u"DVD Navigation", u"", [](F& f) { f.OnDvdNavigation(); },
         [](F& f, CCmdUI& ui) { f.OnUpdateDvdNavigation(ui); }},
        {ID_CDDVD_PLAY_CD, u"Play CD", u"", [](F& f) { f.OnPlayCdCommand(); },
         [](F& f, CCmdUI& ui) { f.OnUpdatePlayCd(ui); }},
        {ID_POPUP, u"&Help"},
        {ID_HELP_KORVO, u"Korvo Help", u"", [](F&) { korvocmd::Help(); }},
        {ID_APP_ABOUT, u"&About Korvo...", u"", [](F& f) { korvocmd::About(&f); }},
    };
    return table;
}

std::vector<CMenuPopupDef> CMainFrame::MenuBar() { return Commands().MenuBar(); }

UINT CMainFrame::CtrlKeyCommand(int keyCode) {
    // the Play menu's: the other menus' keys are left to the menu bar (Ctrl+O opens a dialog
    // that keeps the key's release from the frame)
    for (const auto& row : Commands().Rows()) {
        // The range test relies on the numeric order of the command ids: an id outside
        // ID_PLAY_NEXT to ID_PLAY_ON is never matched here, even if its row has a Ctrl key. Rows
        // without an accelerator text are skipped before parsing.
        if (row.nID < ID_PLAY_NEXT || row.nID > ID_PLAY_ON || !row.pszAccel || !*row.pszAccel) continue;
        wxAcceleratorEntry accel;
        // The flags must be Ctrl alone, so Ctrl+Shift combinations don't match. For the Right
        // arrow key, the text "Ctrl+Right" parses to wxACCEL_CTRL with that key code and the
        // result is ID_PLAY_NEXT.
        if (accel.FromString(wxString::FromUTF8(CString(row.pszAccel).ToUtf8())) && accel.GetFlags() == wxACCEL_CTRL &&
            accel.GetKeyCode() == keyCode)
            return row.nID;
    }
    // 0 means the key is not the frame's, and the key hook in OnCreate then lets it travel on.
    return 0;
}

CKorvoDoc* CMainFrame::GetKorvoDoc() const { return dynamic_cast<CKorvoDoc*>(GetActiveDocument()); }

void CMainFrame::ToggleStatusBar() {
    if (m_wndStatusBar.GetWx()) ShowControlBar(&m_wndStatusBar, !m_wndStatusBar.GetWx()->IsShown());
}

// The frame's own table goes first; an id it does not execute falls through to the base class.
BOOL CMainFrame::OnCmdMsg(UINT nID) {
    if (Commands().Execute(*this, nID)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID);
}

BOOL CMainFrame::OnUpdateCommand(CCmdUI& cmdUI) { return Commands().Update(*this, cmdUI.m_nID, cmdUI) ? TRUE : FALSE; }

// The resource id is ignored, because the menu is generated from the command table. The last
// argument is the size the window has until RestorePlacement applies a saved one.
BOOL CMainFrame::LoadFrameFromResource(UINT, CCreateContext* pContext) {
    return LoadFrame(u"KORVO", MenuBar(), pContext, {1000, 700});
}

int CMainFrame::OnCreate(CCreateContext* pContext) {
    // The base class has to create the window before the bars can be made its children. Any -1
    // from here on reports the creation as failed.
    if (CFrameWnd::OnCreate(pContext) == -1) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
    if (!m_wndControlsBar.Create(
            this, CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | WS_TABSTOP, 131))
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndControlsBar.m_dwAllowed = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
    DockControlBar(&m_wndControlsBar, CBRS_ALIGN_TOP);
    ShowControlBar(&m_wndControlsBar, TRUE);
    // The status bar is created but starts hidden. RestorePlacement shows it when the saved
    // placement says so.
    ShowControlBar(&m_wndStatusBar, FALSE);
    // The player is given the address of a field of the application object, not its value.
    // OnWxDestroyed takes it back, as it does with the setup pointer into the document.
    if (CKorvoApp* pApp = GetKorvoApp()) m_player.SetDvdDialogSlot(&pApp->m_hwndDvdDlg);
    // The preferences must be loaded before KeepVolume, which takes its volume from them.
    m_prefs.Load(CPlayerPrefs::DefaultPath());
    m_player.KeepVolume(CPlayerPrefs::KeepVolume(), m_prefs.nVolume);
    // The document stops playback through us before it asks to save.
    if (auto* pDoc = dynamic_cast<CKorvoDoc*>(pContext ? pContext->m_pCurrentDoc : nullptr)) {
        m_player.SetLavSetup(&pDoc->m_lavSetup);
        // The callbacks capture the window handle and look the frame up when they run. If the
        // frame is gone by then, the lookup or the cast gives null and nothing happens, where a
        // captured this would dangle.
        HWND hWnd = m_hWnd;
        pDoc->m_fnStopPlayback = [hWnd] {
            if (auto* pFrame = dynamic_cast<CMainFrame*>(CWnd::FromHandle(hWnd))) pFrame->StopPlayback(FALSE);
        };
        // any removed volume stops a disc that plays
        pDoc->m_fnStopDiscPlayback = [hWnd] {
            auto* pFrame = dynamic_cast<CMainFrame*>(CWnd::FromHandle(hWnd));
            // Files and streams are left alone: the callback stops playback just for a DVD or CD
            // graph.
            if (pFrame && (pFrame->m_player.IsDvdGraph() || pFrame->m_player.IsCdGraph())) pFrame->StopPlayback(FALSE);
        };
    }
    StartDriveMonitor(m_hWnd);
    // The panes' own keys come before the menu's: a list takes Ctrl+Left for itself. The
    // menu's Ctrl keys are the frame's first.
    if (wxFrame* pWx = GetFrameWx()) {
        HWND hWnd = m_hWnd;
        pWx->Bind(wxEVT_CHAR_HOOK, [hWnd](wxKeyEvent& e) {
            auto* p = dynamic_cast<CMainFrame*>(CWnd::FromHandle(hWnd));
            // The modifiers must equal Ctrl exactly; any other combination gives 0 and is not
            // looked up.
            const UINT nID = p && e.GetModifiers() == wxMOD_CONTROL ? CtrlKeyCommand(e.GetKeyCode()) : 0;
            // A key that is not the frame's is skipped, so the focused pane gets it. An
            // auto-repeat of one that is gets swallowed without running the command, so holding
            // Ctrl+Right moves on by one item and the list does not see the repeats either.
            if (!nID || IsKeyRepeat(e)) return e.Skip(nID == 0);
            p->OnCmdMsg(nID);
        });
    }
    // Made last, when bars, preferences and player are set up. OnWxDestroyed resets it, which is
    // why OnStreamTitle and OnSeeked test the pointer.
    m_pDesktop = std::make_unique<CDesktopLink>(*this);
    return 0;
}

void CMainFrame::RestorePlacement() {
    wxFrame* pFrame = GetFrameWx();
    if (!pFrame) return;
    CWindowPlacement place;
    place.Load(CWindowPlacement::DefaultPath());
    // The display is picked by the centre of the saved window, not its corner: x 100, y 50 and
    // size 1000 by 700 give the point (600, 400). A window that overlaps two screens thus goes to
    // the one holding its middle.
    const int nDisplay =
        wxDisplay::GetFromPoint(place.bValid ? wxPoint(place.x + place.cx / 2, place.y + place.cy / 2) : wxPoint(0, 0));
    // If no display holds the point, for instance because a monitor was unplugged, the first
    // display supplies the area and the window is centred below instead of placed.
    const wxRect screen = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
    wxSize size = place.bValid ? wxSize(place.cx, place.cy) : pFrame->GetSize();
    // The size is cut down to the screen before the position is clamped. That keeps the upper
    // bound of both clamps at or above the lower one, which std::clamp requires.
    size.DecTo(screen.GetSize());
    if (place.bValid && nDisplay != wxNOT_FOUND) {
        // never off the screen it was on
        const int x = std::clamp(place.x, screen.x, screen.GetRight() - size.x + 1);
        const int y = std::clamp(place.y, screen.y, screen.GetBottom() - size.y + 1);
        pFrame->SetSize(x, y, size.x, size.y);
    } else {
        pFrame->SetSize(size);
        pFrame->CentreOnScreen();
    }
    // a window manager may place the first window of a program itself: once shown, it goes
    // where it belongs
    const wxPoint target = pFrame->GetPosition();
    // The count is shared so that the handler can lower it although its captures are const. After
    // two counted moves the handler just passes events on, so the user can move the window freely
    // and the correcting Move cannot loop.
    auto pending = std::make_shared<int>(2);  // the first placements after showing
    pFrame->Bind(wxEVT_MOVE, [pFrame, target, pending](wxMoveEvent& event) {
        event.Skip();
        if (*pending <= 0 || !pFrame->IsShown() || pFrame->IsMaximized()) return;
        --*pending;
        // The correction is put off until the current move event has been handled, rather than
        // moving the window from inside its own move handler.
        if (pFrame->GetPosition() != target) pFrame->CallAfter([pFrame, target] { pFrame->Move(target); });
    });
    // Maximizing comes after the normal size and position are set, so the target above is the
    // normal position. Moves while maximized are neither counted nor corrected.
    if (place.bValid && place.bMaximized) pFrame->Maximize();
    if (place.bValid && m_wndStatusBar.GetWx()) ShowControlBar(&m_wndStatusBar, place.bStatusBar);
    // A width of 0 or less leaves the splitter as it is. Otherwise the splitter column and the
    // view's own m_nLeftWidth are set together, so the two agree.
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView && place.nLeftWidth > 0) {
        pApp->m_pSplitterView->m_wndSplitter.SetColumnInfo(0, place.nLeftWidth, 50);
        pApp->m_pSplitterView->m_wndSplitter.RecalcLayout();
        pApp->m_pSplitterView->m_nLeftWidth = place.nLeftWidth;
    }
}

void CMainFrame::SavePlacement() {
    wxFrame* pFrame = GetFrameWx();
    if (!pFrame) return;
    CWindowPlacement place;
    place.bMaximized = pFrame->IsMaximized();
    const wxRect rect = pFrame->GetRect();
    place.x = rect.x;
    place.y = rect.y;
    place.cx = rect.width;
    place.cy = rect.height;
    place.bStatusBar = m_wndStatusBar.GetWx() && m_wndStatusBar.GetWx()->IsShown();
    // While the left pane is hidden its column width is not taken, and nLeftWidth keeps the
    // default of CWindowPlacement.
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView && !pApp->m_pSplitterView->IsLeftPaneHidden()) {
        int cxCur = 0, cxMin = 0;
        pApp->m_pSplitterView->m_wndSplitter.GetColumnInfo(0, cxCur, cxMin);
        place.nLeftWidth = cxCur;
    }
    place.Save(CWindowPlacement::DefaultPath());
}

void CMainFrame::SavePlayerPrefs() {
    // With the volume not kept, the value loaded at the start is written back unchanged.
    if (CPlayerPrefs::KeepVolume()) m_prefs.nVolume = m_player.GetStartVolume();
    m_prefs.Save(CPlayerPrefs::DefaultPath());
}

BOOL CMainFrame::OnCloseQuery() {
    // Placement and preferences are saved before the document may ask its question, so they are
    // already on disk while the prompt is open.
    SavePlacement();
    SavePlayerPrefs();
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pDoc) pApp->m_pDoc->SaveModified();
    return TRUE;  // the prompt cannot cancel the exit
}

void CMainFrame::OnActivate(bool bActive) {
    // a window that holds the pointer (a drag, the tree's move mode) keeps the keyboard too
    if (bActive && !GetCaptureWx()) FocusRightPane();
}

void CMainFrame::OnFileOpen() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return;
    wxFileDialog dialog(GetFrameWx(), wxFileSelectorPromptStr, wxString::FromUTF8(pDoc->m_strVideoFolder.ToUtf8()),
                        wxEmptyString,
                        "Media Files (*.avi;*.mp4;*.mkv;*.mp3;*.flv;*.wmv)|*.avi;*.mp4;*.mkv;*.mp3;*.flv;*.wmv|"
                        "CD Images (*.cue)|*.cue;*.CUE|All Files (*.*)|*.*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // The names are cleared after this test, so a cancelled dialog leaves the title data of the
    // current media untouched.
    if (dialog.ShowModal() != wxID_OK) return;
    // the title names what plays: a name left from a list item is not this file's
    m_strMediaPath.Empty();
    m_strMediaName.Empty();
    OpenMediaPath(CString::FromUtf8(dialog.GetPath().utf8_string()));
}

void CMainFrame::OnOpenUrl() {
    if (!GetKorvoDoc()) return;
    COpenUrlDlg dialog(this);
    dialog.m_strUrl = COpenUrlDlg::kSampleUrl;
    if (dialog.DoModal() != IDOK || dialog.m_strUrl.IsEmpty()) return;
    if (const CString refusal = UrlRefusal(dialog.m_strUrl, true); !refusal.IsEmpty()) {
        AfxMessageBox(refusal);
    } else {
        m_strMediaName.Empty();
        PlayFile(dialog.m_strUrl);
    }
}

// An empty result means the target may be played; otherwise it is the text to show. The scheme is
// tested just for URLs, the playlist endings for local paths too.
CString CMainFrame::UrlRefusal(const CString& target, bool bUrl) {
    CString lower = target;
    lower.MakeLower();
    if (bUrl && lower.Find(u"http://") < 0 && lower.Find(u"https://") < 0 && lower.Find(u"rtsp://") < 0 &&
        lower.Find(u"rtspt://") < 0)
        return u"Invalid URL - no http://, https://, rtsp:// or rtspt://.";
    if (lower.Find(u".pls") >= 0) return u"Use Tools-Import for a .pls file.";
    // ".m3u" is also found inside ".m3u8", so the longer ending is ruled out: "live.m3u8" plays,
    // "list.m3u" is refused.
    if (lower.Find(u".m3u") >= 0 && lower.Find(u".m3u8") < 0) return u"Use Tools-Import for a .m3u file.";
    return CString();
}

void CMainFrame::PlayUri(const std::string& uri) {
    // An empty path means the URI could not be turned into a local target. The URI itself is then
    // passed on, and PlayFromOutside sees its "://" and judges it as a URL.
    const std::string path = CAppInstance::UriTarget(uri);
    // a file:// URI of another host stays a URI, which is refused with the reason
    PlayFromOutside(CString::FromUtf8(path.empty() ? uri : path));
}

void CMainFrame::PlayFromOutside(const CString& target) {
    if (!GetKorvoDoc() || target.IsEmpty()) return;
    const bool bUrl = target.Find(u"://") >= 0;
    if (const CString refusal = UrlRefusal(target, bUrl); !refusal.IsEmpty()) {
        AfxMessageBox(refusal);
        return;
    }
    // the title names what plays, not an item of the list
    m_strMediaPath.Empty();
    m_strMediaName.Empty();
    // A folder is handled completely in this block: it either plays as a DVD or ends with a
    // message, and never reaches OpenMediaPath.
    if (!bUrl && DirectoryExists(target)) {
        // A DVD's folder, or the folder that holds its VIDEO_TS.
        for (const CString& folder : {target, PathJoin(target, u"VIDEO_TS")})
            if (FileExists(PathJoin(folder, u"VIDEO_TS.IFO"))) {
                PlayDvd(PathJoin(folder, CString()));
                return;
            }
        CString text;
        text.Format(u"%s is a folder without a DVD.", target);
        AfxMessageBox(text);
        return;
    }
    OpenMediaPath(target);
}

// ---- playback

CString CMainFrame::TitleForPath(const CString& path, const CString& format, const CString& bare) {
    // A local path splits at its last separator ("/" here, "\\" as well); a URL shows in full.
    int slash = path.ReverseFind(u'\\');
    // For "/music/a.mp3" the last separator is at 6, so Mid(7) gives "a.mp3" for the format. A URL
    // skips the "/" search; without a backslash the index stays -1 and the whole text is used.
    if (path.Find(u"://") < 0) slash = std::max(slash, path.ReverseFind(u'/'));
    if (slash == 0) return bare;
    CString title;
    title.Format(format, slash < 0 ? path : path.Mid(slash + 1));
    return title;
}

// Supplies the window to draw in, its owner and the client area through the reference parameters;
// they are complete only when the result is TRUE. Video gets a video view in the right pane, sound
// alone gets the list view.
BOOL CMainFrame::SetVideoWindow(BOOL bHasVideo, BOOL bHasAudio, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) {
    SetFullScreen(false);  // the panes may be swapped: only in the split layout
    CKorvoApp* pApp = GetKorvoApp();
    if (bHasVideo) {
        if (!pApp || !pApp->m_pSplitterView) {
            AfxMessageBox(u"ERROR Video Window not accessable.");
            return FALSE;
        }
        if (!pApp->m_pSplitterView->ReplaceView(RUNTIME_CLASS(CKorvoVideoView))) {
            AfxMessageBox(u"ERROR could not create VideoView Window");
            return FALSE;
        }
        // The handle has to be read after ReplaceView, since that call creates the view it belongs
        // to.
        hwndVideo = pApp->m_hwndVideoView;
        CWnd* pVideo = CWnd::FromHandle(hwndVideo);
        if (!pVideo) {
            AfxMessageBox(u"VideoView Window not created.");
            return FALSE;
        }
        CRect rect;
        pVideo->GetClientRect(&rect);
        rcClient = RECT{rect.left, rect.top, rect.right, rect.bottom};
    } else {
        // Media with neither picture nor sound is refused without a message box.
        if (!bHasAudio) return FALSE;
        // A video that played before still holds the right pane: sound plays over the list.
        if (pApp && !pApp->m_hwndListView && pApp->m_pSplitterView)
            pApp->m_pSplitterView->ReplaceView(RUNTIME_CLASS(CKorvoListView));
        hwndVideo = pApp ? pApp->m_hwndListView : nullptr;
        CWnd* pList = CWnd::FromHandle(hwndVideo);
        if (!pList) {
            AfxMessageBox(u"ListView Video Window not available.");
            return FALSE;
        }
        CRect rect;
        pList->GetClientRect(&rect);
        rcClient = RECT{rect.left, rect.top, rect.right, rect.bottom};
    }
    hwndOwner = m_hWnd;
    return TRUE;
}

// TRUE means that the opening has begun, not that anything plays. The outcome comes later through
// OnOpenDone. The name for the title is taken from m_strMediaName, so callers set or clear that
// first.
BOOL CMainFrame::PlayFile(const CString& path) {
    // The player takes one opening at a time; the one under way keeps the window meanwhile.
    if (m_player.IsOpening()) return FALSE;
    // Notes of the previous media are dropped before the new opening starts, because OnOpenDone
    // shows whatever has been put into them by then.
    m_strRecordingNote.Empty();
    m_bBufferingShown = false;
    m_strOutputNote.Empty();
    // Must run before BeginPlayFile, while the player is still in the state it had before this
    // opening.
    m_resume.BeforePlay(path, m_player);
    if (path.Find(u"://") >= 0) {
        CString text;
        text.Format(u"Opening %s ... (Esc cancels)", path);
        m_wndStatusBar.SetPaneText(0, text);
    }
    if (!m_player.BeginPlayFile(path, this, m_hWnd)) {
        OpeningFailed();
        return FALSE;
    }
    // The splitter opens the source on the player's worker; UM_OPEN_DONE goes on from here.
    m_strOpeningPath = path;
    // The name is stored next to the path because another request may overwrite m_strMediaName
    // while the worker is busy.
    m_strOpeningName = m_strMediaName;
    CString text;
    text.Format(u"Opening %s ...", path);
    // The wait lasts as long as this object, and its callback cancels the opening. OnOpenDone ends
    // it by resetting the pointer.
    m_pOpeningWait = std::make_unique<CUiWaitScope>(text, [this] { m_player.CancelOpen(); });
    return TRUE;
}

LRESULT CMainFrame::OnOpenDone(WPARAM, LPARAM) {
    // Comes before the first return, so the wait ends whether the opening succeeded, failed or was
    // given up.
    m_pOpeningWait.reset();
    // An opening given up meanwhile (the graph torn down) has nothing left to finish.
    if (!m_player.IsOpening()) return 0;
    const CString path = m_strOpeningPath;
    m_strMediaName = m_strOpeningName;  // a request refused meanwhile may have named another
    if (!m_player.FinishPlayFile(this)) {
        OpeningFailed();
        return 0;
    }
    StartProgressTimer();
    // Path and name of what really plays are kept apart from the requested ones;
    // RecordingStationName builds on them.
    m_strPlayingPath = path;
    m_strPlayingName = m_strMediaName;
    // The name may come from a playlist or a station list, the path from a download: neither
    // may disguise itself.
    m_strPlayingTitle =
        PlainName(!m_strMediaName.IsEmpty() ? m_strMediaName : TitleForPath(path, u"KORVO:  %s", u"KORVO"));
    SetWindowText(m_strPlayingTitle);
    CString status = m_resume.AfterPlay(path, m_player);
    // At this point the text can come only from a resume, so a non-empty one means the position
    // has jumped and the desktop link has to hear of it.
    if (!status.IsEmpty()) OnSeeked();  // resumed where it was left
    if (status.IsEmpty()) status = m_strRecordingNote;
    // An output note wins over a resume note, which wins over a recording note. The stream title
    // below fills the status bar only when all three are empty.
    if (!m_strOutputNote.IsEmpty()) status = m_strOutputNote;
    // A stream may have told its title while the graph started: keep it shown.
    if (!m_player.GetStreamTitle().IsEmpty()) {
        SetWindowText(m_strPlayingTitle + u" - " + m_player.GetStreamTitle());
        if (status.IsEmpty()) status = u"Now playing: " + m_player.GetStreamTitle();
    }
    m_wndStatusBar.SetPaneText(0, status);
    m_strRecordingNote.Empty();
    FocusRightPane();
    return 0;
}

// Shared by an opening that cannot begin and one that cannot be finished. A cancelled opening gets
// its own text instead of the player's failure text. The list view comes back because a video view
// may still fill the right pane.
void CMainFrame::OpeningFailed() {
    // Whatever played before is gone too: title, timer and bar say so.
    StopProgressTimer();
    if (m_player.OpenWasCancelled())
        m_wndStatusBar.SetPaneText(0, u"Opening cancelled.");
    else
        m_wndStatusBar.SetPaneText(0, m_player.GetFailureText());
    SetWindowText(u"KORVO");
    m_strMediaPath.Empty();
    m_strMediaName.Empty();
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView)
        pApp->m_pSplitterView->ReplaceView(RUNTIME_CLASS(CKorvoListView));
    FocusRightPane();
}

void CMainFrame::OnStreamTitle(const CString& strTitle) {
    // Built from the stored base title and not from the current window text, so each new title
    // replaces the last instead of being appended to it.
    SetWindowText(m_strPlayingTitle + u" - " + strTitle);
    // During a wait for the buffer the title shows when the wait is over.
    if (m_bBufferingShown)
        m_strBeforeBuffering = u"Now playing: " + strTitle;
    else
        m_wndStatusBar.SetPaneText(0, u"Now playing: " + strTitle);
    if (m_pDesktop) m_pDesktop->OnStreamTitle(strTitle);
}

// Jumps made by a resume, by the slider and by seek steps all report here after they succeed.
void CMainFrame::OnSeeked() {
    if (m_pDesktop) m_pDesktop->OnSeeked();
}

void CMainFrame::OnBuffering(int nPercent) {
    // The graph tells only while playback waits for the buffer (below 100) and when it goes on.
    if (nPercent < 100) {
        // Only the first report of a wait saves the pane's text. With 20, 60 and 100 arriving, the
        // text from before 20 is saved, 60 leaves it alone and 100 restores it; saving at 60 would
        // keep "Buffering 20%" instead.
        if (!m_bBufferingShown) m_strBeforeBuffering = m_wndStatusBar.GetPaneText(0);
        m_bBufferingShown = true;
        CString text;
        text.Format(u"Buffering %d%%", nPercent);
        m_wndStatusBar.SetPaneText(0, text);
    } else if (m_bBufferingShown) {
        m_bBufferingShown = false;
        m_wndStatusBar.SetPaneText(0, m_strBeforeBuffering);
    }
}

// bAtEnd separates media that ran out from a stop on request. Only at the end may the next CD
// track or PlayOnAtEnd take over, and then the cleanup below is skipped. With nothing open the
// call does nothing.
void CMainFrame::StopPlayback(BOOL bAtEnd) {
    if (m_player.IsOpening()) {
        m_player.CancelOpen();  // the opening then ends as stopped
        return;
    }
    if (m_player.GetState() == PS_CLOSED) return;
    if (bAtEnd && m_bCdPlaylist) {
        PlayNextCdTrack();
        return;
    }
    if (bAtEnd && PlayOnAtEnd()) return;
    // The left pane has to be back in the splitter before ReplaceView at the end swaps the right
    // one.
    SetFullScreen(false);
    // Needs the player while it still has its media, so it precedes CleanPlayback.
    m_resume.BeforeStop(m_player, bAtEnd);
    m_bCdPlaylist = FALSE;
    m_nCdTrack = -1;
    m_CdTracks.RemoveAll();
    // Emptied first, so that a text found here after CleanPlayback comes from a recording that
    // ended during the cleanup. That text is then shown in place of an empty status bar.
    m_strRecordingNote.Empty();
    if (!m_player.CleanPlayback()) return;
    m_bBufferingShown = false;
    StopProgressTimer();
    SetWindowText(u"KORVO");
    m_wndStatusBar.SetPaneText(0, m_strRecordingNote);
    m_strRecordingNote.Empty();
    m_strMediaPath.Empty();
    m_strMediaName.Empty();
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pSplitterView)
        pApp->m_pSplitterView->ReplaceView(RUNTIME_CLASS(CKorvoListView));
}

CString CMainFrame::RecordingStationName() const {
    // A name from a list is preferred; the address serves when there is none.
    if (!m_strPlayingName.IsEmpty()) return m_strPlayingName;
    // "scheme://host:port/path": the host
    CString host = m_strPlayingPath;
    const int scheme = host.Find(u"://");
    if (scheme >= 0) host = host.Mid(scheme + 3);
    for (const char16_t* stop : {u"/", u"?", u":"})
        if (const int at = host.Find(stop); at >= 0) host = host.Left(at);
    return host;
}

void CMainFrame::ToggleRecording() {
    if (m_player.IsRecording()) {
        m_player.StopRecording();  // OnRecordingStopped tells the bar and the status bar
        return;
    }
    if (!m_player.CanRecord()) {
        // The button has already changed by itself, so it is set back to not recording.
        PostToControlsBar(UM_BAR_RECORDING, 0, 0);
        return;
    }
    // The toggle pops out again, and the reason shows in the status bar and a box.
    auto refuse = [this](const CString& text) {
        PostToControlsBar(UM_BAR_RECORDING, 0, 0);
        m_wndStatusBar.SetPaneText(0, text);
        AfxMessageBox(text);
    };
    const CString folder = GetMusicFolder();
    CString strError;
    CString text;
    // The folder is made before a file name is chosen in it. Both failures go through refuse,
    // which resets the button before the message box blocks.
    if (!EnsureFolder(folder, strError)) {
        text.Format(u"Recording could not start: the folder %s cannot be made (%s).", folder, strError);
        refuse(text);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const CString path = NewRecordingPath(folder, RecordingStationName(), local, m_player.GetRecordExt());
    if (!m_player.StartRecording(path, TRUE, this, strError)) {
        text.Format(u"Recording could not start: %s cannot be written (%s).", path, strError);
        refuse(text);
        return;
    }
    PostToControlsBar(UM_BAR_RECORDING, 0, 1);
    // Shows the file name alone. Without a "/" ReverseFind gives -1, and Mid(0) keeps the whole
    // text.
    m_wndStatusBar.SetPaneText(0, u"Recording started: " + path.Mid(path.ReverseFind(u'/') + 1));
}

void CMainFrame::OnPlaybackProblem(const CString& strText, BOOL bEnded) {
    if (bEnded) {
        // Read before StopPlayback, which ends the recording and would make the answer FALSE.
        const BOOL bRecording = m_player.IsRecording();
        StopPlayback(FALSE);
        if (bRecording) return;  // the recording's note says why it stopped
    } else {
        m_strOutputNote = strText;  // PlayFile shows it when the media has started
    }
    m_wndStatusBar.SetPaneText(0, strText);
}

void CMainFrame::OnRecordingStopped(const CString& strFile, LONGLONG nBytes, const CString& strError,
                                    const CString& strEnded) {
    // The button is reset first, whatever the reason for the stop was. The tests below go from
    // special to general: without an error, zero bytes wins over a given reason, and a write error
    // is the one case that names the full path and opens a box.
    PostToControlsBar(UM_BAR_RECORDING, 0, 0);
    const CString name = strFile.Mid(strFile.ReverseFind(u'/') + 1);
    CString text;
    if (strError.IsEmpty() && nBytes == 0)
        text = u"Recording stopped: nothing was received, no file was made";
    else if (strError.IsEmpty() && !strEnded.IsEmpty())
        text = u"Recording stopped: " + name + u" (" + strEnded + u")";
    else if (strError.IsEmpty())
        text = u"Recording stopped: " + name;
    else
        text.Format(u"Recording stopped: writing %s failed (%s). Playback goes on.", strFile, strError);
    // A stop or a change of media clears the status bar after this: it shows the note then.
    m_strRecordingNote = text;
    m_wndStatusBar.SetPaneText(0, text);
    if (!strError.IsEmpty()) AfxMessageBox(text);
}

void CMainFrame::StartProgressTimer() {
    if (m_player.GetState() != PS_RUNNING) return;
    SetTimer(kProgressTimer, 1000);
    // UM_BAR_STARTED has to be posted before the volume, because the bar's start value would
    // otherwise replace it.
    PostToControlsBar(UM_BAR_STARTED, 0, 0);
    // the bar starts at 50 %; a kept volume moves it
    if (m_player.GetVolume() != 50) PostToControlsBar(UM_BAR_VOLUME, 0, m_player.GetVolume());
}

void CMainFrame::StopProgressTimer() {
    KillTimer(kProgressTimer);
    PostToControlsBar(UM_BAR_STOPPED, 0, 0);
}

void CMainFrame::SetSleepTimer(int nMinutes) {
    // Tests shorten the minute.
    const int nMinute = std::atoi(CKorvoSettings::Instance().Get("sleep_timer_minute_seconds").ToUtf8().c_str());
    m_sleepTimer.Set(nMinutes, CSleepTimer::Clock::now(), nMinute > 0 ? nMinute : 60);
    if (m_sleepTimer.IsOn())
        SetTimer(kSleepTimer, 250);
    else
        KillTimer(kSleepTimer);
    CString text = u"Sleep timer off";
    if (nMinutes > 0) text.Format(u"Sleep timer: playback stops in %d minutes", nMinutes);
    m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::OnSleepTick() {
    int nVolume = 0;
    // Tick decides from the time and the current volume what is due, and hands back the volume of
    // a fade step through nVolume.
    switch (m_sleepTimer.Tick(CSleepTimer::Clock::now(), m_player.GetVolume(), nVolume)) {
        case CSleepTimer::None: break;
        case CSleepTimer::Fade:
            // The bar is told only when the volume really changes and the player accepts it, so
            // ticks without a change post nothing.
            if (m_player.GetState() != PS_CLOSED && nVolume != m_player.GetVolume() &&
                m_player.SetVolume(nVolume, FALSE))
                PostToControlsBar(UM_BAR_VOLUME, 0, nVolume);
            break;
        case CSleepTimer::Stop:
            KillTimer(kSleepTimer);
            StopPlayback(FALSE);
            // Written after StopPlayback, which puts its own text into the same pane.
            m_wndStatusBar.SetPaneText(0, u"Sleep timer: playback stopped");
            break;
    }
}

// Does nothing when the mode is already as asked, so callers may switch it off without testing.
// What is hidden on the way in is remembered in members and put back on the way out.
void CMainFrame::SetFullScreen(bool bOn) {
    CKorvoApp* pApp = GetKorvoApp();
    wxFrame* pWx = GetFrameWx();
    if (bOn == m_bFullScreen || !pApp || !pWx) return;
    if (bOn && (!pApp->m_hwndVideoView || m_player.GetState() == PS_CLOSED)) return;
    m_bFullScreen = bOn;
    if (bOn) {
        // The state of both bars is taken before they are hidden; read later it would be hidden
        // for both.
        m_bFullBarShown = m_wndControlsBar.GetWx() && m_wndControlsBar.GetWx()->IsShown();
        m_bFullStatusShown = m_wndStatusBar.GetWx() && m_wndStatusBar.GetWx()->IsShown();
        // the left pane and the sash go; the splitter keeps the video view alone
        if (wxSplitterWindow* pSplitter = Splitter(); pSplitter && pSplitter->IsSplit()) {
            // Sash position and left window must be saved before Unsplit, which hides that window
            // and leaves the splitter with the right one alone.
            m_nFullSash = pSplitter->GetSashPosition();
            m_pFullLeft = pSplitter->GetWindow1();
            pSplitter->Unsplit(m_pFullLeft);
        }
        ShowControlBar(&m_wndControlsBar, FALSE);
        ShowControlBar(&m_wndStatusBar, FALSE);
        pWx->ShowFullScreen(true, wxFULLSCREEN_ALL);
        // The idle time starts now; an older time stamp could hide the pointer at the first tick.
        m_tPointerMoved = std::chrono::steady_clock::now();
        SetTimer(kPointerTimer, 250);
        if (pApp->m_hwndVideoView) ::SetFocus(pApp->m_hwndVideoView);
    } else {
        KillTimer(kPointerTimer);
        // OnPointerTick may have set a blank cursor, and with its timer stopped nothing else here
        // would bring the pointer back.
        if (CWnd* pVideo = pApp->m_hwndVideoView ? CWnd::FromHandle(pApp->m_hwndVideoView) : nullptr)
            if (pVideo->GetWx()) pVideo->GetWx()->SetCursor(wxNullCursor);
        pWx->ShowFullScreen(false);
        ShowControlBar(&m_wndControlsBar, m_bFullBarShown);
        ShowControlBar(&m_wndStatusBar, m_bFullStatusShown);
        if (wxSplitterWindow* pSplitter = Splitter(); pSplitter && m_pFullLeft && !pSplitter->IsSplit()) {
            m_pFullLeft->Show();
            // After the earlier Unsplit the remaining pane is the splitter's first window, so
            // GetWindow1 names the right-hand pane here. The left pane was hidden by Unsplit and
            // has to be shown before it is put back.
            pSplitter->SplitVertically(m_pFullLeft, pSplitter->GetWindow1(), m_nFullSash);
        }
        m_pFullLeft = nullptr;
        FocusRightPane();
    }
}

wxSplitterWindow* CMainFrame::Splitter() const {
    CKorvoApp* pApp = GetKorvoApp();
    return pApp && pApp->m_pSplitterView ? pApp->m_pSplitterView->m_wndSplitter.GetSplitterWx() : nullptr;
}

void CMainFrame::OnVideoPointerMoved() {
    if (!m_bFullScreen) return;
    m_tPointerMoved = std::chrono::steady_clock::now();
    CKorvoApp* pApp = GetKorvoApp();
    if (CWnd* pVideo = pApp && pApp->m_hwndVideoView ? CWnd::FromHandle(pApp->m_hwndVideoView) : nullptr)
        if (pVideo->GetWx()) pVideo->GetWx()->SetCursor(wxNullCursor);
}

void CMainFrame::OnPointerTick() {
    // With a tick every 250 ms the pointer disappears roughly 2 to 2.25 seconds after the last
    // motion.
    if (!m_bFullScreen || std::chrono::steady_clock::now() - m_tPointerMoved < kPointerIdle) return;
    CKorvoApp* pApp = GetKorvoApp();
    if (CWnd* pVideo = pApp && pApp->m_hwndVideoView ? CWnd::FromHandle(pApp->m_hwndVideoView) : nullptr)
        if (pVideo->GetWx()) pVideo->GetWx()->SetCursor(wxCursor(wxCURSOR_BLANK));
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPointerTimer) return OnPointerTick();
    if (nIDEvent == kSleepTimer) return OnSleepTick();
    if (nIDEvent != kProgressTimer) return;
    if (m_player.GetState() != PS_RUNNING) return;
    // A resume that did not take at the start is tried again on the progress ticks. A non-empty
    // text means it has now worked, so it is handled like any other seek.
    if (const CString resumed = m_resume.Retry(m_player); !resumed.IsEmpty()) {
        m_wndStatusBar.SetPaneText(0, resumed);
        OnSeeked();
    }
    // In a DVD's title set menu the slider is held at 0 and the menu's own running time is not
    // shown.
    if (m_player.IsDvdGraph() && m_player.GetDvdDomain() == DVD_DOMAIN_VideoTitleSetMenu) {
        PostToControlsBar(UM_BAR_PROGRESS, 0, 0);
        return;
    }
    int nPerMille = 0, nSeconds = 0;
    // The seconds travel in wParam and the slider position in thousandths in lParam. Halfway
    // through 200 seconds that is 100 and 500. If the player has no progress to give, the bar
    // keeps its last state.
    if (m_player.GetProgress(nPerMille, nSeconds)) PostToControlsBar(UM_BAR_PROGRESS, nSeconds, nPerMille);
}

// Posts and does not wait, so the bar handles messages in the order they were posted after the
// current handler returns. FALSE when there is no bar.
BOOL CMainFrame::PostToControlsBar(UINT message, WPARAM wParam, LPARAM lParam) {
    CKorvoApp* pApp = GetKorvoApp();
    if (!pApp || !pApp->m_hwndControlsBar) return FALSE;
    return ::PostMessage(pApp->m_hwndControlsBar, message, wParam, lParam);
}

void CMainFrame::FocusRightPane() {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_hwndRightPane) ::SetFocus(pApp->m_hwndRightPane);
}

// ---- messages

LRESULT CMainFrame::OnGraphEvent(WPARAM, LPARAM) {
    m_player.HandleGraphEvents(this);
    return 0;
}

LRESULT CMainFrame::OnPlayFile(WPARAM, LPARAM) {
    // The message carries no path: the sender has to fill m_strMediaPath, and m_strMediaName for
    // the title, before this runs.
    if (!m_strMediaPath.IsEmpty()) PlayFile(m_strMediaPath);
    return 0;
}

LRESULT CMainFrame::OnStopMsg(WPARAM, LPARAM) {
    StopPlayback(FALSE);
    FocusRightPane();
    return 0;
}

LRESULT CMainFrame::OnTogglePause(WPARAM wParam, LPARAM) {
    m_player.TogglePause();
    // The state is read back from the player instead of assumed, so the button is right even if
    // the toggle had no effect.
    PostToControlsBar(UM_BAR_PAUSED, 0, m_player.GetState() == PS_PAUSED ? 1 : 0);
    // wParam 0 moves the focus back to the right pane; PauseKey passes 1 to leave it where it is.
    // The mute and record handlers follow the same rule.
    if (wParam == 0) FocusRightPane();
    return 0;
}

BOOL CMainFrame::PauseKey() {
    // FALSE tells the caller that the key was not used, which is the case when nothing is open.
    if (m_player.GetState() == PS_CLOSED) return FALSE;
    // The same commands as the bar's buttons, without their move of the focus.
    if (m_player.IsUrl())
        OnToggleMute(1, 0);
    else
        OnTogglePause(1, 0);
    return TRUE;
}

BOOL CMainFrame::StepVolumeKey(bool bUp) {
    // The key works only while media runs; paused or closed, it is reported as not used.
    if (m_player.GetState() != PS_RUNNING) return FALSE;
    int percent = 0;
    if (!m_player.StepVolume(bUp ? TRUE : FALSE, percent)) return FALSE;
    PostToControlsBar(UM_BAR_VOLUME, 0, percent);
    return TRUE;
}

LRESULT CMainFrame::OnSeekDrag(WPARAM wParam, LPARAM lParam) {
    if (m_player.GetState() == PS_CLOSED) return 0;
    int nSeconds = 0;
    // A wParam other than 0 means the slider is still being dragged, 0 that it was released.
    // lParam is the slider position, and nSeconds receives the matching time.
    const BOOL bDone = m_player.SeekTo(wParam != 0, static_cast<int>(lParam), nSeconds);
    // A release resumes a paused graph, whoever paused it: the Pause button follows.
    if (wParam == 0) PostToControlsBar(UM_BAR_PAUSED, 0, m_player.GetState() == PS_PAUSED ? 1 : 0);
    if (!bDone) return 0;
    OnSeeked();
    // During a drag the bar gets the new time and the focus stays with it; the release gives the
    // focus back to the right pane.
    if (wParam != 0)
        PostToControlsBar(UM_BAR_PROGRESS, nSeconds, lParam);
    else
        FocusRightPane();
    return 0;
}

LRESULT CMainFrame::OnSeekStep(WPARAM, LPARAM lParam) {
    if (m_player.GetState() == PS_CLOSED) return 0;
    int nSeconds = 0;
    // A step the player refuses changes neither the bar nor the desktop link.
    if (!m_player.SeekStep(static_cast<int>(lParam), nSeconds)) return 0;
    PostToControlsBar(UM_BAR_PROGRESS, nSeconds, lParam);
    OnSeeked();
    return 0;
}

LRESULT CMainFrame::OnSetVolume(WPARAM wParam, LPARAM lParam) {
    if (m_player.GetState() == PS_PAUSED) {
        // While paused the volume is not changed; the slider is sent back to the player's value.
        PostToControlsBar(UM_BAR_VOLUME, 0, m_player.GetVolume());
        return 0;
    }
    // A position outside 0 to 100 is cut to the nearest end, so 130 becomes 100.
    m_player.SetVolume(static_cast<int>(std::clamp<LPARAM>(lParam, 0, 100)));
    // Here a wParam other than 0 moves the focus, the reverse of the toggle handlers.
    if (wParam != 0) FocusRightPane();
    return 0;
}

LRESULT CMainFrame::OnToggleMute(WPARAM wParam, LPARAM) {
    m_player.ToggleMute();
    PostToControlsBar(UM_BAR_MUTED, 0, m_player.IsMuted() ? 1 : 0);
    if (wParam == 0) FocusRightPane();
    return 0;
}

LRESULT CMainFrame::OnToggleRecord(WPARAM wParam, LPARAM) {
    ToggleRecording();
    if (wParam == 0) FocusRightPane();
    return 0;
}

LRESULT CMainFrame::OnStationsFailed(WPARAM, LPARAM) {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pDoc) pApp->m_pDoc->OnRbUpdateFailed();
    return 0;
}

LRESULT CMainFrame::OnStationsBuilt(WPARAM, LPARAM) {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pDoc) pApp->m_pDoc->OnRbUpdateSucceeded();
    return 0;
}

LRESULT CMainFrame::OnDeviceChange(WPARAM wParam, LPARAM lParam) {
    CKorvoApp* pApp = GetKorvoApp();
    CKorvoDoc* pDoc = pApp ? pApp->m_pDoc : nullptr;
    // Only arrivals and completed removals matter, and lParam must point to a device block before
    // it is read as one.
    if (!pDoc || (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) || lParam == 0) return 0;
    const auto* pHeader = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    // The size check has to come before the cast below. Only the larger structure carries strName,
    // so a volume message with the plain system structure is ignored here.
    if (pHeader->dbcv_devicetype != DBT_DEVTYP_VOLUME || pHeader->dbcv_size != sizeof(DEV_BROADCAST_NAMED_VOLUME))
        return 0;
    const auto* pVolume = static_cast<const DEV_BROADCAST_NAMED_VOLUME*>(pHeader);
    if (pVolume->strName.IsEmpty()) return 0;
    pDoc->OnDriveChange(pVolume->strName, wParam == DBT_DEVICEARRIVAL);
    return 0;
}

// Cuts the links between player, document and frame while the window goes away. The recording is
// ended first, while the player still has its setup, and the document's callbacks are cleared so
// that it no longer calls into this frame.
void CMainFrame::OnWxDestroyed() {
    // The program ends: a recording is finished quietly, its file complete.
    m_player.StopRecording(TRUE);
    streamchecks::Shutdown();  // a stream check keeps what it found so far
    m_pDesktop.reset();
    StopDriveMonitor();
    m_player.SetLavSetup(nullptr);
    m_player.SetDvdDialogSlot(nullptr);
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_pDoc) {
        pApp->m_pDoc->m_fnStopPlayback = nullptr;
        pApp->m_pDoc->m_fnStopDiscPlayback = nullptr;
    }
}

LRESULT CMainFrame::OnShowLeftPane(WPARAM wParam, LPARAM lParam) {
    CKorvoApp* pApp = GetKorvoApp();
    if (!pApp || !pApp->m_hwndSplitterView) return 0;
    // The request is passed on to the splitter view, which does the work; 1 means it was posted,
    // not that the pane has changed yet.
    return ::PostMessage(pApp->m_hwndSplitterView, UM_SHOW_LEFT_PANE, wParam, lParam) ? 1 : 0;
}
