#pragma once
// The left pane: "Favorites", the Contents' topics (children loaded when a topic expands).
// Selecting an entry tells the document what the list pane shows; changes go through the
// document, which answers with view hints.

#include <wx/treebase.h>

#include "model/NodeArray.h"
#include "platform/win/View.h"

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

    int m_bInitialized = 0;
    int m_bRebuilding = 0;
    CNodeArray m_ReexpandPath;
    CStringArray m_DriveNames;

    DECLARE_DYNCREATE(CKorvoTreeView)

protected:
    wxWindow* CreateWx(wxWindow* pParent) override;
    int OnCreate(CCreateContext* pContext) override;

private:
    wxTreeItemId AppendTopicItem(const wxTreeItemId& parent, const CString& name, int index, int image,
                                 bool hasChildren);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);
    void OnKeyDown(int keyCode);
    void OnContextMenu(const wxPoint& screenPos, bool fromKeyboard);
    wxTreeItemId SelectNameBelow(const wxTreeItemId& parent, const CString& name);
    bool AddPlaceholderIfSubfolders(const wxTreeItemId& item, const CString& folder);
    int AddSubfolders(const wxTreeItemId& item, const CString& folder);
    void ApplyFont();
};
