/*
 * Turns the bar's buttons, sliders and keys into messages posted to the main frame, and shows what
 * the frame reports back in the UM_BAR_ messages. The player is only asked for its state here;
 * changes to it go through the frame and so happen later. m_nProgressPos and m_nVolumePos hold the
 * last known positions, and a slider goes back to them when a move is refused. m_bPressed,
 * m_bDragging, m_bWheel and m_bEnterKey carry what one event learned to the next. OnInitDialog has
 * to succeed first: it finds the controls, binds their events and records the places that the
 * layout starts from.
 */
#include "ui/ControlsBar.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "app/KorvoApp.h"
#include "platform/win/KeyRepeat.h"
#include "ui/KorvoSplitterView.h"
#include "ui/MainFrame.h"
#include "ui/PlayerAccess.h"

namespace {
// Indexes into m_rcInitial.
enum { kVolSlider = 0, kVolLabel, kProgSlider, kProgLabel, kMute, kPause, kStop, kHideLeft };
// The Record toggle's place in the layout, after the eight recorded controls.
constexpr int kRecord = kHideLeft + 1;
// In the order of the enum above, because Control(i) and m_rcInitial[i] share its indexes. Record
// is not in this table.
constexpr UINT kControlIds[kBarLaidOutControls] = {IDC_BAR_VOLUME,        IDC_BAR_VOLUME_TEXT, IDC_BAR_PROGRESS,
                                                   IDC_BAR_PROGRESS_TEXT, IDC_BAR_MUTE,        IDC_BAR_PAUSE,
                                                   IDC_BAR_STOP,          IDC_BAR_HIDE_LEFT};

wxString Wx(const CString& s) { return wxString::FromUTF8(s.ToUtf8()); }

// Having no player counts as a closed one, so callers need no null test of their own.
int PlayerStateOrClosed() {
    CLavPlayer* p = GetPlayer();
    return p ? p->GetState() : PS_CLOSED;
}
}  // namespace

// The sliders are missing here because their wx events are bound in OnInitDialog.
BEGIN_MESSAGE_MAP(CControlsBar, CDialogBar)
ON_MESSAGE(UM_BAR_STARTED, OnBarStarted)
ON_MESSAGE(UM_BAR_STOPPED, OnBarStopped)
ON_MESSAGE(UM_BAR_PAUSED, OnBarPaused)
ON_MESSAGE(UM_BAR_PROGRESS, OnBarProgress)
ON_MESSAGE(UM_BAR_VOLUME, OnBarVolume)
ON_MESSAGE(UM_BAR_MUTED, OnBarMuted)
ON_MESSAGE(UM_BAR_RECORDING, OnBarRecording)
ON_COMMAND(IDC_BAR_HIDE_LEFT, OnHideLeft)
ON_COMMAND(IDC_BAR_STOP, OnStop)
ON_COMMAND(IDC_BAR_PAUSE, OnPause)
ON_COMMAND(IDC_BAR_MUTE, OnMute)
ON_COMMAND(IDC_BAR_RECORD, OnRecord)
END_MESSAGE_MAP()

CControlsBar::CControlsBar() = default;

// Clears the application's handle only while it still names this bar, so that the handle of
// another bar is left alone.
CControlsBar::~CControlsBar() {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_hwndControlsBar == m_hWnd) pApp->m_hwndControlsBar = nullptr;
}

// Withdraws the handle when the wx window goes, under the same test as the destructor. Either may
// come first.
void CControlsBar::OnWxDestroyed() {
    if (CKorvoApp* pApp = GetKorvoApp(); pApp && pApp->m_hwndControlsBar == m_hWnd) pApp->m_hwndControlsBar = nullptr;
}

BOOL CControlsBar::Create(CFrameWnd* pParent, DWORD dwStyle, UINT nID) {
    if (!CDialogBar::Create(pParent, "IDD_CONTROLS_BAR", dwStyle, nID)) return FALSE;
    // Both start at the default size, so CalcDynamicLayout has an answer before the bar was ever
    // docked or floated.
    m_sizeDocked = m_sizeDefault;
    m_sizeFloat = m_sizeDefault;
    if (CKorvoApp* pApp = GetKorvoApp()) pApp->m_hwndControlsBar = m_hWnd;
    return TRUE;
}

