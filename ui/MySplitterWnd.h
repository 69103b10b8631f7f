#pragma once
// A static splitter (one row, two columns) whose right pane can be replaced by a view of
// another class.

#include "platform/win/View.h"

class wxSplitterWindow;

class CMySplitterWnd : public CWnd {
public:
    BOOL CreateStatic(CWnd* pParent, int nRows, int nCols, DWORD dwStyle, UINT nID);
    /// Creates a view of a class as pane (row, col) with the context's document.
    BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, CSize sizeInit, CCreateContext* pContext);
    CWndView* GetPane(int row, int col) const;
    /// Column width wanted and the least width (column 0: the sash position).
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void RecalcLayout();
    /// Destroys the right pane's view and creates one of pViewClass in its place.
    BOOL ReplaceView(const CRuntimeClass* pViewClass);
    wxSplitterWindow* GetSplitterWx() const;

private:
    HWND m_hwndPanes[2] = {nullptr, nullptr};
    int m_cxIdeal = 0;
    int m_cxMin = 0;
};
