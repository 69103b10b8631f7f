/*
 * Lists the current topic's media items followed by its child topics, in a virtual list control
 * that asks the view for each text and image. FillList takes the rows from the document, and the
 * document's update hints call it again after a change. User actions go the other way, to the main
 * frame for playing and to the document for editing. As an edit refills the list, SaveListState
 * first notes selection and scroll position in the document, and RestoreListState applies them at
 * the end of FillList. Event handlers find the view through its window handle, and work that could
 * refill panes or open boxes is put off with CallAfter.
 */
#include "ui/KorvoListView.h"

#include <functional>
#include <string>
#include <unordered_map>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "files/MediaRecordFormat.h"
#include "platform/core/MessageBox.h"
#include "platform/win/CommandTable.h"
#include "platform/win/FontWx.h"
#include "platform/win/KeyRepeat.h"
#include "ui/CommandIds.h"
#include "ui/KorvoSplitterView.h"
#include "ui/MainFrame.h"
#include "ui/PaneIcons.h"
#include "ui/PlayerAccess.h"
#include "ui/StreamChecksUi.h"
#include "ui/TextWidthBound.h"
#include "ui/dialogs/DialogCommands.h"

namespace {
wxString Wx(const CString& s) { return wxString::FromUTF8(s.ToUtf8()); }
// Topics of these types offer Add Files instead of Add New MediaItem and show the third pane
// image.
bool IsFileType(int nType) { return nType == 3 || nType == 4; }
// The order is fixed: RowText, AutoSizeColumns and the widths kept in the document use the same
// column numbers 0 to 4.
const char* const kHeadings[5] = {"Name", "Type", "Topic", "Favorite", "URL - Path"};

// The generic list control draws its rows in a child window, which gets the mouse and keys.
wxWindow* RowsWindow(wxListCtrl* pList) {
    for (wxWindow* pChild : pList->GetChildren())
        if (pChild->GetClassInfo() && wxString(pChild->GetClassInfo()->GetClassName()) == "wxListMainWindow")
            return pChild;
    // Without such a child the list itself gets the bindings, so callers have a window either way.
    return pList;
}
}  // namespace

IMPLEMENT_DYNCREATE(CKorvoListView)

BEGIN_MESSAGE_MAP(CKorvoListView, CWndView)
ON_MESSAGE(UM_LIST_FIT_COLUMNS, OnFitColumns)
ON_WM_TIMER()
END_MESSAGE_MAP()

CKorvoListView::CKorvoListView() : m_nScrollZone(GetSystemMetrics(SM_CYHSCROLL)) {}
CKorvoListView::~CKorvoListView() = default;

namespace {
// The rows stay in the view and the control asks for the text of the rows it draws: a long list
// is filled at once, and no row is measured or copied into the control.
class CRowsListCtrl : public wxListCtrl {
public:
    // A virtual list holds no items: SetItemCount gives the number of rows, and the two overrides
    // below supply what is drawn.
    explicit CRowsListCtrl(wxWindow* pParent)
        : wxListCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxWANTS_CHARS) {}
    // Set in OnCreate. Until then, and after the view has gone, rows draw as empty text without an
    // image.
    std::function<const CKorvoListView*()> m_view;

    wxString OnGetItemText(long item, long column) const override {
        const CKorvoListView* p = m_view ? m_view() : nullptr;
        return p ? p->RowText(item, column) : wxString();
    }
    int OnGetItemImage(long item) const override {
        const CKorvoListView* p = m_view ? m_view() : nullptr;
        return p ? p->RowImage(item) : -1;
    }
};
}  // namespace

// GetListCtrl and OnCreate cast the view's window back to this type, so another kind of control
// here would break both.
wxWindow* CKorvoListView::CreateWx(wxWindow* pParent) { return new CRowsListCtrl(pParent); }

// Row numbers cover both arrays: with 3 items and 2 topics, rows 0 to 2 are media and row 4 is
// m_RowTopics[1]. Topics fill only the Name and Topic columns; a row past the end gives an empty
// text.
wxString CKorvoListView::RowText(long row, long column) const {
    const INT_PTR n = m_RowItems.GetSize();
    if (row >= 0 && row < n) {
        const CMediaItem& item = m_RowItems[row];
        switch (column) {
            case 0: return Wx(PlainName(item.m_strName));  // names from playlists are outside text
            case 1: return Wx(item.GetTypeName());
            case 2: {
                // For a shown folder the DVD names get a label; VIDEO_TS is tested first, so it
                // wins when a name contains both.
                if (m_bRowsFolder) {
                    if (item.m_strName.Find(u"VIDEO_TS") >= 0) return "Main Movie";
                    if (item.m_strName.Find(u"VOB") >= 0) return "movie part";
                }
                // Asked of a temporary copy, so the row's own item stays as it is.
                return Wx(CMediaItem(item).GetTopicName());
            }
            case 3: return item.m_bFavorite ? "yes" : "no";
            case 4: return Wx(item.m_strUrl);
            default: return wxString();
        }
    }
    if (row >= n && row - n < m_RowTopics.GetSize()) {
        if (column == 0) return Wx(m_RowTopics[row - n].GetName());
        if (column == 2) return Wx(m_strRowsTopic);
    }
    return wxString();
}

