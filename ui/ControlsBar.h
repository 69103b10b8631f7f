#pragma once
// The transport controls: Hide Left, Stop, Pause, Mute, the progress and volume sliders, and
// the Record toggle of a network stream.
// Every user action becomes a message posted to the main frame; the frame answers with the
// UM_BAR_* messages. The player is only read, to decide whether a slider may move.

#include "platform/win/FrameWnd.h"

class wxButton;
class wxSlider;
class wxToggleButton;
class wxStaticText;
class wxKeyEvent;

/// The bar's controls, by the ids of its template.
enum : UINT {
    IDC_BAR_HIDE_LEFT = 1001,
    IDC_BAR_STOP = 1002,
    IDC_BAR_PAUSE = 1003,
    IDC_BAR_MUTE = 1004,
    IDC_BAR_PROGRESS_TEXT = 1005,
    IDC_BAR_PROGRESS = 1006,
    IDC_BAR_VOLUME_TEXT = 1007,
    IDC_BAR_VOLUME = 1008,
    IDC_BAR_RECORD = 1009,
};
/// The controls whose first places the layout keeps (all but Record).
constexpr int kBarLaidOutControls = 8;

class CControlsBar : public CDialogBar {
public:
    CControlsBar();
    ~CControlsBar() override;

    /// Creates the bar from template 131 on the frame and registers its handle.
    BOOL Create(CFrameWnd* pParent, DWORD dwStyle, UINT nID = 131);
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    /// Places the controls in one or two rows inside rect; rect.bottom becomes the bar's bottom.
    BOOL LayoutControls(CRect& rect);
    /// "hh:mm:ss", hours growing past two digits.
    static CString FormatTime(int nSeconds);

    // The frame's answers.
    LRESULT OnBarStarted(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarStopped(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarPaused(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarVolume(WPARAM wParam, LPARAM lParam);
    LRESULT OnBarMuted(WPARAM wParam, LPARAM lParam);
    /// lParam not 0: a recording goes on (the toggle shows pressed).
    LRESULT OnBarRecording(WPARAM wParam, LPARAM lParam);

    // Buttons.
    void OnHideLeft();
    void OnStop();
    void OnPause();
    void OnMute();
    /// Asks the frame to start or end recording; the toggle shows what the frame answers.
    void OnRecord();
    /// A trackbar notification (TB_* code) of the progress slider.
    void OnProgressScroll(int nSBCode);
    /// A trackbar notification (TB_* code) of the volume slider.
    void OnVolumeScroll(int nSBCode);
    /// The mouse released the progress slider.
    void OnReleasedCaptureProgress();
    /// Keyboard rules; true when the key is swallowed.
    bool PreTranslateKey(int nKeyCode, bool bShift, bool bRepeat);

    // Controls, in template order.
    wxButton* m_btnHideLeft = nullptr;
    wxButton* m_btnStop = nullptr;
    wxButton* m_btnPause = nullptr;
    wxButton* m_btnMute = nullptr;
    wxStaticText* m_stcProgress = nullptr;
    wxSlider* m_sldProgress = nullptr;
    wxStaticText* m_stcVolume = nullptr;
    wxSlider* m_sldVolume = nullptr;
    wxToggleButton* m_btnRecord = nullptr;  // 1009, laid out after the buttons

    BOOL m_bDragging = FALSE;
    BOOL m_bPressed = FALSE;  // the mouse button is down on the progress slider
    int m_nVolumePos = 0;
    int m_nProgressPos = 0;
    CRect m_rcInitial[kBarLaidOutControls];  // volume slider, volume label, progress slider, progress label, Mute,
                                             // Pause, Stop, Hide Left
    CSize m_sizeDocked;
    CSize m_sizeFloat;
    BOOL m_bWheel = FALSE;
    BOOL m_bEnterKey = FALSE;
    CRect m_rcRecord;           // the Record toggle's client rectangle after creation
    BOOL m_bRecording = FALSE;  // what the frame last said

    DECLARE_MESSAGE_MAP()

protected:
    void EndDrag();
    BOOL OnInitDialog() override;
    bool OnUpdateControl(UINT nID, bool& bEnable) override;
    void OnWxDestroyed() override;

private:
    wxWindow* Control(int i) const;
    void PostToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    void SetLabel(wxWindow* pCtl, const CString& text);
    void SetVolumeLabel();
};
