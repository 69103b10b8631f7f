// Direct manipulation with the real pointer and keys: topics dragged into, before and after
// others, the refusals, auto-expand and auto-scroll, media rows dragged onto topics and onto
// Favorites, and the "Move Up Down" mode.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/win/Drag.h"
#include "platform/win/Drives.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoTreeView.h"

// X last: its macros (None, Status) clash with the test framework's names
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace fs = std::filesystem;

namespace {
constexpr UINT ID_SAVE_CONTENTS = 32781;

class DragFixture : public ShellFixture {
protected:
    void SetUp() override {
        stick = fs::temp_directory_path() / ("korvo-dnd-stick-" + std::to_string(::getpid()));
        fs::remove_all(stick);
        fs::create_directories(stick);
        table = {{CString::FromUtf8(stick.string()), DRIVE_REMOVABLE}};
        SetDriveTable(&table);
        ShellFixture::SetUp();
        treeView = dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView));
        ASSERT_NE(treeView, nullptr);
        tree = treeView->GetTreeCtrl();
        // a known place on the screen: every row and edge zone within the pointer's reach
        Frame()->GetFrameWx()->SetSize(20, 20, 1000, 700);
        PumpUntil([this] { return Frame()->GetFrameWx()->GetScreenRect().GetBottom() < 760; }, 2000);
        PumpFor(100);
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request.strText.ToUtf8());
            return IDOK;
        });
    }
    void TearDown() override {
        InstallUnexpectedBoxHandler();
        ShellFixture::TearDown();
        SetDriveTable(nullptr);
        fs::remove_all(stick);
    }
    void FillContents(CKorvoDoc& doc) override {
        auto& t = doc.m_Contents;
        t.AddMediaItemByNames(MakeItem(MT_AUDU, "a1x", "http://127.0.0.1:9/a1x", {"Alpha", "A1", "A1x"}), FALSE);
        t.AddMediaItemByNames(MakeItem(MT_AUDU, "a2", "http://127.0.0.1:9/a2", {"Alpha", "A2"}), FALSE);
        for (const char* name : {"One", "Two", "Three", "Four"})
            t.AddMediaItemByNames(MakeItem(MT_AUDU, name, "http://127.0.0.1:9/b", {"Beta"}), FALSE);
        t.AddMediaItemByNames(MakeItem(MT_AUDU, "g1", "http://127.0.0.1:9/g1", {"Gamma", "G1"}), FALSE);
        t.AddMediaItemByNames(MakeItem(MT_AUDU, "d", "http://127.0.0.1:9/d", {"Delta"}), FALSE);
    }

    // Finds an item by its texts from the root down, opening the levels on the way.
    wxTreeItemId Item(std::initializer_list<const char*> texts) {
        wxTreeItemId level = tree->GetRootItem();
        for (const char* text : texts) {
            if (level != tree->GetRootItem() && !tree->IsExpanded(level)) tree->Expand(level);
            wxTreeItemIdValue cookie;
            wxTreeItemId found;
            for (auto it = tree->GetFirstChild(level, cookie); it.IsOk(); it = tree->GetNextChild(level, cookie))
                if (tree->GetItemText(it) == text) found = it;
            if (!found.IsOk()) return {};
            level = found;
        }
        return level;
    }
    std::vector<std::string> Children(const wxTreeItemId& parent) const {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        for (auto it = tree->GetFirstChild(parent, cookie); it.IsOk(); it = tree->GetNextChild(parent, cookie))
            out.push_back(tree->GetItemText(it).utf8_string());
        return out;
    }
    // A screen point in an item's row, dy pixels below the row's top (negative: above its bottom).
    wxPoint RowPoint(const wxTreeItemId& item, int dy) const {
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
        const int y = dy >= 0 ? rect.y + dy : rect.y + rect.height + dy;
        return tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, y));
    }
    int RowHeight(const wxTreeItemId& item) const {
        wxRect rect;
        tree->GetBoundingRect(item, rect, false);
        return rect.height;
    }
    // Presses at from, moves to `to` in steps (the real pointer), rests, releases unless told.
    void Drag(const wxPoint& from, const wxPoint& to, int restMs = 50, bool release = true) {
        // the controls settle their rows at idle time, which the test's pumping skips
        wxTheApp->ProcessIdle();
        sim.MouseMove(from);
        PumpFor(30);
        sim.MouseDown();
        PumpFor(30);
        for (int i = 1; i <= 8; ++i) {
            wxTheApp->ProcessIdle();
            sim.MouseMove(from + (to - from) * i / 8);
            PumpFor(15);
        }
        PumpFor(restMs);
        if (release) Release();
    }
    // Selects rows first..last with a click and a shift-click.
    void SelectRows(wxListCtrl* list, long first, long last) {
        auto at = [&](long r) {
            wxRect row;
            list->GetItemRect(r, row);
            return list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2));
        };
        sim.MouseMove(at(first));
        PumpFor(20);
        sim.MouseClick();
        PumpFor(40);
        if (last != first) {
            sim.KeyDown(WXK_SHIFT);
            sim.MouseMove(at(last));
            PumpFor(20);
            sim.MouseClick();
            PumpFor(20);
            sim.KeyUp(WXK_SHIFT);
            PumpFor(40);
        }
        ASSERT_EQ(list->GetSelectedItemCount(), last - first + 1);
        PumpFor(600);  // a press on the same row now must not make a double click
    }
    void Release() {
        sim.MouseUp();
        PumpFor(60);
    }
    // The root topics' order in the Contents file that Save Contents writes.
    std::vector<std::string> SavedRootTopics() {
        frame()->ExecuteCommand(ID_SAVE_CONTENTS);
        CKorvoDoc saved;
        EXPECT_TRUE(
            saved.ReadContentsFile(CString::FromUtf8((root / "data" / "Korvo" / "KorvoContents.dat").string())));
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < saved.m_Contents.m_Topics.GetSize(); ++i)
            out.push_back(saved.m_Contents.m_Topics[i].GetName().ToUtf8());
        return out;
    }
    CMainFrame* frame() const { return Frame(); }
    CNodeArray PathOf(std::initializer_list<const char*> texts) {
        CNodeArray path;
        EXPECT_TRUE(treeView->GetItemPath(Item(texts), path));
        return path;
    }
    std::string DriveName() const { return stick.string(); }

    fs::path stick;
    std::vector<CDriveInfo> table;
    CKorvoTreeView* treeView = nullptr;
    wxTreeCtrl* tree = nullptr;
    std::vector<std::string> boxes;
    wxUIActionSimulator sim;
};

