// The list's context menu driven with the real mouse and keys under the window manager: the
// row under the pointer is the one acted on, and commands that refill the panes or open a
// dialog run without a toolkit assertion.

#include <X11/keysym.h>
#include <wx/app.h>
#include <wx/listctrl.h>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "ui/KorvoListView.h"

namespace {
class ListMenu : public ShellFixture {
protected:
    void FillContents(CKorvoDoc& doc) override {
        for (const char* name : {"A", "B", "C", "D"}) {
            const std::string url = std::string("http://127.0.0.1:9/") + name;
            doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, name, url.c_str(), {"Mix"}), FALSE);
        }
    }
    void SetUp() override {
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        listView = static_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        list = listView->GetListCtrl();
        CNodeArray mix;
        mix.Add(CNodeItem(u"Mix", 0));
        ASSERT_TRUE(Doc()->ShowTopic(mix));
        ASSERT_EQ(list->GetItemCount(), 4);
        PumpFor(100);
    }
    // The middle of a row's first column, on the screen.
    wxPoint RowPoint(long row) {
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(row, rect));
        return list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2));
    }
    std::vector<std::string> Favourites() {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemText(r, 3) == "yes") out.push_back(list->GetItemText(r, 0).utf8_string());
        return out;
    }
    // Right-clicks at a point and picks the nth entry of the menu with the keyboard.
    void ChooseFromMenu(const wxPoint& at, int entry) {
        realinput::After(400, [entry] {
            for (int i = 0; i < entry; ++i) realinput::Key(XK_Down);
            realinput::Key(XK_Return);
        });
        // whatever opened by mistake (another menu, a dialog) is closed again: the test fails, not hangs
        realinput::After(1500, [] { realinput::Keys({XK_Escape, XK_Escape}); });
        realinput::RightClick(at);
        PumpFor(1600);
    }
    CKorvoListView* listView = nullptr;
    wxListCtrl* list = nullptr;
};
}  // namespace

TEST_F(ListMenu, RightClickActsOnTheRowUnderThePointer) {
    // the first, a middle and the last row, with nothing else and with another row selected
    const struct {
        long row;
        long alsoSelected;
    } cases[] = {{0, -1}, {1, -1}, {3, -1}, {0, 2}, {2, 0}, {3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", selected " << c.alsoSelected);
        for (long r = 0; r < 4; ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        if (c.alsoSelected >= 0) list->SetItemState(c.alsoSelected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Pump();
        ChooseFromMenu(RowPoint(c.row), 3);  // Edit..., Delete, Add To Favorites
        const std::string name(1, static_cast<char>('A' + c.row));
        ASSERT_TRUE(PumpUntil([&] { return !Favourites().empty(); }, 3000));
        EXPECT_EQ(Favourites(), std::vector<std::string>{name});
        // undo it through the same menu: Remove From Favorites comes first on a favourite
        ChooseFromMenu(RowPoint(c.row), 1);
        ASSERT_TRUE(PumpUntil([&] { return Favourites().empty(); }, 3000)) << Favourites()[0];
    }
}

TEST_F(ListMenu, EmptyAreaCommandsOpenTheirDialogsWithoutAnAssertion) {
    const wxPoint below = RowPoint(3) + wxPoint(0, 60);
    for (int entry : {1, 2}) {  // Add New MediaItem..., Add New Topic...
        SCOPED_TRACE(entry);
        std::string title;
        realinput::After(1200, [&title] {
            for (wxWindow* top : wxTopLevelWindows)
                if (top->IsShown() && top != wxTheApp->GetTopWindow()) title = top->GetLabel().utf8_string();
            realinput::Key(XK_Escape);
        });
        ChooseFromMenu(below, entry);
        ASSERT_TRUE(PumpUntil([&] { return !title.empty(); }, 3000));
        EXPECT_EQ(title, entry == 1 ? "New Media Item" : "New Topic");
    }
    EXPECT_EQ(list->GetItemCount(), 4);
}
