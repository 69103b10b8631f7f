#pragma once
// The main window's client view: the splitter with the tree pane on the left and the list
// or video pane on the right; hides and shows the left pane.

#include "platform/win/View.h"
#include "ui/MySplitterWnd.h"

class CKorvoSplitterView : public CWndView {
public:
    CKorvoSplitterView();
    ~CKorvoSplitterView() override;

    void OnInitialUpdate() override;
    BOOL ReplaceView(const CRuntimeClass* pViewClass) { return m_wndSplitter.ReplaceView(pViewClass); }
    /// The left column is narrower than 3 pixels.
    BOOL IsLeftPaneHidden() const;
    LRESULT OnShowLeftPane(WPARAM wParam, LPARAM lParam);
    void OnSize(int cx, int cy);

    CMySplitterWnd m_wndSplitter;
    int m_nLeftWidth = 400;
    int m_nSavedLeftWidth = 0;

    DECLARE_DYNCREATE(CKorvoSplitterView)
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(CCreateContext* pContext) override;
    void OnWxDestroyed() override;
};