// Image 0 is a media item and 1 or 2 a topic, as FillList chose. Check states follow from
// m_nStateImage on, so state 2 with a base of 3 draws image 5.
int CKorvoListView::RowImage(long row) const {
    if (row < 0) return -1;
    if (row < m_RowItems.GetSize() && m_nStateImage >= 0) {
        // a checked stream shows how its last check went
        const int state = streamchecks::StateImageOffset(m_RowItems[row].m_strUrl);
        if (state >= 0) return m_nStateImage + state;
    }
    return row < m_RowItems.GetSize() ? 0 : m_nTopicImage;
}

wxListCtrl* CKorvoListView::GetListCtrl() const { return static_cast<wxListCtrl*>(GetWx()); }

namespace {
/// Files dropped from outside (a file manager) play as the command line's: a media file, a
/// DVD folder, a cue sheet as a disc. Only the first of several is taken, as there.
class CPlayDroppedFile : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
        if (files.empty()) return false;
        const CString path = CString::FromUtf8(files[0].utf8_string());
        // After the drop has ended: a box must not run inside the drag's own loop.
        wxTheApp->CallAfter([path] {
            if (CMainFrame* pFrame = GetMainFrame()) pFrame->PlayFromOutside(path);
        });
        return true;
    }
};
}  // namespace
// Null when the view has no document or one of another class; callers test for it.
CKorvoDoc* CKorvoListView::GetKorvoDoc() const { return dynamic_cast<CKorvoDoc*>(GetDocument()); }

// Binds the events to lambdas that hold only the window handle. Each looks the view up anew and
// does nothing for it once the view has gone, because the control's events can outlive it.
int CKorvoListView::OnCreate(CCreateContext*) {
    wxListCtrl* pList = GetListCtrl();
    // The window owns its drop target and deletes it.
    pList->SetDropTarget(new CPlayDroppedFile);
    wxWindow* pMain = RowsWindow(pList);
    HWND hWnd = m_hWnd;
    auto self = [hWnd] { return dynamic_cast<CKorvoListView*>(CWnd::FromHandle(hWnd)); };
    static_cast<CRowsListCtrl*>(pList)->m_view = [self]() -> const CKorvoListView* { return self(); };
    pMain->Bind(wxEVT_LEFT_DCLICK, [self](wxMouseEvent& e) {
        CKorvoListView* p = self();
        if (!p || !p->OnDoubleClick(e.GetPosition(), e.ShiftDown() || e.ControlDown())) e.Skip();
    });
    pMain->Bind(wxEVT_LEFT_DOWN, [self](wxMouseEvent& e) {
        // Skipped at once, so the control still does its own selecting after this handler.
        e.Skip();
        CKorvoListView* p = self();
        if (!p) return;
        p->NotePress();
        int flags = 0;
        const long row = p->GetListCtrl()->HitTest(e.GetPosition(), flags);
        // Only a media row becomes current; a press on a topic row or on empty space sets -1.
        p->m_nCurItem = row >= 0 && row < p->m_RowItems.GetSize() ? static_cast<int>(row) : -1;
    });
    pMain->Bind(wxEVT_RIGHT_DOWN, [self](wxMouseEvent& e) {
        e.Skip();
        CKorvoListView* p = self();
        if (!p) return;
        p->NotePress();
        // as on the desktop: a right-click outside the selection makes that row the selection
        int flags = 0;
        const long row = p->GetListCtrl()->HitTest(e.GetPosition(), flags);
        if (row >= 0 && !p->GetListCtrl()->GetItemState(row, wxLIST_STATE_SELECTED)) p->DeselectAll();
    });
    pMain->Bind(wxEVT_KEY_DOWN, [self](wxKeyEvent& e) {
        CKorvoListView* p = self();
        if (!p || !p->OnKeyDown(e.GetKeyCode(), IsKeyRepeat(e))) e.Skip();
    });
    pMain->Bind(wxEVT_SET_FOCUS, [self](wxFocusEvent& e) {
        e.Skip();
        CKorvoListView* p = self();
        // arriving from another window with nothing selected: the first row becomes current
        if (!p || p->m_bPressing || e.GetWindow() == p->GetListCtrl()) return;
        // Once the focus event is over: selecting sends the list's own events, whose handling
        // inside this one would walk the handler table the toolkit is walking now.
        wxTheApp->CallAfter([self] {
            CKorvoListView* q = self();
            // Tested again, since a selection may have been made, or the list emptied, between the
            // focus event and this call.
            if (!q || q->GetSelectedCount() > 0 || q->GetListCtrl()->GetItemCount() == 0) return;
            q->SelectRow(0, true);
            q->m_nCurItem = q->m_RowItems.IsEmpty() ? -1 : 0;
        });
    });
    // Tab is taken by the dialog navigation before the rows' key handling sees it.
    pList->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& e) {
        e.Skip();
        // The second Skip overrides the first: Tab goes on to the dialog navigation only if
        // OnKeyDown did not take it. Tab with a modifier stays skipped.
        if (CKorvoListView* p = self(); p && e.GetKeyCode() == WXK_TAB && !e.HasAnyModifiers())
            e.Skip(!p->OnKeyDown(WXK_TAB, false));
    });
    pMain->Bind(wxEVT_MOUSEWHEEL, [self](wxMouseEvent& e) {
        CKorvoListView* p = self();
        if (!p || !p->OnMouseWheel(e.GetWheelRotation())) e.Skip();
    });
    pMain->Bind(wxEVT_CONTEXT_MENU, [self](wxContextMenuEvent& e) {
        // wxDefaultPosition marks a menu asked for with the keyboard, where there is no mouse
        // position to use.
        if (CKorvoListView* p = self()) p->OnContextMenu(e.GetPosition(), e.GetPosition() == wxDefaultPosition);
    });
    pList->Bind(wxEVT_LIST_COL_CLICK, [self](wxListEvent& e) {
        if (CKorvoListView* p = self()) p->OnColumnClick(e.GetColumn());
    });
    pList->Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
        e.Skip();
        CKorvoListView* p = self();
        // Hidden or empty sizes would fit the columns, or the video, to nothing.
        if (!p || !p->GetWx()->IsShown() || e.GetSize() == wxSize(0, 0)) return;
        // while something plays, the list may be the window the player fits its video into
        if (CLavPlayer* pPlayer = GetPlayer(); pPlayer && pPlayer->GetState() != PS_CLOSED) {
            CRect rect;
            p->GetClientRect(&rect);
            pPlayer->SetVideoRect(RECT{rect.left, rect.top, rect.right, rect.bottom});
        }
        // Posted, so the fitting happens after the size event has been handled.
        p->PostMessage(UM_LIST_FIT_COLUMNS);
    });
    BindDragHandlers();
    return 0;
}

