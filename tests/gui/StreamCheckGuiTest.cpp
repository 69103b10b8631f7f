// Check Streams on a topic's context menu with the real mouse: the run goes on workers while
// the window stays usable, the list's rows show the outcomes, and Update all gives the dead
// item the directory's address after showing old -> new, marking the document modified.

#include <X11/keysym.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "GuiTestSupport.h"
#include "NetFixture.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "net/StreamStore.h"
#include "platform/core/Settings.h"
#include "ui/KorvoListView.h"
#include "ui/KorvoTreeView.h"
#include "ui/StreamChecksUi.h"

namespace {
// Runs the shell against a local HTTP server, so every stream outcome is produced on demand: Url
// builds the items' addresses, ChooseOnTopic drives the context menu, and message boxes are
// answered at once and their texts kept in boxes.
class StreamCheckGui : public ShellFixture {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        www = std::filesystem::temp_directory_path() / ("korvo-streams-www-" + std::to_string(::getpid()));
        std::filesystem::create_directories(www);
        // FillContents takes its addresses from the server, so the server must exist before the
        // base set-up.
        server = std::make_unique<nettest::TestServer>(www);
        ShellFixture::SetUp();
        // A failed ASSERT in the base set-up only returns from that function; without this check
        // the lines below would go on with a half-built shell.
        if (HasFatalFailure()) return;
        tree = dynamic_cast<CKorvoTreeView*>(CWnd::FromHandle(app->m_hwndTreeView))->GetTreeCtrl();
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        Frame()->GetFrameWx()->SetSize(20, 20, 1000, 700);
        PumpFor(200);
        // Yes/no questions get Yes, which lets Update all go ahead unattended; other boxes get OK.
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request.strText.ToUtf8());
            return (request.nType & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
    }
    void TearDown() override {
        // The handler set in SetUp captures this fixture, so it is replaced before the fixture
        // goes away.
        InstallUnexpectedBoxHandler();
        ShellFixture::TearDown();
        server.reset();
        std::filesystem::remove_all(www);
    }
    // Two items lie in Radio itself and the third in its sub-topic Sub: a check of Radio covers
    // three streams while its list shows two rows.
    void FillContents(CKorvoDoc& doc) override {
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "Alive", Url("/icy").c_str(), {"Radio"}), FALSE);
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "Dead Radio", Url("/status/404").c_str(), {"Radio"}),
                                           FALSE);
        doc.m_Contents.AddMediaItemByNames(
            MakeItem(MT_AUDU, "Moved FM", Url("/moved?to=/audio").c_str(), {"Radio", "Sub"}), FALSE);
    }
    std::string Url(const std::string& path) const { return server->Url(path); }
    // Looks through the root's direct children only; the result is an invalid item when there is
    // no Radio.
    wxTreeItemId RadioItem() const {
        wxTreeItemIdValue cookie;
        for (auto it = tree->GetFirstChild(tree->GetRootItem(), cookie); it.IsOk();
             it = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(it) == "Radio") return it;
        return {};
    }
    // Right-clicks the topic and picks the nth entry of its menu with the keyboard.
    void ChooseOnTopic(int entry) {
        wxRect rect;
        ASSERT_TRUE(tree->GetBoundingRect(RadioItem(), rect, true));
        // The keys are scheduled before the click because the open menu runs its own loop. The
        // first Down lands on the first row, so entry counts from 1: 6 means six Downs, the sixth
        // row.
        realinput::After(400, [entry] {
            for (int i = 0; i < entry; ++i) realinput::Key(XK_Down);
            realinput::Key(XK_Return);
        });
        // Closes whatever is still open, so a wrong pick fails the test and does not hang it.
        realinput::After(1500, [] { realinput::Keys({XK_Escape, XK_Escape}); });
        realinput::RightClick(tree->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        // Outlasts the 1500 ms timer, so the Escapes cannot spill into the next step.
        PumpFor(1600);
    }
    std::string StatusText() const { return Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(); }

    std::filesystem::path www;
    std::unique_ptr<nettest::TestServer> server;
    wxTreeCtrl* tree = nullptr;
    CKorvoListView* listView = nullptr;
    std::vector<std::string> boxes;
};
}  // namespace