using Roots = std::vector<std::string>;

// The pointer's shape that the X server shows now: its name, or its serial when it has none.
std::string ShownCursor() {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return "?";
    const std::string shown = image->name && *image->name ? image->name : "#" + std::to_string(image->cursor_serial);
    XFree(image);
    return shown;
}
}  // namespace

TEST(DropModes, ZonesOfARowSixteenPixelsHigh) {
    // q = 16 / 4 + 1 = 5: five pixels below the top and above the bottom insert, the rest drops into
    const CRect row{0, 100, 200, 116};
    const std::pair<int, int> cases[] = {{100, 2}, {105, 2}, {106, 1}, {110, 1},
                                         {110, 1}, {111, 3}, {115, 3}, {116, 3}};
    for (const auto& [y, mode] : cases) EXPECT_EQ(CKorvoTreeView::DropModeAt(row, y), mode) << y;
}

TEST_F(DragFixture, TopicDroppedIntoBeforeAndAfterAnotherIsSavedInThatOrder) {
    ASSERT_EQ(Children(tree->GetRootItem()), (Roots{"Favorites", "Alpha", "Beta", "Gamma", "Delta", DriveName()}));
    // into: the middle of Gamma's row makes Delta its last child
    Drag(RowPoint(Item({"Delta"}), RowHeight(Item({"Delta"})) / 2),
         RowPoint(Item({"Gamma"}), RowHeight(Item({"Gamma"})) / 2));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Children(Item({"Gamma"})), (Roots{"G1", "Delta"}));
    // before: the top zone of Alpha's row
    Drag(RowPoint(Item({"Gamma"}), RowHeight(Item({"Gamma"})) / 2), RowPoint(Item({"Alpha"}), 1));
    EXPECT_EQ(SavedRootTopics(), (Roots{"Gamma", "Alpha", "Beta"}));
    // after: the bottom zone of Beta's row
    Drag(RowPoint(Item({"Gamma"}), RowHeight(Item({"Gamma"})) / 2), RowPoint(Item({"Beta"}), -2));
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DragFixture, DragShowsImageHighlightAndInsertionMark) {
    const wxTreeItemId beta = Item({"Beta"});
    Drag(RowPoint(Item({"Delta"}), RowHeight(Item({"Delta"})) / 2), RowPoint(beta, -2), 100, false);
    EXPECT_NE(GetDragImageWindow(), nullptr);
    EXPECT_EQ(TreeGetDropHilight(tree), beta);
    BOOL after = FALSE;
    EXPECT_EQ(TreeGetInsertMark(tree, &after), beta);
    EXPECT_TRUE(after);
    ASSERT_NE(TreeGetInsertMarkWindow(tree), nullptr);
    if (const char* dir = std::getenv("KORVO_SHOT_DIR")) {
        // the main window and what lies over it, outside of it nothing
        const wxRect r = Frame()->GetFrameWx()->GetScreenRect().Inflate(4, 4);
        const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage " + dir + "/screenshot-drag.png";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // over Delta's own lower zone: the place it stands in now shows no mark
    sim.MouseMove(RowPoint(Item({"Delta"}), -2));
    PumpFor(60);
    EXPECT_FALSE(TreeGetInsertMark(tree).IsOk());
    Release();
    EXPECT_EQ(GetDragImageWindow(), nullptr);
    EXPECT_FALSE(TreeGetDropHilight(tree).IsOk());
    EXPECT_FALSE(Doc()->m_bModified);
}

TEST_F(DragFixture, TheZonesOfARowArePixelExactUnderThePointer) {
    const wxTreeItemId beta = Item({"Beta"});
    wxRect row;
    ASSERT_TRUE(tree->GetBoundingRect(beta, row, false));
    const int top = row.y, h = row.height, q = h / 4 + 1;
    Drag(RowPoint(Item({"Delta"}), h / 2), tree->ClientToScreen(wxPoint(40, top + h / 2)), 30, false);
    const std::pair<int, int> cases[] = {{top, 2},         {top + q, 2},    {top + q + 1, 1}, {top + h - q - 1, 1},
                                         {top + h - q, 3}, {top + h - 1, 3}};
    for (const auto& [y, mode] : cases) {
        sim.MouseMove(tree->ClientToScreen(wxPoint(40, y)));
        PumpFor(40);
        EXPECT_EQ(treeView->m_nDropMode, mode) << "y = top + " << y - top << " of " << h;
        BOOL after = FALSE;
        EXPECT_EQ(TreeGetInsertMark(tree, &after).IsOk(), mode != 1) << y - top;
        if (mode != 1) { EXPECT_EQ(after, mode == 3) << y - top; }
    }
    Release();
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Beta", "Delta", "Gamma"}));  // the last place: after Beta
}

TEST_F(DragFixture, RefusedDropsSayWhyAndChangeNothing) {
    const wxTreeItemId a1 = Item({"Alpha", "A1"});
    Item({"Alpha", "A1", "A1x"});
    struct Case {
        wxTreeItemId from, to;
        const char* message;
    };
    const Case cases[] = {
        {Item({"Alpha"}), Item({"Alpha"}), "A topic cannot be dropped onto itself"},
        {a1, Item({"Alpha"}), "A topic cannot be dropped onto its parent"},
        {Item({"Alpha"}), Item({"Alpha", "A1", "A1x"}), "A topic cannot be dropped onto one of its children"},
        {Item({"Beta"}), Item({"Favorites"}), "Topics cannot be added to the Favorites topic."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const int h = RowHeight(c.to);
        const wxPoint from = RowPoint(c.from, RowHeight(c.from) / 2);
        // itself: leave the row and come back to its middle
        if (c.from == c.to) {
            Drag(from, RowPoint(Item({"Gamma"}), h / 2), 30, false);
            sim.MouseMove(RowPoint(c.to, h / 2));
            PumpFor(30);
            Release();
        } else {
            Drag(from, RowPoint(c.to, h / 2));
        }
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    }
    boxes.clear();
    // Favorites itself cannot be picked up
    Drag(RowPoint(Item({"Favorites"}), 8), RowPoint(Item({"Gamma"}), 8));
    EXPECT_EQ(boxes, std::vector<std::string>{"Favorites may not be dragged."});
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_EQ(Children(tree->GetRootItem()), (Roots{"Favorites", "Alpha", "Beta", "Gamma", "Delta", DriveName()}));
}

TEST_F(DragFixture, RestingOnACollapsedTopicOpensItAndTheDropGoesInside) {
    tree->Collapse(Item({"Gamma"}));
    const wxTreeItemId gamma = Item({"Beta"});  // Item() would open Gamma: find it as Beta's sibling
    const wxTreeItemId target = tree->GetNextSibling(gamma);
    ASSERT_FALSE(tree->IsExpanded(target));
    Drag(RowPoint(Item({"Delta"}), 8), RowPoint(target, RowHeight(target) / 2), 0, false);
    PumpFor(250);
    EXPECT_FALSE(tree->IsExpanded(target));  // not before the 400 ms
    EXPECT_TRUE(PumpUntil([&] { return tree->IsExpanded(target); }, 2000));
    Release();
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Beta", "Gamma"}));
}

namespace {
class ScrollFixture : public DragFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        for (int i = 0; i < 80; ++i) {
            const std::string name = "T" + std::to_string(100 + i);
            doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "x", "http://127.0.0.1:9/x", {name.c_str()}), FALSE);
        }
    }
};
}  // namespace