void CKorvoListView::OnWxDestroyed() {
    // The widths survive the pane: the next list pane sets them again.
    CKorvoDoc* pDoc = GetKorvoDoc();
    // Fewer than 5 columns means OnInitialUpdate never ran, and there are no widths worth keeping.
    if (!pDoc || m_nColumns != 5) return;
    pDoc->m_ColumnWidths.RemoveAll();
    for (int c = 0; c < 5; ++c) pDoc->m_ColumnWidths.Add(static_cast<WORD>(GetListCtrl()->GetColumnWidth(c)));
    // Tells the next ApplyColumnWidths that the stored widths still have to be put into a control.
    pDoc->m_bColumnsPending = 1;
}

// Runs once per view. Images and columns come first, then m_nColumns, because FillList fits the
// columns and ApplyColumnWidths refuses until the count is 5.
void CKorvoListView::OnInitialUpdate() {
    if (m_bInitialized) return;
    m_bInitialized = true;
    wxListCtrl* pList = GetListCtrl();
    static const int icons[] = {141, 142, 143};
    pList->AssignImageList(MakePaneImageList(icons, 3), wxIMAGE_LIST_SMALL);
    // Added behind the three pane images; RowImage counts check states from this index.
    m_nStateImage = streamchecks::AddStateImages(pList->GetImageList(wxIMAGE_LIST_SMALL));
    // An even fifth each, until measured or stored widths replace it.
    const int width = pList->GetClientSize().x / 5;
    pList->Freeze();
    for (int c = 0; c < 5; ++c) pList->InsertColumn(c, kHeadings[c], wxLIST_FORMAT_LEFT, width);
    pList->Thaw();
    m_nColumns = 5;
    FillList();
    ApplyFont();
}

void CKorvoListView::ApplyFont() {
    if (CKorvoDoc* pDoc = GetKorvoDoc())
        GetListCtrl()->SetFont(PaneFontFromLogFont(pDoc->m_RightPaneFont, DefaultPaneFont()));
}

// Other hints are ignored: they do not concern this pane.
void CKorvoListView::OnUpdate(CView*, LPARAM lHint, CObject*) {
    if (lHint == HINT_LIST)
        FillList();
    else if (lHint == HINT_LIST_FONT)
        ApplyFont();
}

void CKorvoListView::FillList() {
    wxListCtrl* pList = GetListCtrl();
    // A document hint can come before OnInitialUpdate has made the columns; the first fill happens
    // there.
    if (!m_bInitialized) return;
    pList->Freeze();
    pList->DeleteAllItems();
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) {
        pList->Thaw();
        return;
    }
    const CTopic& topic = pDoc->m_CurrentTopic;
    m_RowItems = topic.m_Media;
    // Favorites shows items only, even if a topic of that name has children.
    if (topic.GetName() == u"Favorites")
        m_RowTopics.RemoveAll();
    else
        m_RowTopics = topic.m_Children;
    // The first media row is current after a refill, or none when the topic has only child topics;
    // RestoreListState may then change it.
    m_nCurItem = 0;
    if (m_RowItems.IsEmpty()) m_nCurItem = -1;
    m_bRowsFolder = pDoc->m_bShowingFolder != 0;
    m_strRowsTopic = topic.GetName();
    m_nTopicImage = IsFileType(topic.m_nType) ? 2 : 1;
    // The arrays must be complete here: from this call on the control may ask RowText for any row
    // up to the count.
    pList->SetItemCount(static_cast<long>(m_RowItems.GetSize() + m_RowTopics.GetSize()));
    // Widths still to fit are fitted before the first paint: the control shortens a text that
    // does not fit its column one character at a time, measuring each step.
    if (pDoc->m_bColumnsPending) ApplyColumnWidths();
    pList->Thaw();
    pList->Refresh();
    PostMessage(UM_LIST_FIT_COLUMNS);
    // Last, since it selects and scrolls by row number and needs the new count.
    RestoreListState();
}

LRESULT CKorvoListView::OnFitColumns(WPARAM, LPARAM) {
    ApplyColumnWidths();
    return 0;
}