// Valid for 0 to kHideLeft only; kRecord lies past the table's end, so LayoutControls uses
// m_btnRecord for it.
wxWindow* CControlsBar::Control(int i) const { return GetDlgItemWx(kControlIds[i]); }

BOOL CControlsBar::OnInitDialog() {
    m_btnHideLeft = dynamic_cast<wxButton*>(GetDlgItemWx(IDC_BAR_HIDE_LEFT));
    m_btnStop = dynamic_cast<wxButton*>(GetDlgItemWx(IDC_BAR_STOP));
    m_btnPause = dynamic_cast<wxButton*>(GetDlgItemWx(IDC_BAR_PAUSE));
    m_btnMute = dynamic_cast<wxButton*>(GetDlgItemWx(IDC_BAR_MUTE));
    m_stcProgress = dynamic_cast<wxStaticText*>(GetDlgItemWx(IDC_BAR_PROGRESS_TEXT));
    m_sldProgress = dynamic_cast<wxSlider*>(GetDlgItemWx(IDC_BAR_PROGRESS));
    m_stcVolume = dynamic_cast<wxStaticText*>(GetDlgItemWx(IDC_BAR_VOLUME_TEXT));
    m_sldVolume = dynamic_cast<wxSlider*>(GetDlgItemWx(IDC_BAR_VOLUME));
    m_btnRecord = dynamic_cast<wxToggleButton*>(GetDlgItemWx(IDC_BAR_RECORD));
    // A cast gives null if the control is missing or of another class. The other methods use most
    // of these pointers without a test, so the bar must not come up without them.
    if (!m_btnHideLeft || !m_btnStop || !m_btnPause || !m_btnMute || !m_stcProgress || !m_sldProgress || !m_stcVolume ||
        !m_sldVolume || !m_btnRecord)
        return FALSE;

    m_stcProgress->SetLabel("Progress");
    m_stcVolume->SetLabel("Volume");
    m_btnPause->SetLabel("Pause");
    m_btnStop->SetLabel("Stop");
    m_btnMute->SetLabel("Mute");
    m_btnHideLeft->SetLabel("Hide Left");
    // LayoutControls starts from these recorded places each time, not from its last result;
    // otherwise the shift to a second row would add up with every call.
    for (int i = 0; i < kBarLaidOutControls; ++i) {
        const wxRect r = Control(i)->GetRect();
        m_rcInitial[i] = CRect{r.x, r.y, r.x + r.width, r.y + r.height};
    }
    const wxRect rRecord = m_btnRecord->GetRect();
    m_rcRecord = CRect{rRecord.x, rRecord.y, rRecord.x + rRecord.width, rRecord.y + rRecord.height};
    m_btnRecord->SetLabel("Record");
    m_btnRecord->SetValue(false);
    // Enabling Record is left to OnUpdateControl, which asks the player whether it can record.
    m_btnRecord->Disable();
    m_bRecording = FALSE;
    // These stay disabled until OnBarStarted. Hide Left works without a player and is left out.
    for (wxWindow* pCtl :
         {static_cast<wxWindow*>(m_sldProgress), static_cast<wxWindow*>(m_sldVolume),
          static_cast<wxWindow*>(m_stcProgress), static_cast<wxWindow*>(m_stcVolume), static_cast<wxWindow*>(m_btnMute),
          static_cast<wxWindow*>(m_btnPause), static_cast<wxWindow*>(m_btnStop)})
        pCtl->Disable();
    m_bWheel = FALSE;
    m_bEnterKey = FALSE;
    m_btnHideLeft->Enable();

    // wx events become the bar's notifications.
    HWND hWnd = m_hWnd;
    // The handlers look the bar up by its window handle at each event instead of keeping a pointer
    // to it, and do nothing if no bar is found.
    auto self = [hWnd] { return dynamic_cast<CControlsBar*>(CWnd::FromHandle(hWnd)); };
    // Translates wx scroll events to trackbar codes. The end code TB_ENDTRACK is ignored by
    // OnProgressScroll, but OnVolumeScroll takes it as a final value.
    const std::pair<wxEventTypeTag<wxScrollEvent>, int> codes[] = {
        {wxEVT_SCROLL_LINEUP, TB_LINEUP},
        {wxEVT_SCROLL_LINEDOWN, TB_LINEDOWN},
        {wxEVT_SCROLL_PAGEUP, TB_PAGEUP},
        {wxEVT_SCROLL_PAGEDOWN, TB_PAGEDOWN},
        {wxEVT_SCROLL_THUMBRELEASE, TB_THUMBPOSITION},
        {wxEVT_SCROLL_THUMBTRACK, TB_THUMBTRACK},
        {wxEVT_SCROLL_TOP, TB_TOP},
        {wxEVT_SCROLL_BOTTOM, TB_BOTTOM},
        {wxEVT_SCROLL_CHANGED, TB_ENDTRACK},
    };
    for (wxSlider* pSlider : {m_sldProgress, m_sldVolume}) {
        const bool bProgress = pSlider == m_sldProgress;
        for (const auto& [type, code] : codes) {
            // A plain copy, since a lambda cannot capture a structured binding before C++20.
            const int nCode = code;
            pSlider->Bind(type, [self, nCode, bProgress](wxScrollEvent&) {
                if (CControlsBar* p = self()) bProgress ? p->OnProgressScroll(nCode) : p->OnVolumeScroll(nCode);
            });
        }
        // Only marks the wheel. Skipping the event lets the slider move itself, and the scroll
        // handler then finds the mark and replaces that move with its own step.
        pSlider->Bind(wxEVT_MOUSEWHEEL, [self](wxMouseEvent& event) {
            if (CControlsBar* p = self()) p->m_bWheel = TRUE;
            event.Skip();
        });
    }
    // While the button is down a drag stays open; EndDrag is called at the release.
    m_sldProgress->Bind(wxEVT_LEFT_DOWN, [self](wxMouseEvent& event) {
        event.Skip();
        if (CControlsBar* p = self()) p->m_bPressed = TRUE;
    });
    m_sldProgress->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& event) {
        event.Skip();
        if (CControlsBar* p = self()) p->OnReleasedCaptureProgress();
    });
    // The toggle flips itself when clicked; it shows what the frame answers instead.
    m_btnRecord->Bind(wxEVT_TOGGLEBUTTON, [self](wxCommandEvent&) {
        if (CControlsBar* p = self()) p->OnRecord();
    });
    // Sees keys before the focused control does. A key that PreTranslateKey does not use is
    // skipped, so that it still reaches that control.
    GetWx()->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& event) {
        CControlsBar* p = self();
        if (!p || !p->PreTranslateKey(event.GetKeyCode(), event.ShiftDown(), IsKeyRepeat(event))) event.Skip();
    });
    return TRUE;
}

