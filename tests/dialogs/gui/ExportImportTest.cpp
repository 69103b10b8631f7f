// The Export and Import dialogs on real windows: each row of their box tables, each message
// of OK and Browse, and an export and an import of every format through the menu commands.

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include "DialogHarness.h"
#include "GuiTestSupport.h"
#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "platform/core/MessageBox.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dialogs/DlgUtil.h"
#include "ui/dialogs/ExportImportDlg.h"

using namespace dlgtest;

namespace {
// Plays the user on the Export and Import dialogs and checks what they stored, wrote and said. A
// test queues a callback with OnNextDialog, then opens a dialog through DoModal or a korvocmd
// function, and inside it the callback ticks boxes, types and clicks by control id. The modal call
// returns only when a click closes the dialog, so a callback ends with an accepted OK (1) or with
// Cancel (2). A CMessageBoxRecorder collects the messages for comparison afterwards. The fixture
// gives each test its own temp folder, application and document.
class ExportImport : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = TempDir();
        m_app = std::make_unique<CKorvoApp>();
        m_doc = std::make_unique<CKorvoDoc>();
        m_doc->m_strDataFolder = W(m_dir);
        m_doc->m_strContentsFolder = W(m_dir);
    }
    void TearDown() override {
        // The hook is set through a free function and captures locals of the test, so it must not
        // stay in place for the next one.
        dlgutil::SetPickHook(nullptr);
        // Reverse of SetUp: the document goes before the application, and the folder both settings
        // point to goes last.
        m_doc.reset();
        m_app.reset();
        fs::remove_all(m_dir);
    }
    // Two streams and a local file in one topic.
    void Fill() {
        ASSERT_TRUE(m_doc->AddNewTopic(CNodeArray(), u"Radio", MT_AUDU));
        // AddNewTopic leaves the new topic's path in m_LastTopic; read it before another topic is
        // added.
        const CNodeArray path = m_doc->m_Contents.m_LastTopic.m_Path;
        // The last column is the type as one digit, turned into a number by subtracting '0', so
        // "4" gives 4. The two stream rows have type 1 and the local file type 4, which is why a
        // playlist export later finds two of the three.
        const char* items[][3] = {{"One", "http://127.0.0.1/one", "1"},
                                  {"Two", "https://127.0.0.1/two", "1"},
                                  {"Song", "/music/song.mp3", "4"}};
        for (auto& it : items) {
            CMediaItem item;
            item.m_strName = it[0];
            item.m_strUrl = it[1];
            item.m_nType = it[2][0] - '0';
            item.m_TopicNames = path.GetNames();
            ASSERT_TRUE(m_doc->AddNewMediaItem(path, item));
        }
    }
    // Counts the items of the whole library, not of one topic; the number of topics is dropped.
    int CountItems() {
        int topics = 0, media = 0;
        m_doc->m_Contents.CountTopicsAndMedia(topics, media);
        return media;
    }
    fs::path m_dir;
    std::unique_ptr<CKorvoApp> m_app;
    std::unique_ptr<CKorvoDoc> m_doc;
};

// The six boxes: ticked and enabled, in the order dat, mrf, m3u, exclude, aliases, unicode.
std::string ExportState(CDialog* d) {
    // Each box becomes "X" or "-", then "d" if it is disabled, then a space. A box that is ticked
    // and locked reads "Xd ".
    std::string s;
    for (int id : {1036, 1014, 1018, 1035, 1039, 1038})
        s += std::string(Checked(d, id) ? "X" : "-") + (Enabled(d, id) ? "" : "d") + " ";
    return s;
}
// Same notation as ExportState, in the order dat, media list, pls, m3u, overwrite, topic. The
// topic name follows in brackets, with a "d" behind it when the field is disabled, so "[]d" is an
// empty, locked field.
std::string ImportState(CDialog* d) {
    std::string s;
    for (int id : {1036, 1037, 1017, 1018, 1016, 1022})
        s += std::string(Checked(d, id) ? "X" : "-") + (Enabled(d, id) ? "" : "d") + " ";
    return s + "[" + Text(d, 1021) + "]" + (Enabled(d, 1021) ? "" : "d");
}
}  // namespace