// Measures only when the document stores no widths and touches the control only when they are
// pending. The many posted UM_LIST_FIT_COLUMNS therefore cost little, and widths the user dragged
// are not overwritten.
void CKorvoListView::ApplyColumnWidths() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || m_nColumns != 5) return;
    // Read first, as the flag decides alone whether the control changes, whatever the measuring
    // does.
    const bool pending = pDoc->m_bColumnsPending != 0;
    if (pDoc->m_ColumnWidths.IsEmpty()) AutoSizeColumns();
    if (!pending) return;
    wxListCtrl* pList = GetListCtrl();
    pList->Freeze();
    for (int c = 0; c < 5 && c < pDoc->m_ColumnWidths.GetSize(); ++c) pList->SetColumnWidth(c, pDoc->m_ColumnWidths[c]);
    pDoc->m_bColumnsPending = 0;
    pList->Thaw();
}

// Works out widths from the rows and stores them in the document; the control itself is not
// changed here. The starting values are what an empty topic gets.
void CKorvoListView::AutoSizeColumns() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return;
    wxListCtrl* pList = GetListCtrl();
    int widths[5] = {278, 126, 121, 83, 566};
    // One device context for all the measuring (a context per string costs more than the
    // measuring), and the texts that repeat from row to row (types, topics) measured once.
    // A name or URL is shaped only when its bound says it may widen its column: with thousands
    // of favourites, shaping every row would be most of the start-up.
    wxClientDC dc(pList);
    dc.SetFont(pList->GetFont());
    CTextWidthBound bound(dc);
    std::unordered_map<std::u16string, int> known;
    auto repeatedWidth = [&](const CString& s) {
        auto [it, added] = known.try_emplace(s.str(), 0);
        if (added) it->second = bound.Exact(s);
        return it->second;
    };
    // The width of a text when it may exceed the limit, else at most the limit.
    auto widthOver = [&](const CString& s, int limit) {
        const int b = bound.Of(s);
        // A bound within the limit proves the text fits, so it is good enough. A larger or
        // negative bound leads to the exact measuring.
        return b >= 0 && b <= limit ? b : bound.Exact(s);
    };
    // The width of two letters serves as the margin of each column.
    const int p = bound.Exact(u"XX");
    for (INT_PTR i = 0; i < m_RowItems.GetSize(); ++i) {
        const CMediaItem& item = m_RowItems[i];
        const int name = widthOver(item.m_strName, widths[0] - p);
        // With a margin of 16 a name may be 262 wide before the 278 grows. One of 280 gives 280 +
        // 16 + 32 = 328, and the spare 32 lets later names up to 312 pass without widening again.
        if (name + p > widths[0]) widths[0] = name + p + 32;
        widths[1] = std::max(widths[1], repeatedWidth(item.GetTypeName()) + p);
        // an item without topic names shows its category there
        const CStringArray& topics = item.m_TopicNames;
        const int topic =
            topics.IsEmpty() ? repeatedWidth(item.GetCategoryName()) : repeatedWidth(topics[topics.GetUpperBound()]);
        widths[2] = std::max(widths[2], topic + p);
        // Set from the heading, not from yes or no, so with rows present it replaces the starting
        // 83 instead of growing from it.
        widths[3] = repeatedWidth(u"Favorite") + p;
        widths[4] = std::max(widths[4], widthOver(item.m_strUrl, widths[4] - p) + p);
    }
    pDoc->m_ColumnWidths.RemoveAll();
    for (int w : widths) pDoc->m_ColumnWidths.Add(static_cast<WORD>(w));
}

// Marks the time from a mouse press until the events it sets off are over. The focus handler reads
// the flag to tell a click from an arrival by keyboard or another window.
void CKorvoListView::NotePress() {
    m_bPressing = true;
    HWND hWnd = m_hWnd;
    wxTheApp->CallAfter([hWnd] {
        if (auto* p = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(hWnd))) p->m_bPressing = false;
    });
}

int CKorvoListView::GetSelectedCount() const { return GetListCtrl()->GetSelectedItemCount(); }

