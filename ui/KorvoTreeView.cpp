/*
 * Shows the document's topics and the removable and CD drives in one tree and turns selections,
 * keys and menu commands into calls on the document. Only the top level is filled at once: an item
 * that can open gets a single child with the text "temp", which OnItemExpanding swaps for the real
 * children and OnItemCollapsed puts back. Names and sibling indexes read from the items form the
 * path that identifies a topic or folder. Document changes come back through OnUpdate, which
 * rebuilds the tree with m_bRebuilding set, so that the event handlers stay quiet, and then
 * restores the selection.
 */
#include "ui/KorvoTreeView.h"

#include <wx/menu.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <system_error>

#include "app/HintText.h"
#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/win/CommandTable.h"
#include "platform/win/Drives.h"
#include "platform/win/FontWx.h"
#include "ui/CommandIds.h"
#include "ui/PaneIcons.h"
#include "ui/StreamChecksUi.h"
#include "ui/dialogs/DialogCommands.h"

namespace {
// Item data: the topic's index among its siblings (0 for Favorites and placeholders).
class CItemIndex : public wxTreeItemData {
public:
    // The tree control takes ownership of item data and deletes it with its item, so these objects
    // are created with new and not freed here.
    explicit CItemIndex(int index) : m_nIndex(index) {}
    // GetItemPath copies this number into the path step beside the item's name.
    int m_nIndex;
};

// Both conversions go through UTF-8, so names outside ASCII compare equal after a round trip
// through the tree.
wxString Wx(const CString& s) { return wxString::FromUTF8(s.ToUtf8()); }
CString Ks(const wxString& s) { return CString::FromUtf8(s.utf8_string()); }
// Topics of these two types are drawn with image 2, the one drive folders use; other topics get
// image 1.
bool IsFileType(int nType) { return nType == 3 || nType == 4; }

// The sub-folders of a folder in the order the file system gives them; false when unreadable.
bool ListSubfolders(const CString& folder, std::vector<CString>& names, bool firstOnly) {
    // The error-code overloads are used so that an unreadable folder ends in a false result
    // instead of an exception.
    std::error_code ec;
    std::filesystem::directory_iterator it(NativePath(folder), ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        // An error in the middle of the listing ends it, but the names collected so far still
        // count as a success.
        if (ec) break;
        // A separate error code keeps an entry whose type cannot be read from ending the loop;
        // that entry is just skipped.
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        names.push_back(CString::FromUtf8(it->path().filename().string()));
        // One name is enough for callers that only ask whether an expand button is needed, which
        // spares reading a large folder to its end.
        if (firstOnly) break;
    }
    return true;
}

// The file-system folder of a drive path: the mount path, then the folder names.
CString FolderOf(const CNodeArray& path) {
    // The path must have at least one step. OnItemExpanding makes sure of that by calling
    // IsDrivePath first, which is false for an empty path.
    CString folder = path[0].m_strName;
    for (INT_PTR i = 1; i < path.GetSize(); ++i) folder = PathJoin(folder, path[i].m_strName);
    return folder;
}
}  // namespace

IMPLEMENT_DYNCREATE(CKorvoTreeView)

CKorvoTreeView::CKorvoTreeView() : m_nScrollZone(GetSystemMetrics(SM_CYHSCROLL)) {}
CKorvoTreeView::~CKorvoTreeView() = default;

wxWindow* CKorvoTreeView::CreateWx(wxWindow* pParent) {
    // Expand buttons, no lines, no label editing; the invisible root holds the root items.
    return new wxTreeCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT | wxTR_SINGLE | wxWANTS_CHARS);
}

// The cast holds because CreateWx makes the view's window a wxTreeCtrl.
wxTreeCtrl* CKorvoTreeView::GetTreeCtrl() const { return static_cast<wxTreeCtrl*>(GetWx()); }

// Null when no document is attached or it is of another class; the handlers test for that before
// they use it.
CKorvoDoc* CKorvoTreeView::GetKorvoDoc() const { return dynamic_cast<CKorvoDoc*>(GetDocument()); }