TEST_F(ExportImport, ExportBoxesActAsTabled) {
    CExportDlg dlg;
    CMessageBoxRecorder boxes;
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "Export Contents Media");
        EXPECT_EQ(ExportState(d), "- - - - - - ");
        Tick(d, 1038, true);  // "Save As Unicode" before ".dat"
        Tick(d, 1036, true);
        // The .dat format takes no options: Unicode loses its tick, and exclude, aliases and
        // Unicode are all locked. The other two formats stay enabled so the user can still switch.
        EXPECT_EQ(ExportState(d), "X - - -d -d -d ");
        Tick(d, 1014, true);
        // The formats exclude each other, and leaving .dat unlocks the three options without
        // ticking them again.
        EXPECT_EQ(ExportState(d), "- X - - - - ");
        Tick(d, 1035, true);
        Tick(d, 1039, true);
        Tick(d, 1018, true);
        // M3U keeps exclude ticked and locks it, and it clears and locks aliases although both
        // were ticked a moment ago. Unicode stays free.
        EXPECT_EQ(ExportState(d), "- - X Xd -d - ");
        Tick(d, 1018, false);  // clearing changes nothing else
        EXPECT_EQ(ExportState(d), "- - - Xd -d - ");

        // No format is ticked here, which gives the first message. With 1014 ticked and the path
        // still empty, the next OK gives the second. A refused OK leaves the dialog open, so the
        // callback can go on.
        Click(d, 1);
        Tick(d, 1014, true);
        Click(d, 1);
        // One character per round, so that each is shown to be refused by itself; the six rounds
        // account for the six equal messages expected below.
        for (const char* bad : {"a*", "a?", "a\"", "a<", "a>", "a|"}) {
            SetText(d, 1010, bad);
            Click(d, 1);
        }
        SetText(d, 1010, "list.txt");
        Tick(d, 1038, true);
        Click(d, 1);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> expected = {"Please check a export type.", "Please enter a file path."};
    for (int i = 0; i < 6; ++i) expected.push_back("File path contains invalid characters.");
    EXPECT_EQ(boxes.Texts(), expected);
    const CKorvoDoc::ExportOptions o = dlg.GetOptions();
    EXPECT_EQ(o.nFormat, CKorvoDoc::ExportOptions::mrf);
    EXPECT_TRUE(o.bUnicode);
    EXPECT_EQ(o.strPath.ToUtf8(), "list.txt");
}