TEST_F(ScrollFixture, RestingInTheBottomZoneScrollsALineAtATimeUntilTheEnd) {
    const wxTreeItemId first = tree->GetFirstVisibleItem();
    const int height = tree->GetClientSize().y;
    ASSERT_GT(treeView->m_nScrollZone, 2);
    // a point inside the bottom zone of the pane
    const wxPoint bottom = tree->ClientToScreen(wxPoint(40, height - treeView->m_nScrollZone / 2));
    Drag(RowPoint(Item({"T101"}), 6), bottom, 0, false);
    PumpFor(300);
    EXPECT_EQ(tree->GetFirstVisibleItem(), first);  // nothing before the first 400 ms
    // then one row at a time: the first visible row walks down through its siblings
    wxTreeItemId seen = first;
    int steps = 0;
    while (PumpUntil([&] { return tree->GetFirstVisibleItem() != seen; }, 1500)) {
        const wxTreeItemId now = tree->GetFirstVisibleItem();
        EXPECT_EQ(now, tree->GetNextSibling(seen)) << "step " << steps;
        seen = now;
        ++steps;
    }
    EXPECT_GT(steps, 5);
    // at the end the last topic is in view and the timer has stopped
    wxTreeItemIdValue cookie;
    const wxTreeItemId last = tree->GetLastChild(tree->GetRootItem());
    (void)cookie;
    EXPECT_TRUE(tree->IsVisible(last));
    EXPECT_FALSE(treeView->IsTimerRunning(1));
    Release();
}