// Returns true if bEnable was decided here and false if the control is to stay as it is.
bool CControlsBar::OnUpdateControl(UINT nID, bool& bEnable) {
    switch (nID) {
        case IDC_BAR_STOP: bEnable = PlayerStateOrClosed() != PS_CLOSED; return true;
        case IDC_BAR_HIDE_LEFT: bEnable = true; return true;
        case IDC_BAR_RECORD: {
            // only while a network stream plays that can be saved
            CLavPlayer* p = GetPlayer();
            bEnable = p && p->CanRecord();
            return true;
        }
        default: return false;  // the others keep what the bar last set
    }
}

// Posts and returns at once: the frame has not acted yet when the caller goes on, so the player
// still shows its old state.
void CControlsBar::PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWinApp* pApp = AfxGetApp()) ::PostMessage(pApp->m_hMainWnd, message, wParam, lParam);
}

void CControlsBar::SetLabel(wxWindow* pCtl, const CString& text) {
    if (pCtl) pCtl->SetLabel(Wx(text));
}

void CControlsBar::SetVolumeLabel() {
    CString text;
    text.Format(u"%d %%", m_nVolumePos);
    SetLabel(m_stcVolume, text);
}

// Formats seconds as HH:MM:SS. 3725 gives 1 hour, leaving 125, then 2 minutes, leaving 5:
// "01:02:05". Parts that are zero keep their preset "00", which is also what a negative time
// shows. From 100 hours on the first part grows to three digits.
CString CControlsBar::FormatTime(int nSeconds) {
    CString hours = u"00:", minutes = u"00:", seconds = u"00";
    int rest = nSeconds;
    if (rest >= 3600) {
        const int h = rest / 3600;
        rest -= h * 3600;
        hours.Format(h >= 10 ? u"%d:" : u"0%d:", h);
    }
    if (rest >= 60) {
        const int m = rest / 60;
        rest -= m * 60;
        minutes.Format(m >= 10 ? u"%d:" : u"0%d:", m);
    }
    if (rest > 0) seconds.Format(rest >= 10 ? u"%d" : u"0%d", rest);
    CString text;
    text.Format(u"%s%s%s", hours, minutes, seconds);
    return text;
}