TEST_F(StreamCheckGui, CheckStreamsThenUpdateAllFromTheDirectory) {
    CStation station;
    // Differs from the item's "Dead Radio" in case only; the update below has to match them all
    // the same.
    station.m_strName = u"dead radio";
    station.m_strUrl = CString::FromUtf8(Url("/audio?from=directory"));
    Doc()->m_rbDb.m_stations.Add(station);
    CNodeArray radio;
    radio.Add(CNodeItem(u"Radio", 0));
    ASSERT_TRUE(Doc()->ShowTopic(radio));
    PumpFor(100);

    // Edit..., Delete..., Move Up Down, Export Topic..., Add New Root Topic..., Check Streams
    ChooseOnTopic(6);
    ASSERT_TRUE(PumpUntil([] { return !streamchecks::IsRunning(); }, 20000));
    // Also proves that the run took place: the wait above would pass at once if it had never
    // started.
    EXPECT_NE(StatusText().find("Stream check done: 3 of 3 streams checked: 1 alive, 1 dead, 1 moved."),
              std::string::npos)
        << StatusText();
    // the rows' icons: alive, dead (the moved one is in the sub-topic)
    wxListCtrl* list = listView->GetListCtrl();
    ASSERT_GE(list->GetItemCount(), 2);
    EXPECT_NE(listView->RowImage(0), listView->RowImage(1));
    EXPECT_NE(listView->RowImage(0), 0);
    // A separate store loaded from the user data folder shows what the run saved on disk, not what
    // it holds in memory.
    CStreamStore store(CStreamStore::PathIn(CKorvoApp::UserDataFolderPath()));
    store.Load();
    EXPECT_EQ(store.GetCount(), 3);
    ASSERT_NE(store.Find(CString::FromUtf8(Url("/status/404"))), nullptr);
    EXPECT_EQ(store.Find(CString::FromUtf8(Url("/status/404")))->strCause.ToUtf8(), "HTTP 404");

    // now Update all is offered, after Check Streams
    Doc()->SetModifiedFlag(FALSE);
    ChooseOnTopic(7);
    ASSERT_TRUE(PumpUntil([this] { return !boxes.empty(); }, 3000));
    EXPECT_NE(boxes[0].find(Url("/status/404") + " -> " + Url("/audio?from=directory")), std::string::npos) << boxes[0];
    // A moved stream gets the address its redirect led to; the directory is not needed for it.
    EXPECT_NE(boxes[0].find(Url("/moved?to=/audio") + " -> " + Url("/audio")), std::string::npos) << boxes[0];
    CTopic topic;
    ASSERT_TRUE(Doc()->m_Contents.GetTopicCopy(radio, topic));
    std::vector<std::string> urls;
    for (const CMediaItem& item : topic.m_Media) urls.push_back(item.m_strUrl.ToUtf8());
    // The live item keeps its address, and the order of the items is unchanged.
    EXPECT_EQ(urls, (std::vector<std::string>{Url("/icy"), Url("/audio?from=directory")}));
    ASSERT_EQ(topic.m_Children.GetSize(), 1);
    EXPECT_EQ(topic.m_Children[0].m_Media[0].m_strUrl.ToUtf8(), Url("/audio"));
    // The flag was cleared before the menu was opened, so it is the update that set it.
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(StreamCheckGui, ACheckOfSilentStreamsCanBeCanceledAndTheWindowStaysUsable) {
    // The streams must still be waiting when the cancel comes; if they were given up as stalled
    // first, the count would not stay at 0 of 12.
    CKorvoSettings::Instance().Set("net_low_speed_time", u"60");
    std::vector<streamchecks::CheckedItem> items;
    // All twelve share one address, yet each counts as a stream of its own in the total.
    for (int i = 0; i < 12; ++i) items.push_back({CNodeArray(), MakeItem(MT_AUDU, "S", Url("/silent").c_str(), {})});
    ASSERT_TRUE(streamchecks::Start(items));
    PumpFor(300);
    EXPECT_TRUE(streamchecks::IsRunning());
    EXPECT_NE(StatusText().find("Checking streams: 0 of 12"), std::string::npos) << StatusText();
    // the window answers meanwhile: the topic's menu opens, and offers the cancel
    ChooseOnTopic(6);  // Cancel Stream Check
    // The run has to end although no stream has answered.
    ASSERT_TRUE(PumpUntil([] { return !streamchecks::IsRunning(); }, 10000));
    EXPECT_NE(StatusText().find("Stream check canceled: 0 of 12"), std::string::npos) << StatusText();
    EXPECT_TRUE(boxes.empty());
}