TEST_F(DragFixture, ThreeRowsDraggedOntoATopicMoveThereAndTheListShowsIt) {
    tree->SelectItem(Item({"Beta"}));
    auto* listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(listView, nullptr);
    wxListCtrl* list = listView->GetListCtrl();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4; }));
    SelectRows(list, 0, 2);
    wxRect row;
    list->GetItemRect(1, row);
    const wxTreeItemId delta = Item({"Delta"});
    Drag(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)), RowPoint(delta, RowHeight(delta) / 2),
         60, false);
    EXPECT_EQ(GetCurrentCursorId(), IDC_ARROW);
    EXPECT_EQ(TreeGetDropHilight(tree), delta);
    Release();
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4 && list->GetItemText(0) == "d"; }));
    std::vector<std::string> names;
    for (long r = 0; r < list->GetItemCount(); ++r) names.push_back(list->GetItemText(r).utf8_string());
    EXPECT_EQ(names, (std::vector<std::string>{"d", "One", "Two", "Three"}));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Delta");
    CTopic beta;
    ASSERT_TRUE(Doc()->m_Contents.GetTopicCopy(PathOf({"Beta"}), beta));
    ASSERT_EQ(beta.m_Media.GetSize(), 1);
    EXPECT_EQ(beta.m_Media[0].m_strName.ToUtf8(), "Four");
}