int CKorvoTreeView::OnCreate(CCreateContext*) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    HWND hWnd = m_hWnd;
    // The handlers keep the window handle instead of a view pointer and look the view up on each
    // event; when the lookup yields no tree view, the event is ignored.
    auto self = [hWnd] { return dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(hWnd)); };
    pTree->Bind(wxEVT_TREE_SEL_CHANGED, [self](wxTreeEvent& e) {
        if (CKorvoTreeView* p = self()) p->OnSelChanged(e);
    });
    pTree->Bind(wxEVT_TREE_ITEM_EXPANDING, [self](wxTreeEvent& e) {
        if (CKorvoTreeView* p = self()) p->OnItemExpanding(e);
    });
    pTree->Bind(wxEVT_TREE_ITEM_COLLAPSED, [self](wxTreeEvent& e) {
        if (CKorvoTreeView* p = self()) p->OnItemCollapsed(e);
    });
    pTree->Bind(wxEVT_TREE_KEY_DOWN, [self](wxTreeEvent& e) {
        // Skipping lets the tree go on with its own key handling, such as moving the selection
        // with the arrows. Tab is left out here because the hook below deals with it.
        e.Skip();
        if (CKorvoTreeView* p = self(); p && e.GetKeyCode() != WXK_TAB) p->OnKeyDown(e.GetKeyCode());
    });
    // Tab never reaches the tree's own key handling: the dialog navigation takes it first.
    pTree->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& e) {
        e.Skip();
        // Tab together with a modifier, such as Shift+Tab, is not taken and goes on to the normal
        // navigation.
        if (CKorvoTreeView* p = self(); p && e.GetKeyCode() == WXK_TAB && !e.HasAnyModifiers()) {
            p->OnKeyDown(WXK_TAB);
            // Takes back the skip from above, so the dialog navigation does not move the focus a
            // second time after OnKeyDown has set it.
            e.Skip(false);
        }
    });
    // One way in for every context menu: a right-click on a row or on the empty space below
    // the rows, the Menu key and Shift+F10 (the toolkit reports each as a context menu event;
    // the control's own item-menu event would miss the empty space and the keys).
    pTree->Bind(wxEVT_TREE_ITEM_MENU, [](wxTreeEvent&) {});
    pTree->Bind(wxEVT_CONTEXT_MENU, [self](wxContextMenuEvent& e) {
        CKorvoTreeView* p = self();
        if (!p || p->m_bMoveMode) return;
        // A menu asked for with the keyboard has no pointer position and arrives with
        // wxDefaultPosition, which is what selects the keyboard branch in OnContextMenu.
        p->OnContextMenu(e.GetPosition(), e.GetPosition() == wxDefaultPosition);
    });
    BindDragHandlers();
    return 0;
}

void CKorvoTreeView::OnInitialUpdate() {
    if (m_bInitialized) return;
    FillTree();
    // The order defines the image numbers used in this view: 0 (141) for placeholders, 1 (142) for
    // Favorites and topics, 2 (143) for file types and folders, 3 (145) for CD drives and 4 (150)
    // for removable ones. A new icon belongs at the end, with the count beside it raised.
    static const int icons[] = {141, 142, 143, 145, 150};
    GetTreeCtrl()->AssignImageList(MakePaneImageList(icons, 5));
    ApplyFont();
    // Set last, because OnSelChanged ignores selections until then and the first fill must not
    // make the document show anything.
    m_bInitialized = 1;
}

void CKorvoTreeView::ApplyFont() {
    // Without a document the tree keeps the font it has.
    if (CKorvoDoc* pDoc = GetKorvoDoc())
        GetTreeCtrl()->SetFont(PaneFontFromLogFont(pDoc->m_LeftPaneFont, DefaultPaneFont()));
}

wxTreeItemId CKorvoTreeView::AppendTopicItem(const wxTreeItemId& parent, const CString& name, int index, int image,
                                             bool hasChildren) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    // The same image is used for the normal and the selected state.
    wxTreeItemId item = pTree->AppendItem(parent, Wx(name), image, image, new CItemIndex(index));
    // The placeholder gives the item its expand button; its text "temp" is what OnItemExpanding
    // looks for to tell an unloaded topic from a loaded one.
    if (hasChildren) pTree->AppendItem(item, "temp", 0, 0, new CItemIndex(0));
    return item;
}