// ---- messages from the frame

LRESULT CControlsBar::OnBarStarted(WPARAM, LPARAM) {
    for (wxWindow* pCtl :
         {static_cast<wxWindow*>(m_sldProgress), static_cast<wxWindow*>(m_sldVolume),
          static_cast<wxWindow*>(m_stcProgress), static_cast<wxWindow*>(m_stcVolume), static_cast<wxWindow*>(m_btnMute),
          static_cast<wxWindow*>(m_btnPause), static_cast<wxWindow*>(m_btnStop)})
        pCtl->Enable();
    m_bDragging = FALSE;
    // The slider counts in steps from 0 to 1000 whatever the length of the medium; the time beside
    // it comes separately from the frame.
    m_sldProgress->SetRange(0, 1000);
    m_sldProgress->SetValue(0);
    CString time;
    time.Format(u"%s%s%s", u"00:", u"00:", u"00");
    SetLabel(m_stcProgress, time);
    // A starting value only; the next UM_BAR_VOLUME replaces it.
    m_nVolumePos = 50;
    m_sldVolume->SetRange(0, 100);
    m_sldVolume->SetValue(50);
    SetVolumeLabel();
    m_btnPause->SetLabel("Pause");
    m_btnMute->SetLabel("Mute");
    m_btnStop->SetLabel("Stop");
    // Record is cleared but not enabled with the others above, since not everything that plays can
    // be recorded.
    m_bRecording = FALSE;
    m_btnRecord->SetValue(false);
    return 0;
}

LRESULT CControlsBar::OnBarStopped(WPARAM, LPARAM) {
    // A stop can come in the middle of a drag. Left set, the flag would keep later reports from
    // moving the sliders.
    m_bDragging = FALSE;
    m_sldProgress->SetValue(0);
    m_stcProgress->SetLabel("Progress");
    m_nProgressPos = 0;
    m_sldVolume->SetValue(0);
    m_stcVolume->SetLabel("Volume");
    m_nVolumePos = 0;
    for (wxWindow* pCtl :
         {static_cast<wxWindow*>(m_sldProgress), static_cast<wxWindow*>(m_sldVolume), static_cast<wxWindow*>(m_btnMute),
          static_cast<wxWindow*>(m_btnPause), static_cast<wxWindow*>(m_btnStop), static_cast<wxWindow*>(m_stcProgress),
          static_cast<wxWindow*>(m_stcVolume)})
        pCtl->Disable();
    m_bRecording = FALSE;
    m_btnRecord->SetValue(false);
    m_btnRecord->Disable();
    m_btnHideLeft->SetDefault();  // takes the default-button style from Stop
    GetWx()->Refresh();
    GetWx()->Update();
    return 0;
}

LRESULT CControlsBar::OnBarPaused(WPARAM, LPARAM lParam) {
    // The label names what the next click does, so a paused player (lParam not 0) shows "Play".
    m_btnPause->SetLabel(lParam != 0 ? "Play" : "Pause");
    return 0;
}

// wParam is the time in seconds, lParam the place in steps of the slider.
LRESULT CControlsBar::OnBarProgress(WPARAM wParam, LPARAM lParam) {
    // During a drag the thumb belongs to the user, so only the stored position and the time follow
    // the player. The limits apply to the slider alone; m_nProgressPos keeps the value as
    // reported.
    if (!m_bDragging) m_sldProgress->SetValue(static_cast<int>(std::clamp<LPARAM>(lParam, 0, 1000)));
    m_nProgressPos = static_cast<int>(lParam);
    SetLabel(m_stcProgress, FormatTime(static_cast<int>(wParam)));
    return 0;
}