TEST_F(DragFixture, OneRowOntoFavoritesMarksItSeveralRowsCannotDrop) {
    tree->SelectItem(Item({"Beta"}));
    wxListCtrl* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4; }));
    const wxTreeItemId favorites = Item({"Favorites"});
    auto rowPoint = [&](long r) {
        wxRect row;
        list->GetItemRect(r, row);
        return list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2));
    };
    // two rows: the no-entry cursor over Favorites, and no change at the release
    SelectRows(list, 1, 2);
    Drag(rowPoint(1), RowPoint(favorites, RowHeight(favorites) / 2), 60, false);
    EXPECT_EQ(GetCurrentCursorId(), IDC_NO);
    // and the server shows it: a circle, not the arrow
    const std::string noEntry = ShownCursor();
    EXPECT_TRUE(noEntry == "not-allowed" || noEntry == "crossed_circle" || noEntry == "circle") << noEntry;
    EXPECT_FALSE(TreeGetDropHilight(tree).IsOk());
    Release();
    EXPECT_FALSE(Doc()->m_bModified);
    // one row: marked as a favourite
    SelectRows(list, 3, 3);
    Drag(rowPoint(3), RowPoint(favorites, RowHeight(favorites) / 2), 60, false);
    EXPECT_EQ(GetCurrentCursorId(), IDC_ARROW);
    EXPECT_NE(ShownCursor(), noEntry);
    Release();
    EXPECT_TRUE(Doc()->m_bModified);
    CTopic beta;
    ASSERT_TRUE(Doc()->m_Contents.GetTopicCopy(PathOf({"Beta"}), beta));
    EXPECT_EQ(beta.m_Media[3].m_bFavorite, 1);
    EXPECT_EQ(beta.m_Media[2].m_bFavorite, 0);
    // the favourites view never drops: its rows show the no-entry cursor over any topic
    tree->SelectItem(favorites);
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }));
    SelectRows(list, 0, 0);
    const wxTreeItemId gamma = Item({"Gamma"});
    Drag(rowPoint(0), RowPoint(gamma, RowHeight(gamma) / 2), 60, false);
    EXPECT_EQ(GetCurrentCursorId(), IDC_NO);
    Release();
    EXPECT_NE(ShownCursor(), noEntry);  // the drag's cursor goes with it
    ASSERT_TRUE(Doc()->m_Contents.GetTopicCopy(PathOf({"Beta"}), beta));
    EXPECT_EQ(beta.m_Media.GetSize(), 4);
}

namespace {
class MoveModeFixture : public DragFixture {
protected:
    // "Move Up Down" from the item's context menu, chosen with the keys while the menu is open.
    void StartMove(const wxTreeItemId& item) {
        wxTheApp->ProcessIdle();
        PumpFor(600);  // longer than a double click since the last press
        wxTimer keys;
        int ticks = 0;
        // the keys go once the menu has been up for a moment (it takes the keyboard after it
        // shows); a menu still open a second later gets them again, and in the end an Escape
        keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            GtkWidget* grab = gtk_grab_get_current();
            if (!grab || !GTK_IS_MENU_SHELL(grab)) return;
            ++ticks;
            if (ticks == 3 || ticks == 25) {
                // off the menu, so that no entry is lit under the pointer when the keys come
                realinput::MoveTo(Frame()->GetFrameWx()->GetScreenRect().GetBottomRight() + wxPoint(100, 100));
                for (int i = 0; i < 3; ++i) realinput::Key(XK_Down);
                realinput::Key(XK_Return);
            } else if (ticks > 45) {
                realinput::Key(XK_Escape);
            }
        });
        keys.Start(50);
        const wxPoint at = RowPoint(item, RowHeight(item) / 2);
        // the point must be on the item's row, as the pane sees it
        ASSERT_EQ(treeView->HitTestRow(tree->ScreenToClient(at)), item)
            << at.x << "," << at.y << " tree " << tree->GetScreenRect().x << "," << tree->GetScreenRect().y << " "
            << tree->GetScreenRect().width << "x" << tree->GetScreenRect().height;
        realinput::RightClick(at);
        ASSERT_TRUE(PumpUntil([&] { return treeView->m_bMoveMode != 0; }, 3000));
        keys.Stop();
        // the keys that follow reach the tree once the menu has let go of the keyboard
        EXPECT_TRUE(PumpUntil([&] { return !gtk_grab_get_current() && tree->HasFocus(); }, 2000));
        PumpFor(100);
    }
    // The insertion mark as "after X" / "before X" / "none".
    std::string Mark() {
        BOOL after = TRUE;
        const wxTreeItemId item = TreeGetInsertMark(tree, &after);
        if (!item.IsOk()) return "none";
        return std::string(after ? "after " : "before ") + tree->GetItemText(item).utf8_string();
    }
    std::string Key(unsigned long keysym) {
        realinput::Key(keysym);
        PumpFor(30);
        return Mark();
    }
};
}  // namespace