// Builds the top level from nothing: Favorites, then the topics, then the drives. Item ids held
// from before are invalid afterwards, which is why OnUpdate ends a drag or move first. Returns
// FALSE, with the tree untouched, when there is no document.
BOOL CKorvoTreeView::FillTree() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return FALSE;
    wxTreeCtrl* pTree = GetTreeCtrl();
    pTree->DeleteAllItems();
    wxTreeItemId root = pTree->AddRoot("");
    pTree->AppendItem(root, "Favorites", 1, 1, new CItemIndex(0));
    const CTopicArray& topics = pDoc->m_Contents.m_Topics;
    // The index counts topics, not tree rows: the first topic gets 0 although it is the second
    // row, after Favorites.
    for (INT_PTR i = 0; i < topics.GetSize(); ++i) {
        const CTopic& topic = topics[i];
        AppendTopicItem(root, topic.GetName(), static_cast<int>(i), IsFileType(topic.m_nType) ? 2 : 1,
                        !topic.m_Children.IsEmpty());
    }
    AddDrives();
    return TRUE;
}

int CKorvoTreeView::AddDrives() {
    // The list is rebuilt along with the items; without clearing it, each refill would add the
    // names again.
    m_DriveNames.RemoveAll();
    int added = 0;
    for (const CDriveInfo& drive : GetDrives())
        if (AddDrive(drive.strName)) {
            m_DriveNames.Add(drive.strName);
            ++added;
        }
    return added;
}

// The name serves as the item's text and also as the folder to look into, so later code can get
// the folder back from the tree path alone.
BOOL CKorvoTreeView::AddDrive(const CString& name) {
    const UINT type = GetDriveType(name);
    if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) return FALSE;  // fixed disks are never shown
    wxTreeCtrl* pTree = GetTreeCtrl();
    const int image = type == DRIVE_CDROM ? 3 : 4;
    const wxTreeItemId item = pTree->AppendItem(pTree->GetRootItem(), Wx(name), image, image, new CItemIndex(0));
    AddPlaceholderIfSubfolders(item, name);
    return TRUE;
}

// An item without subfolders gets no child and so no expand button. An unreadable folder is
// treated the same way.
bool CKorvoTreeView::AddPlaceholderIfSubfolders(const wxTreeItemId& item, const CString& folder) {
    std::vector<CString> names;
    if (!ListSubfolders(folder, names, true) || names.empty()) return false;
    GetTreeCtrl()->AppendItem(item, "temp", 0, 0, new CItemIndex(0));
    return true;
}

// Returns the number of folders added; on 0 OnItemExpanding vetoes the expansion. Each new folder
// is itself probed for subfolders, so its button is right before it is opened.
int CKorvoTreeView::AddSubfolders(const wxTreeItemId& item, const CString& folder) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    std::vector<CString> names;
    if (!ListSubfolders(folder, names, false)) {
        // a drive without a readable medium keeps its expand button
        if (pTree->GetItemParent(item) == pTree->GetRootItem())
            pTree->AppendItem(item, "temp", 0, 0, new CItemIndex(0));
        return 0;
    }
    for (const CString& name : names) {
        const wxTreeItemId child = pTree->AppendItem(item, Wx(name), 2, 2, new CItemIndex(0));
        AddPlaceholderIfSubfolders(child, PathJoin(folder, name));
    }
    return static_cast<int>(names.size());
}

BOOL CKorvoTreeView::IsDriveName(const CString& name) const {
    for (INT_PTR i = 0; i < m_DriveNames.GetSize(); ++i)
        if (m_DriveNames[i] == name) return TRUE;
    return FALSE;
}

// Decides between the two kinds of path: a true result sends the caller to the file system, a
// false one to the document's topics. An empty path is not a drive path.
BOOL CKorvoTreeView::IsDrivePath(const CNodeArray& path) const {
    return !path.IsEmpty() && IsDriveName(path[0].m_strName);
}