// The lowest selected row, media or topic, or -1 when nothing is selected.
int CKorvoListView::GetFirstSelected() const {
    return static_cast<int>(GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// Selection and focus go together: selecting sets both states, deselecting clears both.
void CKorvoListView::SelectRow(int nRow, bool bSelect) {
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    GetListCtrl()->SetItemState(nRow, bSelect ? mask : 0, mask);
}

void CKorvoListView::DeselectAll() {
    // Each search continues after the row just cleared, so the loop ends when no selected row is
    // left below it.
    for (long r = -1; (r = GetListCtrl()->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        SelectRow(static_cast<int>(r), false);
}

// Notes in the document how the next refill should look; call it before the change that causes the
// refill. The flags are tried in order and the first one set wins. With none set, the current row,
// the top row and the topic's name are kept, to be restored only if the same topic is shown again.
void CKorvoListView::SaveListState(BOOL bSelectLast, BOOL bSelectNew, BOOL bKeepSel) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc) return;
    // Clears the mode of an earlier save, which would otherwise take precedence in
    // RestoreListState.
    pDoc->ResetListState();
    pDoc->m_nListSel = m_nCurItem;
    pDoc->m_strListTopic = pDoc->m_CurrentTopic.GetName();
    pDoc->m_nListTop = static_cast<int>(GetListCtrl()->GetTopItem());
    if (bSelectLast) {
        pDoc->m_bListSelectLast = 1;
    } else if (bSelectNew) {
        pDoc->m_bListSelectNew = 1;
        // The count before adding is the first new row's number: with 10 rows now, rows 10 and up
        // will be the new ones.
        pDoc->m_nListFirstNew = GetListCtrl()->GetItemCount();
    } else if (bKeepSel) {
        const int first = GetFirstSelected();
        if (first >= 0) {
            pDoc->m_nListSel = first;
            pDoc->m_bListKeepSel = 1;
        } else {
            // Without a selection there is nothing to keep, so the refill starts fresh.
            pDoc->ResetListState();
        }
    }
}

// Carries out what SaveListState noted, one mode per call. An empty list returns early and leaves
// the notes for a later refill.
void CKorvoListView::RestoreListState() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    wxListCtrl* pList = GetListCtrl();
    const int count = pList->GetItemCount();
    if (!pDoc || count == 0) return;
    // Either the list or its rows window may hold the focus. In the first two modes rows are only
    // scrolled to, not selected, while the focus is elsewhere.
    const bool focused = HasFocus() || wxWindow::FindFocus() == RowsWindow(pList);
    if (pDoc->m_bListSelectLast) {
        pList->EnsureVisible(count - 1);
        if (focused) SelectRow(count - 1, true);
        pDoc->ResetListState();
    } else if (pDoc->m_bListSelectNew) {
        // An unchanged count means nothing was added, for example after a cancelled dialog.
        if (count != pDoc->m_nListFirstNew) {
            pList->EnsureVisible(count - 1);
            if (focused)
                for (int r = pDoc->m_nListFirstNew; r < count; ++r) SelectRow(r, true);
        }
        pDoc->ResetListState();
    } else if (pDoc->m_bListKeepSel) {
        const int t = pDoc->m_nListTop < count ? pDoc->m_nListTop : 0;
        // Makes the last row of the old page visible, which brings the old top row back to the
        // top: with top 20 and 10 rows a page it asks for row 29, or for the last row if the list
        // is shorter.
        if (t > 0) pList->EnsureVisible(std::min(count - 1, t + pList->GetCountPerPage() - 1));
        // The row above the first deleted one: if the selection began at row 5, row 4 is selected.
        // If it began at row 0 this is -1, and the range test below selects nothing.
        const int s = pDoc->m_nListSel - 1;
        if (t <= s && s < t + pList->GetCountPerPage()) SelectRow(s, true);
        pDoc->ResetListState();
    } else {
        // Nothing was saved, so the selection and position stay as the refill left them.
        if (pDoc->m_strListTopic.IsEmpty() || pDoc->m_nListSel == -1 || pDoc->m_nListTop == -1) return;
        // The saved row number means something only in the same, named topic and while it lies
        // within the list.
        const bool fits = !pDoc->m_CurrentTopic.GetName().IsEmpty() &&
                          pDoc->m_CurrentTopic.GetName() == pDoc->m_strListTopic && pDoc->m_nListSel >= 0 &&
                          pDoc->m_nListSel < count;
        if (pDoc->m_nListTop >= 0 && pDoc->m_nListTop < count && fits) {
            m_nCurItem = pDoc->m_nListSel;
            pList->EnsureVisible(std::min(count - 1, pDoc->m_nListTop + pList->GetCountPerPage() - 1));
            if (!focused) {
                pList->SetFocus();
                // Taking the focus can change selection and current row, so both are put back to
                // the saved row.
                DeselectAll();
                m_nCurItem = pDoc->m_nListSel;
            }
            SelectRow(m_nCurItem, true);
        }
        const CLavPlayer* pPlayer = GetPlayer();
        const bool playing = pPlayer && pPlayer->GetState() != PS_CLOSED;
        // While something plays the notes are kept, so further refills return to the same row; the
        // first refill after the end drops them.
        if (!playing) pDoc->ResetListState();
    }
}

// Only media rows play: topic rows lie past m_RowItems and are turned away by the range test, as
// is -1.
void CKorvoListView::PlayRow(int nRow, BOOL bEnter) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    CMainFrame* pFrame = GetMainFrame();
    if (nRow < 0 || nRow >= m_RowItems.GetSize() || !pFrame) return;
    const bool bFolder = pDoc && pDoc->m_bShowingFolder;
    // the frame starts it as it starts the rows after it
    const CMediaItem item = m_RowItems[nRow];
    const CMainFrame::ItemStart start = pFrame->StartItem(item, bEnter, bFolder);
    if (start == CMainFrame::ItemStart::Refused) return;
    // Only after a start that was not refused, so a refused row leaves the former queue in place.
    // The queue gets all media rows and the place of this one.
    pFrame->SetPlayQueue(m_RowItems, nRow, bFolder);
    if (start == CMainFrame::ItemStart::File || bEnter) SaveListState(0, 0, 0);
}

// Leaves exactly this row selected and scrolled into view; a topic row is selected too but is not
// the current media item.
void CKorvoListView::SelectOnly(int nRow) {
    if (nRow < 0 || nRow >= GetListCtrl()->GetItemCount()) return;
    DeselectAll();
    m_nCurItem = nRow < m_RowItems.GetSize() ? nRow : -1;
    SelectRow(nRow, true);
    GetListCtrl()->EnsureVisible(nRow);
}

// True means handled: the caller then does not pass the event on to the control.
bool CKorvoListView::OnDoubleClick(const wxPoint& pt, bool bModifier) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || bModifier) return true;  // not even the default handling
    int flags = 0;
    const long row = GetListCtrl()->HitTest(pt, flags);
    const int n = static_cast<int>(m_RowItems.GetSize());
    if (row < 0) {
        // A double click on empty space takes the selection off the current row and leaves no row
        // current.
        if (m_nCurItem >= 0 && m_nCurItem < n) SelectRow(m_nCurItem, false);
        m_nCurItem = -1;
        return true;
    }
    if (row < n) {
        PlayRow(static_cast<int>(row), FALSE);
        return true;
    }
    if (row < n + m_RowTopics.GetSize()) {
        // Rows below the media are child topics, so the row number less n is the topic's index. In
        // a shown folder they are not opened.
        if (!pDoc->m_bShowingFolder) pDoc->OpenTopic(m_RowTopics[row - n].m_Path);
        return true;
    }
    return false;
}