// Outside the move mode Enter opens or closes the selected topic and stays with the tree: the
// frame's default button (Hide Left) is not pressed.
TEST_F(DragFixture, EnterInTheTreeOpensAndClosesTheTopicAndKeepsTheLeftPane) {
    const wxTreeItemId alpha = Item({"Alpha"});
    ASSERT_TRUE(alpha.IsOk());
    realinput::Click(RowPoint(alpha, RowHeight(alpha) / 2));
    ASSERT_TRUE(PumpUntil([&] { return tree->HasFocus() && tree->GetSelection() == alpha; }, 2000));
    ASSERT_FALSE(tree->IsExpanded(alpha));
    realinput::Key(XK_Return);
    PumpFor(100);
    EXPECT_TRUE(tree->IsExpanded(alpha));
    EXPECT_EQ(Children(alpha), (std::vector<std::string>{"A1", "A2"}));
    realinput::Key(XK_KP_Enter);
    PumpFor(100);
    EXPECT_FALSE(tree->IsExpanded(alpha));
    // an entry without children stays as it is
    const wxTreeItemId favorites = Item({"Favorites"});
    realinput::Click(RowPoint(favorites, RowHeight(favorites) / 2));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == favorites; }, 2000));
    realinput::Key(XK_Return);
    PumpFor(100);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_GT(tree->GetSize().x, 50);
    EXPECT_TRUE(tree->IsShownOnScreen());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MoveModeFixture, ArrowsWalkTheRootTopicsSkippingTheOwnPlaceAndTheDrives) {
    StartMove(Item({"Gamma"}));
    EXPECT_EQ(Mark(), "after Delta");
    ASSERT_NE(TreeGetInsertMarkWindow(tree), nullptr);
    EXPECT_EQ(Key(XK_Down), "after Delta");  // never past the last topic into the drives
    EXPECT_EQ(Key(XK_Up), "after Alpha");    // after Beta and after Gamma would leave it in place
    EXPECT_EQ(Key(XK_Left), "after Favorites");
    EXPECT_EQ(Key(XK_Up), "after Favorites");  // the root level has no place above Favorites
    EXPECT_EQ(Key(XK_Right), "after Alpha");
    EXPECT_EQ(Key(XK_Up), "after Favorites");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_EQ(SavedRootTopics(), (Roots{"Gamma", "Alpha", "Beta", "Delta"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MoveModeFixture, EnterAtOnceMovesOnePlaceAndTheLastTopicNeverGoesBehindADrive) {
    StartMove(Item({"Beta"}));
    EXPECT_EQ(Mark(), "after Gamma");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Gamma", "Beta", "Delta"}));
    EXPECT_GT(tree->GetSize().x, 50);  // Enter stayed with the tree: the frame's default button kept still
    // the last topic's next sibling is a drive: its first mark is the place one up
    StartMove(Item({"Delta"}));
    EXPECT_EQ(Mark(), "after Gamma");
    EXPECT_EQ(Key(XK_Down), "after Gamma");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Gamma", "Delta", "Beta"}));
}

TEST_F(MoveModeFixture, ChildTopicsFirstLastAndOnlyChild) {
    // the first child never gets a mark above itself
    StartMove(Item({"Alpha", "A1"}));
    EXPECT_EQ(Mark(), "after A2");
    EXPECT_EQ(Key(XK_Up), "after A2");
    realinput::Key(XK_Escape);
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_EQ(Mark(), "none");
    // the last child starts before the first one, and Enter puts it there
    StartMove(Item({"Alpha", "A2"}));
    EXPECT_EQ(Mark(), "before A1");
    EXPECT_EQ(Key(XK_Down), "before A1");  // after A1 is where A2 stands now
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_EQ(Children(Item({"Alpha"})), (Roots{"A2", "A1"}));
    // an only child has nowhere to go: no mark, and Enter changes nothing
    frame()->ExecuteCommand(ID_SAVE_CONTENTS);
    StartMove(Item({"Gamma", "G1"}));
    EXPECT_EQ(Mark(), "none");
    EXPECT_EQ(Key(XK_Up), "none");
    EXPECT_EQ(Key(XK_Down), "none");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MoveModeFixture, EscapeLeavesTheFileAsItWasAndTheMouseMarksAndCommits) {
    const Roots before = SavedRootTopics();
    const auto bytes = [this] {
        std::ifstream in(root / "data" / "Korvo" / "KorvoContents.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = bytes();
    StartMove(Item({"Beta"}));
    Key(XK_Up);
    realinput::Key(XK_Escape);
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_EQ(SavedRootTopics(), before);
    EXPECT_EQ(bytes(), saved);
    // the pointer on Beta's own row marks its own place: Enter says so and changes nothing
    StartMove(Item({"Beta"}));
    for (int dy : {3, 6}) {
        realinput::MoveTo(RowPoint(Item({"Beta"}), dy + RowHeight(Item({"Beta"})) / 2 - 5));
        PumpFor(30);
    }
    EXPECT_EQ(Mark(), "after Beta");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_EQ(boxes, std::vector<std::string>{"Topic Location not changed."});
    EXPECT_FALSE(Doc()->m_bModified);
    // a click on the marked row commits: Beta goes after Delta
    StartMove(Item({"Beta"}));
    const wxTreeItemId delta = Item({"Delta"});
    for (int dy : {2, 4}) {
        realinput::MoveTo(RowPoint(delta, RowHeight(delta) / 2 - 3 + dy));
        PumpFor(30);
    }
    EXPECT_EQ(Mark(), "after Delta");
    realinput::Click(RowPoint(delta, RowHeight(delta) / 2));
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Gamma", "Delta", "Beta"}));
}

// Escape while a topic or media rows are dragged: the drag ends there, and the release that
// follows moves nothing.
TEST_F(DragFixture, EscapeDuringADragCancelsItAndTheReleaseMovesNothing) {
    const Roots before = SavedRootTopics();
    const wxTreeItemId delta = Item({"Delta"}), gamma = Item({"Gamma"});
    Drag(RowPoint(delta, RowHeight(delta) / 2), RowPoint(gamma, RowHeight(gamma) / 2), 60, false);
    ASSERT_TRUE(treeView->m_bDragging);
    realinput::Key(XK_Escape);
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bDragging);
    EXPECT_FALSE(TreeGetDropHilight(tree).IsOk());
    Release();
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_EQ(SavedRootTopics(), before);
    // a row of Beta dragged onto Delta
    tree->SelectItem(Item({"Beta"}));
    auto* listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(listView, nullptr);
    wxListCtrl* list = listView->GetListCtrl();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4; }));
    SelectRows(list, 1, 1);
    wxRect row;
    list->GetItemRect(1, row);
    Drag(list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)),
         RowPoint(Item({"Delta"}), RowHeight(Item({"Delta"})) / 2), 60, false);
    ASSERT_TRUE(listView->m_bDragging);
    realinput::Key(XK_Escape);
    PumpFor(50);
    EXPECT_FALSE(listView->m_bDragging);
    Release();
    PumpFor(200);
    CTopic beta;
    ASSERT_TRUE(Doc()->m_Contents.GetTopicCopy(PathOf({"Beta"}), beta));
    EXPECT_EQ(beta.m_Media.GetSize(), 4);
    EXPECT_FALSE(Doc()->m_bModified);
    EXPECT_TRUE(boxes.empty());
}