LRESULT CControlsBar::OnBarVolume(WPARAM, LPARAM lParam) {
    // Only the progress slider sets m_bDragging, so it is a progress drag that holds back volume
    // reports here, label and stored position included.
    if (!m_bDragging) {
        m_nVolumePos = static_cast<int>(lParam);
        m_sldVolume->SetValue(m_nVolumePos);
        SetVolumeLabel();
    }
    return 0;
}

LRESULT CControlsBar::OnBarMuted(WPARAM, LPARAM lParam) {
    m_btnMute->SetLabel(lParam != 0 ? "Unmute" : "Mute");
    return 0;
}

// The frame's report alone decides what the toggle shows; OnRecord puts it back to this state
// after a click.
LRESULT CControlsBar::OnBarRecording(WPARAM, LPARAM lParam) {
    m_bRecording = lParam != 0 ? TRUE : FALSE;
    m_btnRecord->SetValue(m_bRecording != FALSE);
    return 0;
}

// ---- buttons

void CControlsBar::OnHideLeft() {
    // The label is the state: it tells whether the pane is shown. The texts compared here must
    // match those set here and in OnInitDialog, or the button does nothing. In the message lParam
    // 1 hides the pane and 0 shows it.
    const wxString text = m_btnHideLeft->GetLabel();
    if (text == "Show Left") {
        m_btnHideLeft->SetLabel("Hide Left");
        PostToFrame(UM_SHOW_LEFT_PANE, m_bEnterKey, 0);
    } else if (text == "Hide Left") {
        m_btnHideLeft->SetLabel("Show Left");
        PostToFrame(UM_SHOW_LEFT_PANE, m_bEnterKey, 1);
    }
    // Cleared after each use, so that a later mouse click is not reported as made with Enter.
    m_bEnterKey = FALSE;
}

void CControlsBar::OnStop() {
    m_bEnterKey = FALSE;
    PostToFrame(UM_STOP, 0, 0);
}

void CControlsBar::OnPause() {
    // wParam tells the frame that a key was used; the space bar in PreTranslateKey sends 1 as
    // well.
    PostToFrame(UM_TOGGLE_PAUSE, m_bEnterKey, 0);
    m_bEnterKey = FALSE;
}

void CControlsBar::OnMute() {
    PostToFrame(UM_TOGGLE_MUTE, m_bEnterKey, 0);
    m_bEnterKey = FALSE;
}

void CControlsBar::OnRecord() {
    // Undoes the flip that the click made. The new state shows once the frame sends
    // UM_BAR_RECORDING.
    m_btnRecord->SetValue(m_bRecording != FALSE);
    PostToFrame(UM_TOGGLE_RECORD, m_bEnterKey, 0);
    m_bEnterKey = FALSE;
}

// ---- sliders