TEST_F(ExportImport, ExportBrowseUsesTheFormatsFilter) {
    CExportDlg dlg;
    dlg.m_strInitialDir = u"/start";
    dlgutil::PickRequest seen;
    // Stands in for the file picker: it keeps a copy of the request for the checks after the
    // dialog has closed, and answers with a fixed path.
    dlgutil::SetPickHook([&](const dlgutil::PickRequest& r, const LOGFONTW*) {
        seen = r;
        dlgutil::PickAnswer a;
        a.bOk = true;
        a.paths.Add(CString(u"/chosen/list.m3u"));
        return a;
    });
    OnNextDialog([&](CDialog* d) {
        // The format has to be ticked before Browse, since the default extension and the first
        // filter entry follow from it.
        Tick(d, 1018, true);
        Click(d, 1011);
        EXPECT_EQ(Text(d, 1010), "/chosen/list.m3u");
        Click(d, 2);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.nKind, dlgutil::PickRequest::saveFile);
    EXPECT_EQ(seen.strInitialDir.ToUtf8(), "/start");
    EXPECT_EQ(seen.strDefaultExt.ToUtf8(), "m3u");
    // Label and pattern alternate, separated by bars, and a double bar ends the list.
    EXPECT_EQ(seen.strFilter.ToUtf8(), "M3u File (*.m3u)|*.m3u|All Files (*.*)|*.*||");
}

TEST_F(ExportImport, ImportBoxesActAsTabled) {
    CImportDlg dlg;
    CMessageBoxRecorder boxes;
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(ImportState(d), "- - - - - - []");
        // Browse gives the same message as OK without a source, so that text stands twice at the
        // head of the expected list.
        Click(d, 1011);  // Browse without a source
        Tick(d, 1036, true);
        // A .dat source settles the placement itself: overwrite is ticked, topic is clear, and
        // both boxes and the name are locked.
        EXPECT_EQ(ImportState(d), "X - - - Xd -d []d");
        Tick(d, 1036, false);
        EXPECT_EQ(ImportState(d), "- - - - - - []");
        Tick(d, 1037, true);
        // A media list leaves the choice open. The name field stays locked until the topic box is
        // ticked.
        EXPECT_EQ(ImportState(d), "- X - - - - []d");
        Tick(d, 1016, true);
        EXPECT_EQ(ImportState(d), "- X - - X - []d");
        Tick(d, 1016, false);
        // Overwrite and topic replace each other: clearing one ticks the other, and ticking topic
        // unlocks the name and fills in the default.
        EXPECT_EQ(ImportState(d), "- X - - - X [Imported Media]");
        Tick(d, 1022, false);  // no playlist: back to overwrite
        EXPECT_EQ(ImportState(d), "- X - - X - []d");
        Tick(d, 1022, true);
        EXPECT_EQ(ImportState(d), "- X - - - X [Imported Media]");
        Tick(d, 1017, true);
        EXPECT_EQ(ImportState(d), "- - X - -d X [Imported Media]");
        Tick(d, 1022, false);  // a playlist always goes under a topic
        EXPECT_EQ(ImportState(d), "- - X - -d X [Imported Media]");
        Tick(d, 1018, true);
        EXPECT_EQ(ImportState(d), "- - - X -d X [Imported Media]");

        // OK's checks in order.
        Tick(d, 1018, false);
        Click(d, 1);  // no source
        Tick(d, 1037, true);
        Click(d, 1);  // no path
        // Refused while 1037 is the source; an address of the same shape is accepted further down,
        // when the source is a playlist.
        SetText(d, 1010, "http://h/list.txt?x");
        Click(d, 1);  // invalid characters for a file source
        SetText(d, 1010, "list.txt");
        // The path passes now, so the check reaches the placement boxes, both clear since 1037 was
        // ticked.
        Click(d, 1);  // neither overwrite nor topic
        Tick(d, 1022, true);
        // Ticking the topic box filled in the default name, so it has to be emptied to reach this
        // message.
        SetText(d, 1021, "");
        Click(d, 1);  // empty topic
        // A playlist URL with a query passes.
        Tick(d, 1017, true);
        SetText(d, 1010, "http://127.0.0.1/list.pls?x=1");
        Click(d, 1);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Please select an Import From check box.", "Please select an Import From check box.",
                  "Please enter or browse for a File Path or URL.",
                  "File path contains one or more invalid characters.", "Please check either overwrite or topic.",
                  "Please enter the Topic to place media items under. This can be an existing or new topic."}));
    const CKorvoDoc::ImportOptions o = dlg.GetOptions();
    EXPECT_EQ(o.nSource, CKorvoDoc::ImportOptions::pls);
    EXPECT_TRUE(o.bPlace);
    // The field was emptied before the switch to 1017 and nothing was typed since, so the default
    // name came back by itself.
    EXPECT_EQ(o.strTopic.ToUtf8(), "Imported Media");
}