// "Move Up Down" picked with the mouse: the mode has the keyboard once the menu has gone, so
// the arrows move the mark and Enter puts the topic there.
TEST_F(MoveModeFixture, MoveUpDownChosenWithTheMouseOwnsTheKeyboard) {
    const wxTreeItemId gamma = Item({"Gamma"});
    wxTheApp->ProcessIdle();
    PumpFor(600);
    wxTimer poll;
    bool clicked = false;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* grab = gtk_grab_get_current();
        if (clicked || !grab || !GTK_IS_MENU_SHELL(grab)) return;
        // the entry's place on the screen, from the menu's own widgets
        GList* items = gtk_container_get_children(GTK_CONTAINER(grab));
        for (GList* it = items; it; it = it->next) {
            GtkWidget* entry = GTK_WIDGET(it->data);
            if (!GTK_IS_MENU_ITEM(entry) ||
                g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(entry)), "Move Up Down") != 0)
                continue;
            GtkAllocation box;
            gtk_widget_get_allocation(entry, &box);
            int x = 0, y = 0;
            gdk_window_get_origin(gtk_widget_get_window(entry), &x, &y);
            clicked = true;
            realinput::MoveTo(wxPoint(x + box.x + box.width / 2, y + box.y + box.height / 2));
            realinput::Click(wxPoint(x + box.x + box.width / 2, y + box.y + box.height / 2));
        }
        g_list_free(items);
    });
    poll.Start(100);
    realinput::RightClick(RowPoint(gamma, RowHeight(gamma) / 2));
    ASSERT_TRUE(PumpUntil([&] { return treeView->m_bMoveMode != 0 && !gtk_grab_get_current(); }, 4000));
    poll.Stop();
    PumpFor(300);  // the frame's activation after the menu has come and gone
    EXPECT_TRUE(tree->HasFocus());
    EXPECT_EQ(Mark(), "after Delta");
    EXPECT_EQ(Key(XK_Up), "after Alpha");
    realinput::Key(XK_Return);
    PumpFor(50);
    EXPECT_FALSE(treeView->m_bMoveMode);
    EXPECT_EQ(SavedRootTopics(), (Roots{"Alpha", "Gamma", "Beta", "Delta"}));
}