void CControlsBar::OnProgressScroll(int nSBCode) {
    CLavPlayer* pPlayer = GetPlayer();
    if (!pPlayer) {
        m_sldProgress->SetValue(m_nProgressPos);
        return;
    }
    // Without a duration a place between 0 and 1000 has no meaning, so the thumb is held at 0. A
    // DVD or CD is let through even if its duration reads 0.
    if (!pPlayer->IsDvdGraph() && !pPlayer->IsCdGraph() && pPlayer->GetDuration() == 0) {
        m_nProgressPos = 0;
        m_sldProgress->SetValue(0);
        return;
    }
    const bool bPaused = pPlayer->GetState() == PS_PAUSED;
    switch (nSBCode) {
        case TB_LINEUP:
        case TB_LINEDOWN:
        case TB_PAGEUP:
        case TB_PAGEDOWN:
        case TB_TOP:
        case TB_BOTTOM: {
            // A paused player takes no steps: the thumb goes back to the last known place.
            if (bPaused) {
                m_sldProgress->SetValue(m_nProgressPos);
                break;
            }
            m_bDragging = FALSE;
            int target = m_nProgressPos;
            // The step starts from the player's last reported place, not from where the toolkit
            // moved the thumb. Line steps are 50, page steps 200.
            switch (nSBCode) {
                case TB_LINEUP: target -= 50; break;
                case TB_LINEDOWN: target += 50; break;
                case TB_PAGEUP: target -= 200; break;
                case TB_PAGEDOWN: target += 200; break;
                case TB_TOP: target = 5; break;
                default: target = 997; break;
            }
            // Keeps the target off both ends: a line up from 30 gives -20 and becomes 3, a page
            // down from 900 gives 1100 and becomes 997. m_nProgressPos stays as it is until the
            // frame reports the new place.
            if (nSBCode != TB_TOP) target = std::clamp(target, 3, 997);
            PostToFrame(UM_SEEK_STEP, 0, target);
            break;
        }
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            // A turn of the wheel arrives as a thumb event too; the mark set by the wheel handler
            // tells it from a drag.
            if (m_bWheel) {
                if (bPaused) {
                    m_sldProgress->SetValue(m_nProgressPos);
                    break;
                }
                m_bWheel = FALSE;
                // Only the direction of the slider's own move is used, and it is reversed: with
                // the last place at 400 and the slider now at 390, the target is 450. A slider
                // that did not move counts as a step back.
                int target = m_nProgressPos > m_sldProgress->GetValue() ? m_nProgressPos + 50 : m_nProgressPos - 50;
                target = std::clamp(target, 5, 995);
                PostToFrame(UM_SEEK_STEP, 0, target);
            } else {
                // A drag cannot begin while paused, but one under way goes on, because the drag
                // itself makes the frame pause the player. Without the m_bDragging test the thumb
                // would jump back after the first move.
                if (!m_bDragging && bPaused) {
                    m_sldProgress->SetValue(m_nProgressPos);
                    break;
                }
                m_bDragging = TRUE;
                int pos = m_sldProgress->GetValue();
                if (pos <= 1) {
                    pos = 1;
                    m_sldProgress->SetValue(1);
                }
                m_nProgressPos = pos;
                // wParam 1 means the drag goes on; EndDrag sends 0 with the final place.
                PostToFrame(UM_SEEK_DRAG, 1, pos);
                // the toolkit may report the thumb's last place after the button went up:
                // that drag is over already
                if (!m_bPressed) EndDrag();
            }
            break;
        default: break;  // end of scroll
    }
}

void CControlsBar::OnVolumeScroll(int nSBCode) {
    CLavPlayer* pPlayer = GetPlayer();
    // Volume cannot be changed while muted or without a player, so the slider returns to the last
    // known value.
    if (!pPlayer || pPlayer->IsMuted()) {
        m_sldVolume->SetValue(m_nVolumePos);
        return;
    }
    switch (nSBCode) {
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            if (m_bWheel) {
                m_bWheel = FALSE;
                // Reversed like the progress wheel, in steps of 2. Overshooting lands just inside
                // the range: 99 + 2 = 101 becomes 99, and 1 - 2 = -1 becomes 1.
                int value = m_nVolumePos > m_sldVolume->GetValue() ? m_nVolumePos + 2 : m_nVolumePos - 2;
                if (value < 0) value = 1;
                if (value > 100) value = 99;
                m_sldVolume->SetValue(value);
                // Stored at once, unlike a progress step, so quick turns of the wheel build on
                // each other without waiting for the frame.
                m_nVolumePos = value;
                PostToFrame(UM_SET_VOLUME, 0, value);
            } else {
                m_nVolumePos = m_sldVolume->GetValue();
                // wParam 1 marks a value from a drag; wheel, keys and the end of a scroll send 0.
                PostToFrame(UM_SET_VOLUME, 1, m_nVolumePos);
            }
            SetVolumeLabel();
            break;
        // Keys and the end of a scroll take the value to which the toolkit has already moved the
        // slider.
        default:
            m_nVolumePos = m_sldVolume->GetValue();
            SetVolumeLabel();
            PostToFrame(UM_SET_VOLUME, 0, m_nVolumePos);
            break;
    }
}

void CControlsBar::OnReleasedCaptureProgress() {
    // Cleared before the drag ends, so that a thumb event arriving later sees the button up and
    // closes its own drag.
    m_bPressed = FALSE;
    EndDrag();
}

