// Drives in the tree from a drive table of the test's own: folders expand lazily, selecting
// lists the folder, arrival and removal change the tree.

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <fstream>

#include "GuiTestSupport.h"
#include "ShellFixture.h"
#include "platform/win/Drives.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoTreeView.h"

namespace fs = std::filesystem;

namespace {
// Two temporary folders stand in for drives. SetUp puts only the disc in the table and starts the
// shell on it; a test edits the table and calls NotifyDriveChange, then reads the outcome through
// Root for the tree and ListColumn for the list.
class DrivesFixture : public ShellFixture {
protected:
    void SetUp() override {
        // The process id keeps parallel runs out of each other's folders; remove_all then clears
        // what an earlier run with the same id left behind.
        disc = fs::temp_directory_path() / ("korvo-disc-" + std::to_string(::getpid()));
        stick = fs::temp_directory_path() / ("korvo-stick-" + std::to_string(::getpid()));
        fs::remove_all(disc);
        fs::remove_all(stick);
        fs::create_directories(disc / "VIDEO_TS");
        for (const char* f : {"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_1.VOB", "VIDEO_TS/notes.txt", "intro.mp4"})
            std::ofstream(disc / f) << "x";
        fs::create_directories(stick);  // no folders: no expand button
        table = {{CString::FromUtf8(disc.string()), DRIVE_CDROM}};
        // The table is passed by address and set before the shell starts, so the tree has the disc
        // from the beginning and a test can edit the member without setting it again.
        SetDriveTable(&table);
        ShellFixture::SetUp();
        treeView = dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView));
        ASSERT_NE(treeView, nullptr);
    }
    // The shell goes first, while the table and folders it works on still exist; the pointer is
    // cleared before the fixture that owns the table is destroyed.
    void TearDown() override {
        ShellFixture::TearDown();
        SetDriveTable(nullptr);
        fs::remove_all(disc);
        fs::remove_all(stick);
    }
    // Compares only the items directly under the tree's root, by exact text; with no match the
    // returned id is invalid, so callers test IsOk().
    wxTreeItemId Root(const std::string& text) const {
        wxTreeCtrl* tree = treeView->GetTreeCtrl();
        wxTreeItemIdValue cookie;
        for (auto it = tree->GetFirstChild(tree->GetRootItem(), cookie); it.IsOk();
             it = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(it).utf8_string() == text) return it;
        return {};
    }
    std::vector<std::string> ListColumn(int col) const {
        auto* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView))->GetListCtrl();
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, col).utf8_string());
        return out;
    }
    fs::path disc, stick;
    std::vector<CDriveInfo> table;
    CKorvoTreeView* treeView = nullptr;
};
}  // namespace

TEST_F(DrivesFixture, DriveFoldersExpandAndListTheirFiles) {
    wxTreeCtrl* tree = treeView->GetTreeCtrl();
    const wxTreeItemId drive = Root(disc.string());
    ASSERT_TRUE(drive.IsOk()) << "the drive follows the topics";
    EXPECT_EQ(tree->GetItemImage(drive), 3) << "the compact disc icon";
    EXPECT_TRUE(tree->ItemHasChildren(drive));
    tree->SelectItem(drive);
    Pump();
    EXPECT_EQ(Doc()->m_bShowingFolder, 1);
    // The comparison covers order too: intro.mp4 has to come before the folder VIDEO_TS.
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"intro.mp4", "VIDEO_TS"}));

    tree->Expand(drive);
    wxTreeItemIdValue cookie;
    const wxTreeItemId videoTs = tree->GetFirstChild(drive, cookie);
    ASSERT_TRUE(videoTs.IsOk());
    EXPECT_EQ(tree->GetItemText(videoTs), "VIDEO_TS");
    EXPECT_EQ(tree->GetItemImage(videoTs), 2);
    EXPECT_FALSE(tree->ItemHasChildren(videoTs));
    tree->SelectItem(videoTs);
    Pump();
    auto names = ListColumn(0), topics = ListColumn(2);
    ASSERT_EQ(names.size(), 2u) << "the text file is not media";
    // Checked by name, so the row order is free: VIDEO_TS.IFO needs "Main Movie", VTS_01_1.VOB
    // "movie part".
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(topics[i], names[i] == "VIDEO_TS.IFO" ? "Main Movie" : "movie part") << names[i];
}

TEST_F(DrivesFixture, DrivesArriveAndLeave) {
    const CString stickName = CString::FromUtf8(stick.string());
    // The entry goes in before the notice, so the table already holds the stick while the notice
    // is handled.
    table.push_back({stickName, DRIVE_REMOVABLE});
    NotifyDriveChange(Frame()->m_hWnd, stickName, TRUE);
    const wxTreeItemId added = Root(stick.string());
    ASSERT_TRUE(added.IsOk());
    EXPECT_EQ(treeView->GetTreeCtrl()->GetItemImage(added), 4) << "the drive box icon";
    EXPECT_FALSE(treeView->GetTreeCtrl()->ItemHasChildren(added));
    EXPECT_TRUE(treeView->IsDriveName(stickName));

    table.pop_back();  // the stick is pulled: its item and name go
    NotifyDriveChange(Frame()->m_hWnd, stickName, FALSE);
    EXPECT_FALSE(Root(stick.string()).IsOk());
    EXPECT_FALSE(treeView->IsDriveName(stickName));

    // the disc is taken out of a drive that stays: the drive stays, empty
    NotifyDriveChange(Frame()->m_hWnd, CString::FromUtf8(disc.string()), FALSE);
    // Unlike the stick, the disc is still in the table, so its item must survive the same FALSE
    // notice; it loses its children although VIDEO_TS still exists on disk.
    const wxTreeItemId drive = Root(disc.string());
    ASSERT_TRUE(drive.IsOk());
    EXPECT_FALSE(treeView->GetTreeCtrl()->ItemHasChildren(drive));
}