// Handles four cases: an unknown drive that arrived gets an item, a known one gets a fresh
// placeholder, a drive that is gone loses its item, and one that only lost its medium is emptied.
// An unknown name that is reported as removed changes nothing.
void CKorvoTreeView::RefreshDriveItem(const CString& name, BOOL bArrived) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    wxTreeItemId item;
    wxTreeItemIdValue cookie;
    for (auto it = pTree->GetFirstChild(pTree->GetRootItem(), cookie); it.IsOk();
         it = pTree->GetNextChild(pTree->GetRootItem(), cookie))
        if (Ks(pTree->GetItemText(it)) == name) {
            item = it;
            break;
        }
    if (!item.IsOk()) {
        if (bArrived) {
            AddDrive(name);
            m_DriveNames.Add(name);
        }
        return;
    }
    if (bArrived) {
        // The old folders may belong to another medium, so they are dropped and read again on the
        // next expansion.
        pTree->DeleteChildren(item);
        pTree->AppendItem(item, "temp", 0, 0, new CItemIndex(0));
        pTree->Collapse(item);
        return;
    }
    // This type means that the drive itself no longer exists; another type means that only the
    // medium was taken out.
    if (GetDriveType(name) == DRIVE_NO_ROOT_DIR) {
        pTree->Delete(item);
        for (INT_PTR i = 0; i < m_DriveNames.GetSize(); ++i)
            if (m_DriveNames[i] == name) {
                // The name must go with the item, or IsDrivePath would still treat paths that
                // start with it as drive paths.
                m_DriveNames.RemoveAt(i);
                break;
            }
        return;
    }
    // the medium went, the drive stays: empty it, and list a folder of it again
    pTree->DeleteChildren(item);
    const CNodeArray& shown = pDoc->m_CurrentTopic.m_Path;
    // Only needed when the list pane shows something on this drive. The path comes from the
    // root-level item, so a view three folders deep returns to the drive's top folder.
    if (pDoc->m_bShowingFolder && !shown.IsEmpty() && shown[0].m_strName == name) {
        CNodeArray path;
        if (GetItemPath(item, path) && IsDrivePath(path)) pDoc->ListFolder(path.GetPathText());
    }
}

// Walks from the item up to the hidden root and puts each step in front. For topic B (index 0)
// inside topic A (index 2) it inserts B, then A before it, giving (A, 2), (B, 0). The root itself
// yields an empty path and FALSE. After a FALSE for an empty text, the path may hold the lower
// steps already collected, so callers must not use it.
BOOL CKorvoTreeView::GetItemPath(const wxTreeItemId& item, CNodeArray& path) const {
    path.RemoveAll();
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId root = pTree->GetRootItem();
    for (wxTreeItemId it = item; it.IsOk() && it != root; it = pTree->GetItemParent(it)) {
        const wxString text = pTree->GetItemText(it);
        if (text.empty()) return FALSE;
        auto* data = static_cast<CItemIndex*>(pTree->GetItemData(it));
        path.InsertAt(0, CNodeItem(Ks(text), data ? data->m_nIndex : 0));
    }
    return !path.IsEmpty();
}

void CKorvoTreeView::OnSelChanged(wxTreeEvent& event) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    // During a rebuild the tree's own selection changes must not reach the document, which would
    // otherwise switch the list pane to an item about to be replaced.
    if (!m_bInitialized || m_bRebuilding || !pDoc || !event.GetItem().IsOk()) return;
    const wxString text = GetTreeCtrl()->GetItemText(event.GetItem());
    if (text == "Favorites") {
        pDoc->ShowFavorites();
        return;
    }
    CNodeArray path;
    if (!GetItemPath(event.GetItem(), path)) return;
    if (IsDrivePath(path))
        pDoc->ListFolder(path.GetPathText());
    else
        pDoc->ShowTopic(path);
}

// Runs before the branch opens, so the children are in place when it is drawn and the opening can
// still be refused.
void CKorvoTreeView::OnItemExpanding(wxTreeEvent& event) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (m_bRebuilding || !pDoc) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId item = event.GetItem();
    CNodeArray path;
    if (!GetItemPath(item, path)) return;
    if (IsDrivePath(path)) {
        wxTreeItemIdValue first;
        const wxTreeItemId placeholder = pTree->GetFirstChild(item, first);
        // Removed before the folders are added, so it does not stay behind as a row named "temp".
        if (placeholder.IsOk()) pTree->Delete(placeholder);
        // With nothing to show, the item stays closed. A drive that could not be read has its
        // placeholder back by now, so the user can try again once a medium is in.
        if (AddSubfolders(item, FolderOf(path)) == 0) event.Veto();
        return;
    }
    // A copy of the topic is read from the document on each expansion, so edits made while the
    // branch was closed show up here.
    CTopic topic;
    if (!pDoc->m_Contents.GetTopicCopy(path, topic) || topic.m_Children.IsEmpty()) return;
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = pTree->GetFirstChild(item, cookie);
    if (!first.IsOk() || pTree->GetItemText(first) != "temp") return;  // already loaded
    pTree->Delete(first);
    const int image = IsFileType(topic.m_nType) ? 2 : 1;  // the expanded parent's type decides
    for (INT_PTR j = 0; j < topic.m_Children.GetSize(); ++j) {
        const CTopic& child = topic.m_Children[j];
        // The position j goes into the item data and keeps the path in step with the document's
        // child order. Deeper levels get only a placeholder.
        AppendTopicItem(item, child.GetName(), static_cast<int>(j), image, !child.m_Children.IsEmpty());
    }
}