void CControlsBar::EndDrag() {
    // A drag pauses the player only when the frame handles its posted request, which can come
    // after the release: a drag in progress always ends with the request to run at the new place
    // (it is queued behind the pause), whatever state the player shows now.
    CLavPlayer* pPlayer = GetPlayer();
    if (pPlayer && (m_bDragging || pPlayer->GetState() == PS_PAUSED)) {
        // From here on OnBarProgress may move the thumb again.
        m_bDragging = FALSE;
        PostToFrame(UM_SEEK_DRAG, 0, m_sldProgress->GetValue());
    }
}

// ---- keyboard

bool CControlsBar::PreTranslateKey(int nKeyCode, bool bShift, bool bRepeat) {
    CKorvoApp* pApp = GetKorvoApp();
    wxWindow* pFocus = wxWindow::FindFocus();
    // Plain Tab leaves the bar for the panes from two places, the volume slider and Hide Left.
    // Elsewhere, and with Shift, the toolkit's own order applies.
    if (nKeyCode == WXK_TAB && !bShift && pApp) {
        CKorvoSplitterView* pSplitter = pApp->m_pSplitterView;
        const bool bLeftHidden = pSplitter && pSplitter->IsLeftPaneHidden();
        if (pFocus == m_sldVolume) {
            // The tree comes first if it is visible, then the list if no video covers its place.
            // With only the video showing, focus goes round to Hide Left.
            if (IsWindow(pApp->m_hwndTreeView) && !bLeftHidden) {
                ::SetFocus(pApp->m_hwndTreeView);
                return true;
            }
            if (IsWindow(pApp->m_hwndListView) && !IsWindow(pApp->m_hwndVideoView)) {
                ::SetFocus(pApp->m_hwndListView);
                return true;
            }
            if (bLeftHidden && IsWindow(pApp->m_hwndVideoView) && !IsWindow(pApp->m_hwndListView)) {
                m_btnHideLeft->SetFocus();
                return true;
            }
        } else if (pFocus == m_btnHideLeft) {
            const CLavPlayer* pPlayer = GetPlayer();
            const bool bClosed = pPlayer && pPlayer->GetState() == PS_CLOSED;
            // With the player closed the sliders and the other buttons are disabled, so Hide Left
            // is the last stop in the bar and Tab has to leave from it.
            if (bClosed) {
                if (IsWindow(pApp->m_hwndTreeView) && !bLeftHidden) {
                    ::SetFocus(pApp->m_hwndTreeView);
                    return true;
                }
                if (IsWindow(pApp->m_hwndListView) && !IsWindow(pApp->m_hwndVideoView)) {
                    ::SetFocus(pApp->m_hwndListView);
                    return true;
                }
            }
        }
        return false;
    }
    if (nKeyCode == WXK_RETURN || nKeyCode == WXK_NUMPAD_ENTER) {
        if (pFocus == m_btnHideLeft || pFocus == m_btnStop || pFocus == m_btnPause || pFocus == m_btnMute ||
            pFocus == m_btnRecord) {
            // Must be set before the click: ProcessEvent runs the button's handler at once, and
            // the handler reads the flag and clears it.
            m_bEnterKey = TRUE;
            // click the focused button itself: the panel would hand Enter to its default button
            wxCommandEvent click(wxEVT_BUTTON, pFocus->GetId());
            click.SetEventObject(pFocus);
            pFocus->GetEventHandler()->ProcessEvent(click);
            return true;
        }
        return false;
    }
    if (nKeyCode == WXK_SPACE) {
        // A held key repeats, and each repeat would toggle the pause again. Repeats are still used
        // up, so that the space bar never presses the focused button.
        if (!bRepeat) PostToFrame(UM_TOGGLE_PAUSE, 1, 0);
        return true;
    }
    return false;
}

// ---- layout