// One chain of steps: the files written by the exports are the input of the imports, and each
// count builds on the one before.
TEST_F(ExportImport, EachFormatExportedAndImportedBack) {
    Fill();
    const fs::path mrf = m_dir / "list.txt", m3u = m_dir / "list.m3u", dat = m_dir / "all.dat";
    CMessageBoxRecorder boxes;
    auto exportAs = [&](int box, const fs::path& path, bool unicode) {
        OnNextDialog([=](CDialog* d) {
            Tick(d, box, true);
            // Ticked after the format, because ticking a format can clear this box.
            if (unicode) Tick(d, 1038, true);
            SetText(d, 1010, path.string());
            Click(d, 1);
        });
        korvocmd::Export(m_doc.get());
    };
    exportAs(1014, mrf, true);
    exportAs(1018, m3u, false);
    exportAs(1036, dat, false);
    // The media list holds all three items, the M3U only the two streams, and the .dat message
    // counts the topic as well.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"3 Media records saved to " + mrf.string() + ".",
                                                       "2 Media records saved to " + m3u.string() + ".",
                                                       "1 Topics and 3 Media items saved to " + dat.string() + "."}));
    // These two bytes are the byte order mark of little-endian UTF-16.
    EXPECT_EQ(ReadAll(mrf).substr(0, 2), "\xFF\xFE");  // Unicode
    const std::string list = ReadAll(m3u);
    // Eleven bytes: an empty line of 2, the 7 characters of the tag, and its line end of 2.
    EXPECT_EQ(list.substr(0, 11), "\r\n#EXTM3U\r\n");
    EXPECT_EQ(list.find("song.mp3"), std::string::npos) << "no local file in a playlist";
    EXPECT_NE(list.find("#EXTINF:-1,One\r\nhttp://127.0.0.1/one\r\n"), std::string::npos);

    // Failure: a folder that does not exist.
    boxes.Clear();
    const fs::path nowhere = m_dir / "no" / "such.txt";
    exportAs(1014, nowhere, false);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Export to " + nowhere.string() + " failed."}));

    // Import each back.
    auto importFrom = [&](int box, const std::string& path, bool overwrite) {
        OnNextDialog([=](CDialog* d) {
            Tick(d, box, true);
            // A media list needs a placement or OK would refuse. The other sources set theirs when
            // ticked, so the overwrite argument has no effect on them.
            if (box == 1037) Tick(d, overwrite ? 1016 : 1022, true);
            SetText(d, 1010, path);
            Click(d, 1);
        });
        korvocmd::Import(m_doc.get());
    };
    // The library starts with 3 items. Placing the list gives 3 + 3 = 6, overwriting gives 3, the
    // M3U adds 2 for 5, the .pls adds 1 for 6, and the .dat replaces everything with 3.
    boxes.Clear();
    importFrom(1037, mrf.string(), false);
    EXPECT_EQ(CountItems(), 6);
    importFrom(1037, mrf.string(), true);
    EXPECT_EQ(CountItems(), 3);
    importFrom(1018, m3u.string(), false);
    EXPECT_EQ(CountItems(), 5);
    const fs::path pls = m_dir / "list.pls";
    // Written by hand, as the export dialog has no .pls format.
    WriteAll(pls, "[playlist]\nFile1=http://127.0.0.1/p1\nTitle1=P1\nNumberOfEntries=1\n");
    importFrom(1017, pls.string(), false);
    EXPECT_EQ(CountItems(), 6);
    importFrom(1036, dat.string(), true);
    EXPECT_EQ(CountItems(), 3);
    // Five imports but four messages: a successful .dat import shows none.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"3 Media Items placed under Imported Media Topic.",
                                                       "Contents overwritten with 3 Media Items.",
                                                       "2 Media Items placed under Imported Media Topic.",
                                                       "1 Media Items placed under Imported Media Topic."}));
    // And a failure.
    boxes.Clear();
    const std::string missing = (m_dir / "missing.txt").string();
    importFrom(1037, missing, false);
    // Other messages may come before the summary, so only the last is compared. The assertion
    // keeps back() off an empty list.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Import from " + missing + " failed.");
    // The failed import left the library as it was.
    EXPECT_EQ(CountItems(), 3);
}

TEST_F(ExportImport, ExportTopicRefusesDatAndAnEmptyTopic) {
    ASSERT_TRUE(m_doc->AddNewTopic(CNodeArray(), u"Empty", MT_AUDU));
    const CNodeArray empty = m_doc->m_Contents.m_LastTopic.m_Path;
    CMessageBoxRecorder boxes;
    korvocmd::ExportTopic(m_doc.get(), empty);  // no dialog at all
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"No media items in Topic - export failed"}));

    Fill();
    // Fill added its topic last, so m_LastTopic now names Radio and no longer the empty topic.
    const CNodeArray radio = m_doc->m_Contents.m_LastTopic.m_Path;
    const fs::path out = m_dir / "topic.txt";
    boxes.Clear();
    OnNextDialog([=](CDialog* d) {
        EXPECT_EQ(Title(d), "Export Topic");
        EXPECT_FALSE(Enabled(d, 1036));
        Tick(d, 1014, true);
        SetText(d, 1010, out.string());
        Click(d, 1);
    });
    korvocmd::ExportTopic(m_doc.get(), radio);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"3 Media records saved to " + out.string() + "."}));
    // Unicode was not ticked, so the heading can be searched for as plain bytes.
    EXPECT_NE(ReadAll(out).find("// Korvo Media List"), std::string::npos);
}