void CKorvoTreeView::OnItemCollapsed(wxTreeEvent& event) {
    if (m_bRebuilding) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId item = event.GetItem();
    // Counts direct children only. An item that has none must not get a placeholder, which would
    // give it an expand button with nothing behind it.
    if (pTree->GetChildrenCount(item, false) == 0) return;
    // Children are read again from the Contents on the next expansion.
    pTree->DeleteChildren(item);
    pTree->AppendItem(item, "temp", 0, 0, new CItemIndex(0));
}

// Follows the path one level at a time. For (A, B) it finds A under the root, expands it so that
// OnItemExpanding loads its children, then looks for B among them. A missing step returns an
// invalid item and leaves the selection alone, though levels opened on the way stay open.
wxTreeItemId CKorvoTreeView::SelectPath(const CNodeArray& path) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    if (path.IsEmpty()) return {};
    wxTreeItemId level = pTree->GetRootItem();
    wxTreeItemId found;
    for (INT_PTR i = 0; i < path.GetSize(); ++i) {
        if (i > 0) {
            if (!pTree->IsExpanded(level)) pTree->Expand(level);
        }
        found = wxTreeItemId();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = pTree->GetFirstChild(level, cookie); c.IsOk(); c = pTree->GetNextChild(level, cookie))
            if (Ks(pTree->GetItemText(c)) == path[i].m_strName) {
                found = c;
                break;
            }
        if (!found.IsOk()) return {};
        level = found;
    }
    // Selecting raises OnSelChanged, so the document is told to show this entry as well.
    pTree->SelectItem(found);
    pTree->EnsureVisible(found);
    pTree->SetFocus();
    return found;
}

// Checks an item before its descendants and stops at the first match. Closed branches have to be
// opened, because their real children do not exist in the tree until then; this includes the
// folders of drives, which are read from disk.
wxTreeItemId CKorvoTreeView::SelectNameBelow(const wxTreeItemId& parent, const CString& name) {
    wxTreeCtrl* pTree = GetTreeCtrl();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = pTree->GetFirstChild(parent, cookie); c.IsOk(); c = pTree->GetNextChild(parent, cookie)) {
        if (Ks(pTree->GetItemText(c)) == name) {
            pTree->SelectItem(c);
            return c;
        }
        if (!pTree->ItemHasChildren(c)) continue;
        const bool opened = !pTree->IsExpanded(c);
        if (opened) pTree->Expand(c);
        const wxTreeItemId hit = SelectNameBelow(c, name);
        // On a hit the branches above stay open, so the selected item remains visible.
        if (hit.IsOk()) return hit;
        // Collapsing also discards the children through OnItemCollapsed, leaving the branch as it
        // was before the search.
        if (opened) pTree->Collapse(c);
    }
    return {};
}

wxTreeItemId CKorvoTreeView::SelectName(const CString& name) {
    if (name.IsEmpty()) return {};
    return SelectNameBelow(GetTreeCtrl()->GetRootItem(), name);
}

void CKorvoTreeView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return;
    if (lHint == HINT_TREE_FONT) {
        ApplyFont();
        return;
    }
    if (lHint == HINT_DRIVE_ARRIVED || lHint == HINT_DRIVE_REMOVED) {
        if (auto* pName = dynamic_cast<CHintText*>(pHint))
            RefreshDriveItem(pName->m_strText, lHint == HINT_DRIVE_ARRIVED);
        return;
    }
    if (lHint != HINT_TREE) return;
    // Must come before FillTree, which deletes the items that a drag or the move mode refers to.
    AbortDragAndMove();  // the items it holds are about to go
    m_bRebuilding = 1;
    FillTree();
    // Cleared before the selection is restored: SelectPath and SelectName depend on
    // OnItemExpanding to load children, and that handler does nothing while the flag is set.
    m_bRebuilding = 0;
    // Copied, because the selection below calls back into the document, and the comparison with
    // m_ReexpandPath must use the path as it was before.
    const CNodeArray current = pDoc->m_CurrentTopic.m_Path;
    const CString last = current.GetLastName();
    if (last == u"Favorites") {
        SelectName(u"Favorites");
        return;
    }
    wxTreeItemId item = SelectPath(current);
    // If the full path no longer exists, for example after a topic was moved, the last name is
    // searched for in the whole tree.
    if (!item.IsOk()) item = SelectName(last);
    // Reopens the parent noted by DeleteSelectedTopic, but only when it is now the current topic,
    // step for step. The note is then cleared, so it works once.
    if (!current.IsEmpty() && current.GetSize() == m_ReexpandPath.GetSize()) {
        bool same = true;
        for (INT_PTR i = 0; i < current.GetSize() && same; ++i) same = current[i] == m_ReexpandPath[i];
        if (same && item.IsOk()) {
            GetTreeCtrl()->Expand(item);
            m_ReexpandPath.RemoveAll();
        }
    }
}

