#pragma once
// The left pane: "Favorites", the Contents' topics (children loaded when a topic expands).
// Selecting an entry tells the document what the list pane shows; changes go through the
// document, which answers with view hints.

#include <wx/treebase.h>

#include <memory>

#include "model/NodeArray.h"
#include "platform/core/Array.h"
#include "platform/win/Drag.h"
#include "platform/win/View.h"

class wxMouseEvent;
class wxTreeCtrl;
class wxTreeEvent;
class CKorvoDoc;

class CKorvoTreeView : public CWndView {
public:
    CKorvoTreeView();
    ~CKorvoTreeView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    BOOL FillTree();
    /// The (text, item data) steps from the root item down to the item.
    BOOL GetItemPath(const wxTreeItemId& item, CNodeArray& path) const;
    /// Selects the item of a path (names only, first match per level); invalid when none.
    wxTreeItemId SelectPath(const CNodeArray& path);
    /// Depth-first search by name; collapses again what it opened in vain.
    wxTreeItemId SelectName(const CString& name);
    /// The drives as root items after the topics; the number added.
    int AddDrives();
    BOOL AddDrive(const CString& name);
    /// A drive arrived (a new item, or a fresh placeholder) or went (its item, or its folders).
    void RefreshDriveItem(const CString& name, BOOL bArrived);
    /// The path's first step names a drive.
    BOOL IsDrivePath(const CNodeArray& path) const;
    BOOL IsDriveName(const CString& name) const;
    wxTreeCtrl* GetTreeCtrl() const;
    CKorvoDoc* GetKorvoDoc() const;
    /// "Delete...": asks, then deletes the item's topic.
    void DeleteSelectedTopic(const wxTreeItemId& item);

    // Drag and drop of topics, the move mode, and drops from the list pane.
    /// The drop mode of a pointer at y over an item's row: 2 before, 3 after, else 1 into it.
    static int DropModeAt(const CRect& rcItem, int y);
    /// The item whose row holds the client point, or an invalid item.
    wxTreeItemId HitTestRow(const wxPoint& pt) const;
    void DropTopic(const wxTreeItemId& target, const wxTreeItemId& dragged);
    /// Starts the "Move Up Down" mode on a topic.
    void StartMoveMode(const wxTreeItemId& item);
    void ShowFirstMark();
    /// An arrow key (WXK_UP, WXK_LEFT, WXK_DOWN, WXK_RIGHT) in the move mode.
    void MoveMark(int keyCode);
    void CommitMove();
    void CancelMove();
    /// A list row (index into the current topic's items) dropped onto a tree item.
    void DropMediaItem(int nIndex, const wxTreeItemId& target);
    void DropMediaItems(const CUIntArray& indexes, const wxTreeItemId& target);
    /// The list pane's drag timer: scrolls at the edges, opens a collapsed target; false
    /// when it should stop.
    bool DragTimerStep(const wxPoint& clientPt, const wxTreeItemId& target, bool bFromList);
    void OnTimer(UINT_PTR nIDEvent);

    int m_bInitialized = 0;
    int m_nScrollDelay = 400;
    int m_nScrollZone = 0;
    int m_nScrollRepeat = 200;
    int m_bDragging = 0;
    std::unique_ptr<CImageList> m_pDragImage;
    wxTreeItemId m_hDragItem;
    int m_nDropMode = 0;
    int m_bMoveMode = 0;
    int m_bMarkAfter = 1;
    int m_bSkipMouseMove = 0;
    wxTreeItemId m_hMoveItem;
    wxTreeItemId m_hMarkItem;
    int m_bRebuilding = 0;
    CNodeArray m_ReexpandPath;
    CStringArray m_DriveNames;

    DECLARE_DYNCREATE(CKorvoTreeView)
    DECLARE_MESSAGE_MAP()

protected:
    wxWindow* CreateWx(wxWindow* pParent) override;
    int OnCreate(CCreateContext* pContext) override;

private:
    void BindDragHandlers();
    void OnBeginDrag(const wxPoint& pt, const wxTreeItemId& item);
    void OnDragMouseMove(const wxPoint& pt);
    void OnDragLButtonUp(const wxPoint& pt);
    void OnMoveModeMouseMove(const wxPoint& pt);
    void OnMoveModeLButtonDown(const wxPoint& pt);
    /// Ends a drag or the move mode without a drop (capture lost, tree rebuilt).
    void AbortDragAndMove();
    void EndMoveMode();
    void MarkAt(const wxTreeItemId& item, BOOL bAfter, bool bScroll);
    bool IsDriveItem(const wxTreeItemId& item) const;
    bool IsRootItem(const wxTreeItemId& item) const;
    bool IsAncestorOf(const wxTreeItemId& ancestor, const wxTreeItemId& item) const;
    wxTreeItemId PrevSibling(const wxTreeItemId& item) const;
    wxTreeItemId NextSibling(const wxTreeItemId& item) const;
    static void OnCaptureLost(wxWindow* pWx);
    wxTreeItemId AppendTopicItem(const wxTreeItemId& parent, const CString& name, int index, int image,
                                 bool hasChildren);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);
    void OnKeyDown(int keyCode);
    /// Enter outside the move mode: the selected entry opens or closes (never the frame's default button).
    void ToggleSelectedItem();
    void OnContextMenu(const wxPoint& screenPos, bool fromKeyboard);
    wxTreeItemId SelectNameBelow(const wxTreeItemId& parent, const CString& name);
    bool AddPlaceholderIfSubfolders(const wxTreeItemId& item, const CString& folder);
    int AddSubfolders(const wxTreeItemId& item, const CString& folder);
    void ApplyFont();
};