TEST_F(ExportImport, PlaylistItemImportedWithAndWithoutDeletingIt) {
    ASSERT_TRUE(m_doc->AddNewTopic(CNodeArray(), u"Lists", MT_AUDU));
    const CNodeArray path = m_doc->m_Contents.m_LastTopic.m_Path;
    const fs::path m3u = m_dir / "radio.m3u";
    WriteAll(m3u, "#EXTM3U\n#EXTINF:-1,Alpha\nhttp://127.0.0.1/a\n");
    CMediaItem item;
    item.m_nType = MT_AUDU;
    item.m_strName = u"My list";
    // The item is typed as an audio stream, but its address is the path of a playlist file, which
    // the command reads.
    item.m_strUrl = W(m3u);
    item.m_TopicNames = path.GetNames();
    ASSERT_TRUE(m_doc->AddNewMediaItem(path, item));

    OnNextDialog([](CDialog* d) {
        EXPECT_EQ(Title(d), "Import Playlist");
        EXPECT_EQ(Text(d, 1084), "Imported Media");
        EXPECT_FALSE(Checked(d, 1085));
        Click(d, 1);
    });
    korvocmd::ImportPlaylistItem(m_doc.get(), path, item);
    CTopic lists;
    ASSERT_TRUE(m_doc->m_Contents.GetTopicCopy(path, lists));
    EXPECT_EQ(lists.m_Media.GetSize(), 1);
    // The playlist item stays in its topic and the one station is added elsewhere: 1 + 1 = 2.
    EXPECT_EQ(CountItems(), 2);

    OnNextDialog([](CDialog* d) {
        Tick(d, 1085, true);
        SetText(d, 1084, "Mine");
        Click(d, 1);
    });
    korvocmd::ImportPlaylistItem(m_doc.get(), path, item);
    ASSERT_TRUE(m_doc->m_Contents.GetTopicCopy(path, lists));
    EXPECT_EQ(lists.m_Media.GetSize(), 0);
    // Box 1085 removes the playlist item while the station is added again under the new topic: 2 -
    // 1 + 1 = 2.
    EXPECT_EQ(CountItems(), 2);

    // A playlist without stations.
    WriteAll(m3u, "#EXTM3U\n");
    // No recorder existed until here, so a message box in the first two imports would have reached
    // the handler set in main, which fails the test.
    CMessageBoxRecorder boxes;
    OnNextDialog([](CDialog* d) { Click(d, 1); });
    // The record was deleted by the import before, but this local copy still names the file.
    korvocmd::ImportPlaylistItem(m_doc.get(), path, item);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"No radio stations in Playlist."}));
}

TEST_F(ExportImport, ImportDialogScrollsOnceLowerThanAtStart) {
    CImportDlg dlg;
    OnNextDialog([](CDialog* d) {
        auto* pScroll = dynamic_cast<wxScrolledWindow*>(d->GetDialogWx()->FindWindow("scroll"));
        ASSERT_NE(pScroll, nullptr);
        // the window manager shows it at full size first; only then can it be made lower
        wxDialog* pDlg = d->GetDialogWx();
        // Both conditions are needed, because a window cannot be made lower than its minimum
        // height.
        EXPECT_TRUE(PumpUntil([&] { return pDlg->IsShownOnScreen() && pDlg->GetMinSize().y < 100; }, 3000));
        int x = 0, y = 0;
        pScroll->GetViewStart(&x, &y);
        EXPECT_EQ(y, 0);
        const wxSize full = d->GetDialogWx()->GetSize();
        d->GetDialogWx()->SetSize(full.x, full.y / 2);
        // The new size arrives through events, so they are run for up to 50 rounds of 10 ms, half
        // a second in all, until the height has dropped.
        for (int i = 0; i < 50 && d->GetDialogWx()->GetSize().y > full.y / 2; ++i) {
            wxMilliSleep(10);
            wxTheApp->Yield(true);
        }
        d->GetDialogWx()->Layout();
        EXPECT_LT(pScroll->GetClientSize().y, pScroll->GetVirtualSize().y);
        // The position is relative to the visible part of the scrolled window, so it gets smaller
        // as the view moves down.
        const int okBefore = d->GetDialogWx()->FindWindow(wxID_OK)->GetPosition().y;
        pScroll->Scroll(0, 1000000);  // never past the end
        pScroll->GetViewStart(&x, &y);
        EXPECT_GT(y, 0);
        const int okAfter = d->GetDialogWx()->FindWindow(wxID_OK)->GetPosition().y;
        EXPECT_LT(okAfter, okBefore);
        // At the end of the scroll range the lower edge of OK must be inside the visible height,
        // with one pixel of tolerance.
        EXPECT_LE(okAfter + d->GetDialogWx()->FindWindow(wxID_OK)->GetSize().y, pScroll->GetClientSize().y + 1);
        Click(d, 2);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