void CKorvoTreeView::DeleteSelectedTopic(const wxTreeItemId& item) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    CNodeArray path;
    if (!pDoc || !GetItemPath(item, path)) return;
    if (AfxMessageBox(u"Delete selected Topic?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    // Drops a note left from an earlier deletion before a new one may be made.
    m_ReexpandPath.RemoveAll();
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId parent = pTree->GetItemParent(item);
    // Noted before DeleteTopic, since the rebuild that follows a tree hint removes the items this
    // path is read from. A closed parent or a topic at the top level leaves the note empty, and
    // nothing is reopened.
    if (parent.IsOk() && parent != pTree->GetRootItem() && pTree->IsExpanded(parent))
        GetItemPath(parent, m_ReexpandPath);
    pDoc->DeleteTopic(path);
}

void CKorvoTreeView::OnKeyDown(int keyCode) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    CKorvoApp* pApp = GetKorvoApp();
    if (keyCode == WXK_DELETE) {
        // Favorites is not a topic and cannot be deleted. Both the document's current entry and
        // the tree's selection are checked, as the two can differ.
        if (!pDoc || pDoc->m_CurrentTopic.m_Path.GetLastName() == u"Favorites") return;
        const wxTreeItemId item = GetTreeCtrl()->GetSelection();
        if (!item.IsOk() || GetTreeCtrl()->GetItemText(item) == "Favorites") return;
        CNodeArray path;
        // Drives and their folders are not topics, so Delete stops here without asking.
        if (GetItemPath(item, path) && IsDrivePath(path)) {
            GetTreeCtrl()->SelectItem(item);
            return;
        }
        DeleteSelectedTopic(item);
    } else if (keyCode == WXK_TAB && pApp && HasFocus()) {
        // Tab goes to the list if it is the pane now shown on the right, otherwise to the controls
        // bar when there is a video view.
        if (pApp->m_hwndListView && pApp->m_hwndRightPane == pApp->m_hwndListView)
            ::SetFocus(pApp->m_hwndListView);
        else if (pApp->m_hwndVideoView && pApp->m_hwndControlsBar)
            ::SetFocus(pApp->m_hwndControlsBar);
    }
}

void CKorvoTreeView::ToggleSelectedItem() {
    wxTreeCtrl* pTree = GetTreeCtrl();
    const wxTreeItemId item = pTree->GetSelection();
    if (!item.IsOk() || !pTree->ItemHasChildren(item)) return;
    if (pTree->IsExpanded(item))
        pTree->Collapse(item);
    else
        pTree->Expand(item);
}