BOOL CControlsBar::LayoutControls(CRect& rect) {
    auto W = [this](int i) { return i == kRecord ? m_rcRecord.Width() : m_rcInitial[i].Width(); };
    const int H = m_rcInitial[kVolSlider].Height();
    // S is the width the sliders and their labels need with gaps, B the same for the buttons.
    const int S = W(kVolSlider) + W(kVolLabel) + W(kProgSlider) + W(kProgLabel) + 24;
    // The Record toggle goes with the buttons, after the last of them in either direction.
    const int B = W(kMute) + W(kPause) + W(kStop) + W(kHideLeft) + 30 + W(kRecord) + 6;
    const int A = rect.Width();
    CRect placed[kRecord + 1];
    for (int i = 0; i < kBarLaidOutControls; ++i) placed[i] = m_rcInitial[i];
    placed[kRecord] = m_rcRecord;
    // Goes from the right edge to the left, so the first index ends up rightmost: in one row the
    // volume slider is at the right end and Record at the left.
    auto rightAligned = [&](int first, int last) {
        int x = rect.right - 6;
        for (int i = first; i <= last; ++i) {
            placed[i].right = x;
            placed[i].left = x - W(i);
            x = placed[i].left - 6;
        }
    };
    // The callers list the controls in reverse index order, which keeps the sliders in the same
    // order from left to right as when right-aligned.
    auto leftAligned = [&](std::initializer_list<int> order) {
        int x = rect.left + 6;
        for (int i : order) {
            placed[i].left = x;
            placed[i].right = x + W(i);
            x = placed[i].right + 6;
        }
    };
    // With S = 400 and B = 350, a width of 800 holds one row. At 700 there are two rows, both
    // right-aligned; at 380 the sliders no longer fit and start at the left; at 300 both rows do.
    if (S + B < A) {
        rightAligned(kVolSlider, kRecord);
    } else {
        // The buttons move down by the height of the volume slider to form the second row.
        for (int i = kMute; i <= kRecord; ++i) {
            placed[i].top += H;
            placed[i].bottom += H;
        }
        if (B < A) {
            rightAligned(kMute, kRecord);
            if (S < A)
                rightAligned(kVolSlider, kProgLabel);
            else
                leftAligned({kProgLabel, kProgSlider, kVolLabel, kVolSlider});
        } else {
            leftAligned({kProgLabel, kProgSlider, kVolLabel, kVolSlider});
            // What does not fit runs out at the right edge, so Hide Left comes first and stays
            // visible longest.
            leftAligned({kHideLeft, kStop, kPause, kMute, kRecord});
        }
    }
    for (int i = 0; i <= kRecord; ++i)
        if (wxWindow* pCtl = i == kRecord ? m_btnRecord : Control(i)) {
            pCtl->SetSize(placed[i].left, placed[i].top, placed[i].Width(), placed[i].Height());
            pCtl->Refresh();
        }
    rect.bottom = std::max(placed[kHideLeft].bottom, placed[kRecord].bottom) + 6;
    return TRUE;
}

// Answers the framework's size queries, and lays the controls out for most of them. m_sizeDocked
// and m_sizeFloat remember the last results.
CSize CControlsBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    const CRect frameRect = GetDockingFrameRect();
    // Not docked in a laid-out frame yet and not floating: there is no width to work with.
    if (frameRect.IsRectEmpty() && !IsFloating()) return m_sizeDefault;
    if (dwMode & LM_MRUWIDTH) {
        if (!IsFloating()) {
            CRect rect{0, 0, m_sizeDefault.cx, m_sizeDefault.cy};
            LayoutControls(rect);
            m_sizeFloat = m_sizeDefault;
            return m_sizeDefault;
        }
        return m_sizeFloat;
    }
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // A docked bar takes the frame's full width, and its height follows from the number of
        // rows.
        CRect rect = frameRect;
        LayoutControls(rect);
        m_sizeDocked = {rect.Width(), rect.bottom - rect.top};
        return m_sizeDocked;
    }
    if (nLength != 0 && IsFloating()) {
        CRect client;
        GetClientRect(&client);
        // With LM_LENGTHY nLength is a height. It is taken only if it exceeds what the controls
        // need at the present width; otherwise the old size stays.
        if (dwMode & LM_LENGTHY) {
            CRect rect = client;
            LayoutControls(rect);
            if (nLength > rect.bottom) m_sizeFloat.cy = nLength;
        } else {
            // Here nLength is a width. The height grows if the narrower bar needs a second row,
            // but it does not shrink again when the bar is widened.
            CRect rect{0, 0, nLength, client.Height()};
            LayoutControls(rect);
            m_sizeFloat.cx = std::max(nLength, rect.Width());
            if (rect.Height() > m_sizeFloat.cy) m_sizeFloat.cy = rect.Height();
        }
        return m_sizeFloat;
    }
    return m_sizeFloat;
}