// True swallows the key. False lets the control act too, which the arrow keys need in order to
// move the selection.
bool CKorvoListView::OnKeyDown(int keyCode, bool bRepeat) {
    if (m_bDragging && keyCode == WXK_ESCAPE) {
        CancelDrag();  // the release that follows drops nothing
        return true;
    }
    CKorvoApp* pApp = GetKorvoApp();
    const int count = GetListCtrl()->GetItemCount();
    const int n = static_cast<int>(m_RowItems.GetSize());
    switch (keyCode) {
        case WXK_SPACE: {
            CLavPlayer* pPlayer = GetPlayer();
            // Nothing plays: the list's own Space (it toggles the row's selection).
            if (!pPlayer || pPlayer->GetState() == PS_CLOSED) return false;
            // While something plays Space is the pause key only: the selection stays for Enter.
            if (bRepeat) return true;
            GetMainFrame()->PauseKey();
            SetFocus();
            return true;
        }
        case WXK_DELETE: DeleteSelection(); return true;
        // Tab goes to the controls bar if there is one, else to the tree unless its pane is
        // hidden. It is swallowed even if neither can take it.
        case WXK_TAB:
            if (pApp && pApp->m_hwndControlsBar)
                ::SetFocus(pApp->m_hwndControlsBar);
            else if (pApp && !(pApp->m_pSplitterView && pApp->m_pSplitterView->IsLeftPaneHidden()))
                ::SetFocus(pApp->m_hwndTreeView);
            return true;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: {
            const int selected = GetSelectedCount();
            if (selected == 0) return true;
            const int first = GetFirstSelected();
            // Enter plays a single media row; with several rows or a topic row selected it is left
            // to the control.
            if (selected == 1 && first < n) {
                PlayRow(first, TRUE);
                return true;
            }
            return false;
        }
        case WXK_LEFT:
        case WXK_UP:
        case WXK_RIGHT:
        case WXK_DOWN: {
            if (count == 0) return false;
            const int delta = keyCode == WXK_LEFT || keyCode == WXK_UP ? -1 : 1;
            // Foresees the row the control is about to move to. With nothing selected, Down gives
            // -1 + 1 = 0 and Up gives -2, clamped to 0. The empty list has returned above, so the
            // upper limit is at least 0.
            const int r = std::clamp(GetFirstSelected() + delta, 0, count - 1);
            m_nCurItem = r < n ? r : -1;
            return false;
        }
        default: return false;
    }
}

