#pragma once
// Frame windows with a menu bar, accelerators, a status bar, dockable control bars and
// command routing (frame, active view, document, application, then the other views).

#include <string>
#include <vector>

#include "platform/win/View.h"

class wxFrame;
class wxPanel;
class CFrameWnd;

// Control bar styles and CalcDynamicLayout modes (the class library's values).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// Standard command and control ids.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;
constexpr UINT AFX_IDW_STATUS_BAR = 59393;
constexpr UINT AFX_IDW_PANE_FIRST = 59648;

/// The wx id that stands for a command id (wx ids end at 0x7FFF), and back.
int WxIdFromCommand(UINT nID);
UINT CommandFromWxId(int wxId);

/// A menu entry: a command id and its text ("&Open...\tCtrl+O" carries its accelerator);
/// id 0 is a separator.
struct CMenuItemDef {
    UINT nID;
    CString strText;
    bool bCheckable = false;
};
struct CMenuPopupDef {
    CString strText;
    std::vector<CMenuItemDef> items;
};

/// The state an update handler decides for one command before its menu shows.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}
    void Enable(BOOL bOn = TRUE) { m_bEnable = bOn != FALSE; }
    void SetCheck(int nCheck = 1) { m_bCheck = nCheck != 0; }
    /// Context menus leave out a row that is not shown.
    void Show(BOOL bShow = TRUE) { m_bShow = bShow != FALSE; }
    /// Replaces the row's text for this showing.
    void SetText(const CString& text) { m_strText = text; }

    UINT m_nID;
    CString m_strText;
    bool m_bEnable = true;
    bool m_bCheck = false;
    bool m_bShow = true;
};

/// A bar docked at the top or bottom of its frame, or floating in a small frame of its own.
class CControlBar : public CWnd {
public:
    /// The size the bar wants for a length and CalcDynamicLayout mode.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    BOOL IsFloating() const { return m_bFloating; }
    /// The frame's client rectangle that a docked bar lays out in (empty while floating).
    CRect GetDockingFrameRect() const;
    /// Moves the bar into a floating frame (its top-left at *pAt, screen coordinates, when
    /// given), or back to its dock side.
    void Float(bool bFloat, const CPoint* pAt = nullptr);
    /// Docks the bar at the top or the bottom (CBRS_ALIGN_TOP / CBRS_ALIGN_BOTTOM) of its frame.
    void DockAt(DWORD dwSide);
    /// The side a bar dragged to this screen point docks at, or 0 where it floats.
    DWORD DockSideAt(CPoint ptScreen) const;
    /// The gripper at the bar's left edge: dragging it floats or docks the bar.
    wxWindow* GetGripper() const { return m_pGripper; }
    CFrameWnd* m_pDockSite = nullptr;
    DWORD m_dwDockSide = CBRS_ALIGN_TOP;
    DWORD m_dwAllowed = CBRS_ALIGN_ANY;
    CSize m_sizeDefault;

protected:
    /// Routes button clicks and command-update queries of the children through the table.
    void BindChildCommands();
    /// Command-update of a child control: return true when bEnable was decided.
    virtual bool OnUpdateControl(UINT nID, bool& bEnable) {
        (void)nID, (void)bEnable;
        return false;
    }
    void FitFloating();
    /// Adds the gripper; dialog bars call it once their window exists.
    void CreateGripper();

    bool m_bFloating = false;
    wxFrame* m_pFloatFrame = nullptr;

private:
    void OnGripperDown(CPoint ptScreen);
    void OnGripperMove(CPoint ptScreen);
    void OnGripperUp(CPoint ptScreen);
    void EndGripperDrag();
    static void OnGripperCaptureLost(wxWindow* pWx);
    /// Where the bar would go for a pointer at ptScreen, and the side (0: floating).
    CRect GripperTarget(CPoint ptScreen, DWORD* pSide) const;

    wxWindow* m_pGripper = nullptr;
    bool m_bGripPressed = false;
    bool m_bGripTracking = false;
    CPoint m_ptGripStart;
    CPoint m_ptGripOffset;  // the pointer's offset from the bar's (or float frame's) top-left
    CSize m_sizeFeedback;
};

/// A control bar made from a dialog template (an XRC panel with numbered controls).
class CDialogBar : public CControlBar {
public:
    /// Loads the template, numbers its controls and calls OnInitDialog.
    BOOL Create(CFrameWnd* pParent, const char* lpszTemplateName, DWORD dwStyle, UINT nID);
    /// A child control by its template id, or null.
    wxWindow* GetDlgItemWx(int nID) const;

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
};

class CStatusBar : public CWnd {
public:
    BOOL Create(CFrameWnd* pParent, UINT nID = AFX_IDW_STATUS_BAR);
    /// Panes: ID_SEPARATOR is the stretching message pane; indicator ids show their texts.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    void SetPaneText(int nIndex, const CString& text);
    CString GetPaneText(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    /// Shows each lock indicator's text while its lock is on, blank while off.
    void UpdateIndicators();

private:
    std::vector<UINT> m_ids;
};

class CFrameWnd : public CWnd {
public:
    /// Creates the top-level window, its menu bar and its client view from the context.
    BOOL LoadFrame(const CString& title, const std::vector<CMenuPopupDef>& menus, CCreateContext* pContext,
                   CSize size = {1000, 700});
    /// What the document template calls: the program's frame supplies its title and menus.
    virtual BOOL LoadFrameFromResource(UINT nIDResource, CCreateContext* pContext) {
        (void)nIDResource;
        return LoadFrame(CString(), {}, pContext);
    }
    wxFrame* GetFrameWx() const;
    /// Brings the window to the front on its desktop, restored when minimised; with the
    /// launcher's startup id the window counts as what that launch opened (its time and its
    /// end of the startup notification).
    void Present(const std::string& startupId);

    CWndView* GetActiveView() const;
    void SetActiveView(CWndView* pView, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    /// Calls OnInitialUpdate of the frame's view(s) once the document is ready.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    void DockControlBar(CControlBar* pBar, DWORD dwSide = CBRS_ALIGN_TOP);
    void ShowControlBar(CWnd* pBar, BOOL bShow, BOOL bDelay = FALSE);
    /// Places docked bars and the client view.
    virtual void RecalcLayout();

    /// Frame, active view, document, application, then every other view of the document.
    BOOL OnCmdMsg(UINT nID) override;
    /// Executes a menu or accelerator command as the user would.
    BOOL ExecuteCommand(UINT nID);
    /// The menu bar's text for a command id (empty when not on the menu).
    CString GetMenuText(UINT nID) const;

    CStatusBar* m_pStatusBar = nullptr;

protected:
    virtual int OnCreate(CCreateContext* pContext);
    virtual BOOL OnCreateClient(CCreateContext* pContext);
    /// Commands of the document; the program routes them to its document class.
    virtual BOOL OnDocumentCommand(CDocument* pDoc, UINT nID);
    /// The user closes the window: returns FALSE to keep it open.
    virtual BOOL OnCloseQuery() { return TRUE; }
    virtual void OnActivate(bool bActive) { (void)bActive; }
    /// Command-update, run for each item of a menu as it opens: FALSE keeps the default.
    virtual BOOL OnUpdateCommand(CCmdUI& cmdUI) {
        (void)cmdUI;
        return FALSE;
    }

private:
    HWND m_hwndActiveView = nullptr;
    HWND m_hwndClient = nullptr;
    std::vector<CControlBar*> m_bars;
    DWORD m_dwDockStyle = 0;
};
