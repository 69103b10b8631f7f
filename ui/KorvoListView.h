#pragma once
// The right pane's list: the current topic's items, then its child topics (or the
// favourites, or a disc folder). Plays items, sorts by name, deletes, marks favourites and
// copies items; keeps its selection and column widths in the document across re-creation.

#include <wx/gdicmn.h>
#include <wx/treebase.h>

#include <memory>

#include "model/MediaArray.h"
#include "model/TopicArray.h"
#include "platform/core/Array.h"
#include "platform/win/Drag.h"
#include "platform/win/View.h"

class wxListCtrl;
class wxString;
class CKorvoDoc;
class CKorvoTreeView;

class CKorvoListView : public CWndView {
public:
    CKorvoListView();
    ~CKorvoListView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void FillList();
    /// Records what the next refill should restore.
    void SaveListState(BOOL bSelectLast, BOOL bSelectNew, BOOL bKeepSel);
    void RestoreListState();
    void ApplyColumnWidths();
    void AutoSizeColumns();
    /// Plays a media row; bEnter tells Enter from a double-click.
    void PlayRow(int nRow, BOOL bEnter);
    /// The row alone selected, made visible (the row that plays on).
    void SelectOnly(int nRow);
    /// The item as Media Record Format text (MediaRecordClipboardText), on the clipboard.
    static BOOL CopyItemToClipboard(const CMediaItem& item);
    LRESULT OnFitColumns(WPARAM wParam, LPARAM lParam);

    wxListCtrl* GetListCtrl() const;
    CKorvoDoc* GetKorvoDoc() const;
    int GetSelectedCount() const;
    int GetFirstSelected() const;
    /// The path of the topic that holds the favourite of a row.
    CNodeArray FavoritePath(int nIndex) const;
    /// The multiple selection's "Delete": media rows only, topics are deleted in the tree.
    void DeleteSelectionOrRefuseTopics();

    /// The text and image of a row as the list shows it (the list asks for the rows it draws).
    wxString RowText(long row, long column) const;
    int RowImage(long row) const;

    /// The tree pane beside this pane in the splitter, or null.
    CKorvoTreeView* GetTreePane() const;
    /// One image of all selected rows, each at its place; caller owns it.
    CImageList* CreateMultiDragImage();
    void OnTimer(UINT_PTR nIDEvent);

    // Dragging rows onto the tree pane.
    int m_nDragIndex = -1;
    int m_bDragging = 0;
    int m_bOverTree = 0;
    int m_bCanDrop = 1;
    std::unique_ptr<CImageList> m_pDragImage;
    wxTreeItemId m_hDropTarget;
    CUIntArray m_DragIndexes;
    int m_nScrollDelay = 400;
    int m_nScrollZone = 0;
    int m_nScrollRepeat = 200;
    long m_nPressRow = -1;  // the row the left button went down on, until a drag starts
    wxPoint m_ptPress;

    bool m_bInitialized = false;
    int m_nColumns = 0;
    CMediaArray m_RowItems;
    CTopicArray m_RowTopics;
    int m_nCurItem = -1;
    // a mouse button went down on the rows and its event is being handled: the click, not the
    // focus it brings, decides the selection
    bool m_bPressing = false;
    // what the rows were filled from: a disc folder's names, the topic's name and icon
    bool m_bRowsFolder = false;
    CString m_strRowsTopic;
    int m_nTopicImage = 1;
    int m_nStateImage = -1;  // the first of the stream check's row icons

    DECLARE_DYNCREATE(CKorvoListView)
    DECLARE_MESSAGE_MAP()

protected:
    wxWindow* CreateWx(wxWindow* pParent) override;
    int OnCreate(CCreateContext* pContext) override;
    void OnWxDestroyed() override;

private:
    void BindDragHandlers();
    void OnBeginDrag(const wxPoint& pt, long nRow);
    void OnDragMouseMove();
    void OnDragLButtonUp();
    void EndDrag();
    /// Ends a drag without a drop (Escape, a lost capture).
    void CancelDrag();
    static void OnCaptureLost(wxWindow* pWx);
    bool OnKeyDown(int keyCode, bool bRepeat);
    bool OnDoubleClick(const wxPoint& pt, bool bModifier);
    void OnColumnClick(int col);
    void OnContextMenu(const wxPoint& screenPos, bool fromKeyboard);
    bool OnMouseWheel(int rotation);
    void DeleteSelection();
    void SelectRow(int nRow, bool bSelect);
    void DeselectAll();
    /// A mouse button went down on the rows: until its handling is over, the focus it brings selects nothing.
    void NotePress();
    void ApplyFont();
};