namespace {
// What the tree's context menu works on: the hit item (invalid on empty space) and its path.
struct CTreeMenuTarget {
    CKorvoTreeView& view;
    CKorvoDoc& doc;
    wxTreeItemId item;
    // Stays empty for Favorites and for the empty space, where no topic is meant.
    CNodeArray path;
    // True on a top-level topic and on the empty space, the two places where adding a root topic
    // is offered; false on nested topics and Favorites.
    bool bRoot;
    bool bFavorites = false;  // the Favorites item: only the stream commands
    std::vector<streamchecks::CheckedItem> Streams() const {
        return bFavorites ? streamchecks::ItemsOfFavorites(doc) : streamchecks::ItemsOfTopic(doc, path);
    }
};
using T = CTreeMenuTarget;

void ShownOnItem(T& t, CCmdUI& ui) { ui.Show(t.item.IsOk() && !t.bFavorites); }

// The table is built once and shared by all menus, so its functions capture nothing and get what
// they work on through the target.
const CCommandTable<CTreeMenuTarget>& TreeMenu() {
    static const CCommandTable<CTreeMenuTarget> table = {
        {ID_TREE_EDIT, u"Edit...", u"", [](T& t) { korvocmd::NewOrEditTopic(&t.doc, t.path, 0, FALSE, &t.view); },
         &ShownOnItem},
        {ID_TREE_DELETE, u"Delete...", u"", [](T& t) { t.view.DeleteSelectedTopic(t.item); }, &ShownOnItem},
        {ID_TREE_MOVE_UP_DOWN, u"Move Up Down", u"", [](T& t) { t.view.StartMoveMode(t.item); }, &ShownOnItem},
        {ID_TREE_EXPORT_TOPIC, u"Export Topic...", u"", [](T& t) { korvocmd::ExportTopic(&t.doc, t.path, &t.view); },
         &ShownOnItem},
        {ID_TREE_ADD_ROOT_TOPIC, u"Add New Root Topic...", u"",
         [](T& t) { korvocmd::NewOrEditTopic(&t.doc, CNodeArray(), 0, TRUE, &t.view); },
         [](T& t, CCmdUI& ui) { ui.Show(t.bRoot && !t.bFavorites); }},
        {ID_TREE_CHECK_STREAMS, u"Check Streams", u"",
         [](T& t) {
             // One command both starts and stops the check; its update function below changes the
             // text to match.
             if (streamchecks::IsRunning())
                 streamchecks::Cancel();
             else
                 streamchecks::Start(t.Streams());
         },
         [](T& t, CCmdUI& ui) {
             // Unlike the topic commands, this one is also shown on Favorites, where Streams()
             // collects the favorites.
             ui.Show(t.item.IsOk());
             if (streamchecks::IsRunning()) ui.SetText(u"Cancel Stream Check");
         }},
        {ID_TREE_UPDATE_ALL_STREAMS, u"Update all", u"", [](T& t) { streamchecks::UpdateAll(t.doc, t.Streams()); },
         [](T& t, CCmdUI& ui) {
             // The order matters: the streams are only gathered and examined once there is an item
             // and no check is running.
             ui.Show(t.item.IsOk() && !streamchecks::IsRunning() && streamchecks::AnyOffered(t.doc, t.Streams()));
         }},
        {ID_TREE_CANCEL, u"Cancel (Esc)", u"", [](T&) {}},
    };
    return table;
}
}  // namespace

void CKorvoTreeView::OnContextMenu(const wxPoint& screenPos, bool fromKeyboard) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || m_bMoveMode) return;
    wxTreeCtrl* pTree = GetTreeCtrl();
    wxPoint at;
    wxTreeItemId item;
    if (fromKeyboard) {
        // the selected item, the menu at its text's right-bottom corner
        item = pTree->GetSelection();
        wxRect rect;
        // The rectangle covers the text only. There is none for an item that is not visible, and
        // then no menu opens.
        if (!item.IsOk() || !pTree->GetBoundingRect(item, rect, true)) return;
        // Moves the point inside the text: a corner at (120, 40) puts the menu at (115, 35).
        at = rect.GetBottomRight() - wxPoint(5, 5);
    } else {
        // the item under the pointer becomes the selection; the empty space has the root menu
        at = pTree->ScreenToClient(screenPos);
        item = HitTestRow(at);
        // This raises OnSelChanged, so the list pane already shows the entry when the menu opens.
        if (item.IsOk()) pTree->SelectItem(item);
    }
    // Starts out as the empty-space case: no path, and root commands allowed. The branches below
    // narrow it for an item.
    CTreeMenuTarget target{*this, *pDoc, item, CNodeArray(), true};
    if (target.item.IsOk() && pTree->GetItemText(target.item) == "Favorites" &&
        pTree->GetItemParent(target.item) == pTree->GetRootItem()) {
        target.bFavorites = true;
        target.bRoot = false;
    } else if (target.item.IsOk()) {
        // Drives and their folders have no menu; a right-click on one only selects it.
        if (!GetItemPath(target.item, target.path) || IsDrivePath(target.path)) return;
        target.bRoot = pTree->GetItemParent(target.item) == pTree->GetRootItem();
    }
    TrackContextMenu(TreeMenu(), target, pTree, at);
}