// The tree's context menu: on the item under the pointer whatever is selected, on the empty
// space the root menu (so an empty library can get its first topic), and from Shift+F10 and
// the Menu key on the selected item.
TEST_F(MoveModeFixture, TheTreesMenuOnTheItemUnderThePointerTheEmptySpaceAndTheKeys) {
    auto entries = [&](const std::function<void()>& open) {
        std::vector<std::string> seen;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            GtkWidget* grab = gtk_grab_get_current();
            if (!seen.empty() || !grab || !GTK_IS_MENU_SHELL(grab)) return;
            GList* items = gtk_container_get_children(GTK_CONTAINER(grab));
            for (GList* it = items; it; it = it->next)
                if (GTK_IS_MENU_ITEM(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
                    if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(it->data))) seen.push_back(label);
            g_list_free(items);
            realinput::Key(XK_Escape);
        });
        poll.Start(100);
        open();
        PumpUntil([&] { return !seen.empty() && !gtk_grab_get_current(); }, 3000);
        PumpFor(300);
        return seen;
    };
    const std::vector<std::string> itemMenu{
        "Edit...",       "Delete...",   "Move Up Down", "Export Topic...", "Add New Root Topic...",
        "Check Streams", "Cancel (Esc)"};
    const std::vector<std::string> rootMenu{"Add New Root Topic...", "Cancel (Esc)"};
    tree->SelectItem(Item({"Alpha"}));
    const wxTreeItemId delta = Item({"Delta"});
    EXPECT_EQ(entries([&] { realinput::RightClick(RowPoint(delta, RowHeight(delta) / 2)); }), itemMenu);
    EXPECT_EQ(tree->GetSelection(), delta);
    // below the last row
    const wxPoint space = tree->ClientToScreen(wxPoint(tree->GetClientSize().x / 2, tree->GetClientSize().y - 10));
    EXPECT_EQ(entries([&] { realinput::RightClick(space); }), rootMenu);
    tree->SetFocus();
    tree->SelectItem(Item({"Beta"}));
    PumpFor(100);
    EXPECT_EQ(entries([] { realinput::Key(XK_F10, wxMOD_SHIFT); }), itemMenu);
    tree->SetFocus();
    PumpFor(100);
    EXPECT_EQ(entries([] { realinput::Key(XK_Menu); }), itemMenu);
    // Favorites has only the stream check
    tree->SetFocus();
    tree->SelectItem(Item({"Favorites"}));
    PumpFor(100);
    EXPECT_EQ(entries([] { realinput::Key(XK_Menu); }), (std::vector<std::string>{"Check Streams", "Cancel (Esc)"}));
    EXPECT_TRUE(boxes.empty());
}