// Collects the selected items before asking anything. One topic row among them refuses the whole
// deletion, so nothing is deleted in part.
void CKorvoListView::DeleteSelection() {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || GetSelectedCount() == 0) return;
    const int n = static_cast<int>(m_RowItems.GetSize());
    CMediaArray items;
    for (long r = -1; (r = GetListCtrl()->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;) {
        if (r >= n && r < n + m_RowTopics.GetSize()) {
            AfxMessageBox(u"Topics can only be delete from the Contents Pane.", MB_ICONINFORMATION);
            return;
        }
        if (r >= n) return;
        items.Add(m_RowItems[r]);
    }
    // Kept by value, because the document's current topic may change while the deletion runs.
    const CNodeArray path = pDoc->m_CurrentTopic.m_Path;
    if (items.GetSize() >= 2) {
        if (pDoc->m_bShowingFavorites) return;
        if (AfxMessageBox(u"Delete multiple selections?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
        // Saved after the user agreed and before the rows vanish; this mode later selects the row
        // above the first deleted one.
        SaveListState(0, 0, 1);
        pDoc->DeleteMediaItems(path, items);
    } else if (pDoc->m_bShowingFavorites) {
        if (AfxMessageBox(u"Remove from Favorites?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
        // An item shown in Favorites belongs to another topic, so its path comes from the
        // favourites' path list and not from the current topic.
        const CNodeArray favPath = FavoritePath(m_nCurItem);
        SaveListState(0, 0, 0);
        pDoc->SetFavorite(favPath, items[0], 0, 0);
    } else {
        if (AfxMessageBox(u"Delete single selection?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
        SaveListState(0, 0, 0);
        pDoc->DeleteMediaItem(path, items[0]);
    }
}

// The document's paths run parallel to the Favorites rows. An index outside them, such as -1 for
// no current row, gives an empty path.
CNodeArray CKorvoListView::FavoritePath(int nIndex) const {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || nIndex < 0 || nIndex >= pDoc->m_FavoritePaths.GetSize()) return {};
    return pDoc->m_FavoritePaths[nIndex];
}

// Sorts by name, and only in an ordinary topic with at least two items; the other columns do not
// sort.
void CKorvoListView::OnColumnClick(int col) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || col != 0 || pDoc->m_bShowingFavorites || pDoc->m_bShowingFolder || m_RowItems.GetSize() < 2) return;
    const CString& first = m_RowItems[0].m_strName;
    const CString& last = m_RowItems[m_RowItems.GetSize() - 1].m_strName;
    // Comparing the ends tells the present direction: with Alpha first and Zulu last the result is
    // descending, with Zulu first it is ascending. Equal ends sort ascending.
    const BOOL ascending = first.CompareNoCase(last) >= 0;
    pDoc->SortTopicMedia(pDoc->m_CurrentTopic.m_Path, ascending);
}

namespace {
// What a context menu of the list works on: a selection of two or more rows, the empty space
// of a topic, or one media row (its item and the path of the topic that holds it).
struct CListMenuTarget {
    enum Mode { multiple, space, row } mode;
    CKorvoListView& view;
    CKorvoDoc& doc;
    CMediaItem item;
    // Set from the end of the item's URL in OnContextMenu; at most one of them is true.
    bool bPls = false, bM3u = false;
    CNodeArray Path() const {
        // In Favorites the path depends on the view's current row, so m_nCurItem must still be the
        // row the menu was opened on.
        return doc.m_bShowingFavorites ? view.FavoritePath(view.m_nCurItem) : doc.m_CurrentTopic.m_Path;
    }
};
using T = CListMenuTarget;

// The new item starts with the type and topic names of the topic it goes into. The state is saved
// first, so the refill scrolls to the last row, where the item is expected.
void OnAddMediaItem(T& t) {
    const CTopic& current = t.doc.m_CurrentTopic;
    t.view.SaveListState(1, 0, 0);
    CMediaItem item;
    item.m_nType = current.m_nType;
    item.m_TopicNames = current.m_Path.GetNames();
    korvocmd::NewOrEditMediaItem(&t.doc, current.m_Path, item, TRUE, &t.view);
}

void OnDelete(T& t) {
    // Several rows go through the view, which reads the selection itself; t.item is filled only
    // for a single row.
    if (t.mode == T::multiple) {
        t.view.DeleteSelectionOrRefuseTopics();
        return;
    }
    t.view.SaveListState(0, 0, 0);
    if (AfxMessageBox(u"Delete single selection?", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        t.doc.DeleteMediaItem(t.Path(), t.item);
}

// A row's commands keep the list state, then act where the item's topic holds it.
CNodeArray KeepStateAndPath(T& t) {
    t.view.SaveListState(0, 0, 0);
    return t.Path();
}

void ShownOnRow(T& t, CCmdUI& ui) { ui.Show(t.mode == T::row && !t.doc.m_bShowingFavorites); }

// Built once, on first use. Each entry has an id, a text, an action and an update function that
// decides whether it shows for this target; the same table draws the menu and later runs the
// choice.
const CCommandTable<CListMenuTarget>& ListMenu() {
    static const CCommandTable<CListMenuTarget> table = {
        // empty space of a topic
        {ID_LIST_ADD_FILES, u"Add Files...", u"",
         [](T& t) {
             // Has the refill select the rows that were added.
             t.view.SaveListState(0, 1, 0);
             korvocmd::AddFiles(&t.doc, t.doc.m_CurrentTopic.m_Path, t.doc.m_CurrentTopic.m_nType, &t.view);
         },
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::space && IsFileType(t.doc.m_CurrentTopic.m_nType)); }},
        {ID_LIST_ADD_MEDIA_ITEM, u"Add New MediaItem...", u"", &OnAddMediaItem,
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::space && !IsFileType(t.doc.m_CurrentTopic.m_nType)); }},
        {ID_LIST_ADD_TOPIC, u"Add New Topic...", u"",
         [](T& t) {
             korvocmd::NewOrEditTopic(&t.doc, t.doc.m_CurrentTopic.m_Path, t.doc.m_CurrentTopic.m_nType, TRUE, &t.view);
         },
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::space); }},
        // one media row
        {ID_LIST_IMPORT_PLAYLIST, u"Import .pls Playlist...", u"",
         [](T& t) {
             const CNodeArray path = KeepStateAndPath(t);
             korvocmd::ImportPlaylistItem(&t.doc, path, t.item, &t.view);
         },
         [](T& t, CCmdUI& ui) {
             // The general rule comes first, and the lines after it only hide more. In the other
             // order its Show call would undo them.
             ShownOnRow(t, ui);
             if (!t.bPls && !t.bM3u) ui.Show(FALSE);
             if (t.bM3u) ui.SetText(u"Import .m3u Playlist...");
         }},
        {ID_LIST_REMOVE_FAVORITE, u"Remove From Favorites", u"",
         [](T& t) {
             const CNodeArray path = KeepStateAndPath(t);
             t.doc.SetFavorite(path, t.item, 0, 0);
         },
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::row && t.item.m_bFavorite); }},
        {ID_LIST_EDIT, u"Edit...", u"",
         [](T& t) {
             const CNodeArray path = KeepStateAndPath(t);
             korvocmd::NewOrEditMediaItem(&t.doc, path, t.item, FALSE, &t.view);
         },
         &ShownOnRow},
        {ID_LIST_DELETE, u"Delete", u"", &OnDelete,
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::multiple || (t.mode == T::row && !t.doc.m_bShowingFavorites)); }},
        {ID_LIST_ADD_FAVORITE, u"Add To Favorites", u"",
         [](T& t) {
             const CNodeArray path = KeepStateAndPath(t);
             t.doc.SetFavorite(path, t.item, 1, 0);
         },
         [](T& t, CCmdUI& ui) {
             ShownOnRow(t, ui);
             // A playlist address or an item that is already a favourite does not get this entry.
             if (t.bPls || t.bM3u || t.item.m_bFavorite) ui.Show(FALSE);
         }},
        {ID_LIST_USE_DIRECTORY_URL, u"Use the directory's URL", u"",
         [](T& t) {
             const CNodeArray path = KeepStateAndPath(t);
             streamchecks::UseDirectoryUrl(t.doc, path, t.item);
         },
         [](T& t, CCmdUI& ui) { ui.Show(t.mode == T::row && !streamchecks::OfferedUrl(t.doc, t.item).IsEmpty()); }},
        {ID_LIST_COPY_AS_TEXT, u"Copy as text to Clipboard", u"",
         [](T& t) {
             // Called for saving the list state; the path it returns is not needed.
             KeepStateAndPath(t);
             CKorvoListView::CopyItemToClipboard(t.item);
         },
         &ShownOnRow},
    };
    return table;
}
}  // namespace

// The context menu's way to delete: it looks for topic rows first and refuses with a hint to
// Contents, before any question is asked.
void CKorvoListView::DeleteSelectionOrRefuseTopics() {
    const int n = static_cast<int>(m_RowItems.GetSize());
    wxListCtrl* pList = GetListCtrl();
    bool topicSelected = false;
    for (long r = -1; (r = pList->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        topicSelected = topicSelected || r >= n;
    if (topicSelected)
        AfxMessageBox(u"Cannot delete topics in list. Delete in Contents.");
    else
        DeleteSelection();
}

// Works out what was hit, shows the matching menu and runs the choice later. A shown folder has no
// menu.
void CKorvoListView::OnContextMenu(const wxPoint& screenPos, bool fromKeyboard) {
    CKorvoDoc* pDoc = GetKorvoDoc();
    if (!pDoc || pDoc->m_bShowingFolder) return;
    wxListCtrl* pList = GetListCtrl();
    // The keyboard gives no point, so the menu opens near the left edge at half height.
    const wxPoint clientPt =
        fromKeyboard ? wxPoint(10, pList->GetClientSize().y / 2) : pList->ScreenToClient(screenPos);
    const int n = static_cast<int>(m_RowItems.GetSize());
    int row = -1;
    if (fromKeyboard) {
        row = GetFirstSelected();
        if (pDoc->m_bShowingFavorites && row < 0) return;
    } else {
        int flags = 0;
        // the list scrolls its rows window (below the header): that is where rows are hit-tested
        wxWindow* pRows = pList->GetTargetWindow() ? pList->GetTargetWindow() : pList;
        row = static_cast<int>(pList->HitTest(pRows->ScreenToClient(screenPos), flags));
    }
    CListMenuTarget target{CListMenuTarget::row, *this, *pDoc, CMediaItem()};
    // Tested before the row under the mouse: with two or more rows selected the menu is for all of
    // them, wherever the click was.
    if (GetSelectedCount() >= 2) {
        if (pDoc->m_bShowingFavorites) return;
        target.mode = CListMenuTarget::multiple;
    } else if (row >= n) {
        return;  // a topic row: no menu
    } else if (row < 0) {
        // No row is hit, so none stays selected or current, and the menu is the topic's own.
        m_nCurItem = -1;
        DeselectAll();
        if (pDoc->m_bShowingFavorites) return;
        target.mode = CListMenuTarget::space;
    } else {
        m_nCurItem = row;
        target.item = m_RowItems[row];
        // The last 7 characters leave room for up to 3 after the extension, so an address ending
        // in .m3u8 counts as .m3u as well.
        const CString tail = target.item.m_strUrl.Right(7);
        target.bPls = tail.Find(u".pls") >= 0;
        target.bM3u = !target.bPls && tail.Find(u".m3u") >= 0;
        if (pDoc->m_bShowingFavorites && !target.item.m_bFavorite) return;
    }
    const int choice = ChooseFromContextMenu(ListMenu(), target, pList, clientPt);
    if (choice == wxID_NONE) return;
    // The menu's event is still being dispatched: a command that refills the panes or opens a
    // dialog would change handler tables the toolkit is walking, so it runs once that is over.
    HWND hWnd = m_hWnd;
    // Copied one by one because target dies with this call, before the deferred one runs.
    const auto mode = target.mode;
    const CMediaItem item = target.item;
    const bool bPls = target.bPls, bM3u = target.bM3u;
    wxTheApp->CallAfter([hWnd, pDoc, mode, item, bPls, bM3u, choice] {
        auto* p = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(hWnd));
        // The view may have been closed or given another document in the meantime; the choice is
        // then dropped.
        if (!p || p->GetKorvoDoc() != pDoc) return;
        CListMenuTarget later{mode, *p, *pDoc, item, bPls, bM3u};
        ListMenu().Execute(later, static_cast<UINT>(choice));
    });
}

// The wheel over the list changes the volume, one step per event, upwards for a positive rotation.
// False hands the event back, and the list scrolls as usual.
bool CKorvoListView::OnMouseWheel(int rotation) {
    CMainFrame* pFrame = GetMainFrame();
    CKorvoApp* pApp = GetKorvoApp();
    if (!GetKorvoDoc() || !pFrame || !pApp || !pApp->m_hwndControlsBar) return false;
    return pFrame->StepVolumeKey(rotation > 0);
}

BOOL CKorvoListView::CopyItemToClipboard(const CMediaItem& item) {
    wxClipboardLocker lock;
    // The clipboard could not be opened, for instance because another program holds it. When it
    // was, the locker closes it on return.
    if (!lock) return FALSE;
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(Wx(MediaRecordClipboardText(item))));
}
