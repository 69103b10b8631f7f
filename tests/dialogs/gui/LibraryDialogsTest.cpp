// The library dialogs on real windows: a media item added and edited, topics added, renamed
// and retyped, Add Files with a duplicate, the LAV settings, folders, About and Help.

#include <gio/gio.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include <cstring>
#include <fstream>

#include "DialogHarness.h"
#include "GuiTestSupport.h"
#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "desktop/SessionBus.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "tests/support/UserFolders.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dialogs/DlgUtil.h"
#include "ui/dialogs/LibraryDialogs.h"

using namespace dlgtest;

namespace {
// Gives each test an application object, a document and a folder of its own. The tests queue a
// script, run a command from korvocmd, which returns after the dialog has closed, and then look at
// the document.
class LibraryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = TempDir();
        m_app = std::make_unique<CKorvoApp>();
        m_doc = std::make_unique<CKorvoDoc>();
        m_doc->m_strDataFolder = W(m_dir);
        // The application gets a plain pointer; the fixture keeps the ownership of the document.
        m_app->m_pDoc = m_doc.get();
    }
    void TearDown() override {
        // The hook is shared by the whole program and the tests' lambdas capture their locals by
        // reference, so it must not outlive the test that set it.
        dlgutil::SetPickHook(nullptr);
        m_doc.reset();
        m_app.reset();
        // The folder goes last, when the document whose data folder it is has been destroyed.
        fs::remove_all(m_dir);
    }
    /// A root topic of the type; its path.
    CNodeArray RootTopic(const char* name, int nType) {
        EXPECT_TRUE(m_doc->AddNewTopic(CNodeArray(), CString(name), nType));
        // m_LastTopic describes the topic added last, so the path has to be read before another
        // topic is added.
        return m_doc->m_Contents.m_LastTopic.m_Path;
    }
    // Returns a copy, which does not follow later changes: after each command the tests must fetch
    // the topic again.
    CTopic Topic(const CNodeArray& path) {
        CTopic t;
        EXPECT_TRUE(m_doc->m_Contents.GetTopicCopy(path, t));
        return t;
    }
    fs::path m_dir;
    std::unique_ptr<CKorvoApp> m_app;
    std::unique_ptr<CKorvoDoc> m_doc;
};
}  // namespace

TEST_F(LibraryDialogs, NewMediaItemChecksEachFieldThenAdds) {
    const CNodeArray path = RootTopic("Radio", MT_AUDU);
    CMediaItem empty;
    empty.m_nType = MT_AUDU;
    empty.m_TopicNames = path.GetNames();
    CMessageBoxRecorder boxes;
    // The script has to be queued before the command, because the command blocks in the modal
    // loop. The captured references stay valid, since the script runs inside that call.
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "New Media Item");
        // Controls are addressed by number throughout: 1027 is the favourite box, 1028 the type,
        // 1029 the name and 1030 the URL. Buttons 1 and 2 are OK and Cancel.
        EXPECT_EQ(Text(d, 1028), "Audio Stream");
        EXPECT_EQ(dlgutil::Item<wxComboBox>(d, 1028)->GetCount(), 5u);
        // A refused OK leaves the dialog open, so one script can go through the checks in turn: no
        // name, no URL, type 0, and at last a complete item.
        Click(d, 1);
        SetText(d, 1029, "Jazz FM");
        Click(d, 1);
        SetText(d, 1030, "http://127.0.0.1/jazz");
        // SetSelection sends no event in wxWidgets, so OK has to work with what the box holds at
        // that moment.
        dlgutil::Item<wxComboBox>(d, 1028)->SetSelection(0);  // "Unknown Stream"
        Click(d, 1);
        dlgutil::Item<wxComboBox>(d, 1028)->SetSelection(1);
        Click(d, 1);
    });
    // The last argument chooses between a new item (TRUE) and an edit (FALSE).
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, empty, TRUE);
    // Four clicks on OK but three messages: the fourth passes every check and adds the item.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Please enter valid Media Name.", "Please enter valid Media URL/File Path.",
                                        "Please enter valid Media Type."}));
    for (const MessageBoxRequest& box : boxes.Boxes()) EXPECT_EQ(box.nType, static_cast<UINT>(MB_OK));
    const CTopic t = Topic(path);
    ASSERT_EQ(t.m_Media.GetSize(), 1);
    EXPECT_EQ(t.m_Media[0].m_strName.ToUtf8(), "Jazz FM");
    EXPECT_EQ(t.m_Media[0].m_strUrl.ToUtf8(), "http://127.0.0.1/jazz");
    EXPECT_EQ(t.m_Media[0].m_nType, MT_AUDU);
    EXPECT_EQ(m_doc->m_bModified, 1);
}

TEST_F(LibraryDialogs, EditingFavouriteAndFieldsAppliesBothAndCancelIsTheDefault) {
    const CNodeArray path = RootTopic("Radio", MT_AUDU);
    CMediaItem item;
    item.m_nType = MT_AUDU;
    item.m_strName = u"Old";
    item.m_strUrl = u"http://127.0.0.1/old";
    item.m_TopicNames = path.GetNames();
    ASSERT_TRUE(m_doc->AddNewMediaItem(path, item));
    // Adding the item is only preparation. The flag is reset so that the value 1 below can come
    // only from the edit.
    m_doc->m_bModified = 0;

    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "Edit Media Item");
        auto* pCancel = dynamic_cast<wxButton*>(d->GetDialogWx()->FindWindow(wxID_CANCEL));
        // In the edit dialog Enter presses Cancel, so a stray key does not store half-made
        // changes.
        EXPECT_EQ(d->GetDialogWx()->GetDefaultItem(), pCancel);
        EXPECT_EQ(Text(d, 1029), "Old");
        SetText(d, 1029, "New");
        SetText(d, 1030, "http://127.0.0.1/new");
        // Tick sends the notification of a real click, so the dialog reacts as it would for a
        // user.
        Tick(d, 1027, true);
        Click(d, 1);
    });
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, item, FALSE);
    CTopic t = Topic(path);
    // The count must stay at 1: an edit replaces the item and does not add a second one.
    ASSERT_EQ(t.m_Media.GetSize(), 1);
    EXPECT_EQ(t.m_Media[0].m_strName.ToUtf8(), "New");
    EXPECT_EQ(t.m_Media[0].m_strUrl.ToUtf8(), "http://127.0.0.1/new");
    EXPECT_EQ(t.m_Media[0].m_bFavorite, 1);
    EXPECT_EQ(m_doc->m_bModified, 1);
    // and back: the flag off together with a type change
    item = t.m_Media[0];
    OnNextDialog([&](CDialog* d) {
        dlgutil::SelectString(dlgutil::Item<wxComboBox>(d, 1028), CString(u"Video Stream"));
        Tick(d, 1027, false);
        Click(d, 1);
    });
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, item, FALSE);
    // The earlier copy still shows the state before this edit.
    t = Topic(path);
    ASSERT_EQ(t.m_Media.GetSize(), 1);
    EXPECT_EQ(t.m_Media[0].m_nType, MT_VIDU);
    EXPECT_EQ(t.m_Media[0].m_bFavorite, 0);

    // OK without a change still counts as a change.
    m_doc->m_bModified = 0;
    item = t.m_Media[0];
    OnNextDialog([&](CDialog* d) { Click(d, 1); });
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, item, FALSE);
    EXPECT_EQ(m_doc->m_bModified, 1);

    // An item of type 0 is shown empty and can only be cancelled.
    CMediaItem none;
    CMessageBoxRecorder boxes;
    // The item's type is 0, so even the list of types is empty. OK is refused for the missing
    // name, and the script must end with Cancel, or the dialog would stay open.
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(dlgutil::Item<wxComboBox>(d, 1028)->GetCount(), 0u);
        EXPECT_EQ(Text(d, 1029), "");
        Click(d, 1);
        Click(d, 2);
    });
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, none, FALSE);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Please enter valid Media Name."}));
}

TEST_F(LibraryDialogs, TopicsAddedRenamedAndRetyped) {
    CMessageBoxRecorder boxes;
    // A root topic starts on "Unknown Stream" and needs a type.
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "New Topic");
        EXPECT_EQ(Text(d, 1028), "Unknown Stream");
        EXPECT_TRUE(Enabled(d, 1028));
        EXPECT_EQ(dlgutil::Item<wxComboBox>(d, 1025)->GetCount(), 0u);  // no aliases
        // The type is checked before the name: first a name without a type, then a type without a
        // name, then both. Only the third OK closes the dialog.
        SetText(d, 1025, "Films");
        Click(d, 1);
        // Index 3 is "Video File", which the stored topic shows as MT_VIDF.
        dlgutil::Item<wxComboBox>(d, 1028)->SetSelection(3);
        SetText(d, 1025, "");
        Click(d, 1);
        SetText(d, 1025, "Films");
        Click(d, 1);
    });
    // An empty path means a topic at the root, and type 0 leaves the choice of type to the user.
    korvocmd::NewOrEditTopic(m_doc.get(), CNodeArray(), 0, TRUE);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Please enter a valid Media Type.", "Please enter a Topic Name."}));
    ASSERT_EQ(m_doc->m_Contents.m_Topics.GetSize(), 1);
    const CNodeArray films = m_doc->m_Contents.m_LastTopic.m_Path;
    EXPECT_EQ(Topic(films).m_nType, MT_VIDF);

    // A child takes its parent's type, fixed in the dialog.
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Text(d, 1028), "Video File");
        EXPECT_FALSE(Enabled(d, 1028));
        SetText(d, 1025, "Drama");
        Click(d, 1);
    });
    // The path is now that of the parent, and the type passed is the one the child is given.
    korvocmd::NewOrEditTopic(m_doc.get(), films, MT_VIDF, TRUE);
    CTopic parent = Topic(films);
    ASSERT_EQ(parent.m_Children.GetSize(), 1);
    // The child's own path is needed to edit it below, since the same command takes a parent's
    // path for a new topic and the topic's own path for an edit.
    const CNodeArray drama = parent.m_Children[0].m_Path;
    EXPECT_EQ(parent.m_Children[0].m_nType, MT_VIDF);

    // No dialog at all for a child of a topic without a type.
    korvocmd::NewOrEditTopic(m_doc.get(), films, 0, TRUE);

    // Editing the child lets the type change, and renames it.
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "Edit Topic");
        EXPECT_EQ(Text(d, 1025), "Drama");
        EXPECT_TRUE(Enabled(d, 1028));
        SetText(d, 1025, "Comedy");
        // Index 2 is "Video Stream", a type other than the parent's: the parent fixes the type
        // only while the child is being made.
        dlgutil::Item<wxComboBox>(d, 1028)->SetSelection(2);
        Click(d, 1);
    });
    // Type 0 does not stop an edit, unlike the call above for a new child.
    korvocmd::NewOrEditTopic(m_doc.get(), drama, 0, FALSE);
    // The old copy still holds the child under its former name, and the delete below takes its
    // path from this new one.
    parent = Topic(films);
    ASSERT_EQ(parent.m_Children.GetSize(), 1);
    EXPECT_EQ(parent.m_Children[0].GetName().ToUtf8(), "Comedy");
    EXPECT_EQ(parent.m_Children[0].m_nType, MT_VIDU);

    // And the tree's Delete removes it.
    ASSERT_TRUE(m_doc->DeleteTopic(parent.m_Children[0].m_Path));
    EXPECT_EQ(Topic(films).m_Children.GetSize(), 0);
}

TEST_F(LibraryDialogs, AddFilesSkipsTheOneAlreadyThere) {
    const CNodeArray path = RootTopic("Music", MT_AUDF);
    const fs::path a = m_dir / "a.mp3", b = m_dir / "b.mp3", c = m_dir / "c.mp3";
    for (const fs::path& p : {a, b, c}) WriteAll(p, "x");
    // b.mp3 goes in first, so that the picker's answer a, b, c has its duplicate in the middle and
    // the files on both sides of it must still be added.
    ASSERT_TRUE(m_doc->AddFileItems(path, MT_AUDF, [&] {
        CStringArray one;
        one.Add(W(b));
        return one;
    }()));

    // The command needs the main window.
    CTestMainWnd frame(m_doc.get());
    m_app->m_hMainWnd = frame.GetSafeHwnd();
    m_doc->m_strVideoFolder = W(m_dir);
    dlgutil::PickRequest seen;
    // The hook answers in place of the file picker. It keeps the request, so the title, folder and
    // filter can be checked after the command has returned.
    dlgutil::SetPickHook([&](const dlgutil::PickRequest& r, const LOGFONTW*) {
        seen = r;
        dlgutil::PickAnswer answer;
        answer.bOk = true;
        for (const fs::path& p : {a, b, c}) answer.paths.Add(W(p));
        return answer;
    });
    korvocmd::AddFiles(m_doc.get(), path, MT_AUDF);
    // The frame is destroyed at the end of the test body, before the fixture's application, so its
    // handle must not stay behind.
    m_app->m_hMainWnd = nullptr;
    EXPECT_EQ(seen.strTitle.ToUtf8(), "Add Audio Files");
    EXPECT_EQ(seen.strInitialDir, W(m_dir));
    EXPECT_EQ(seen.strFilter.ToUtf8(),
              "Audio Files (*.aac;*.flac;*.m4a;*.mp3;*.ogg;*.wav;*.wma)|*.aac;*.flac;*.m4a;*.mp3;*.ogg;*.wav;*.wma|CD "
              "Images (*.cue)|*.cue;*.CUE|All Files (*.*)|*.*||");
    const CTopic t = Topic(path);
    // Three items and not four: b keeps its first place, and a and c follow in the order picked.
    ASSERT_EQ(t.m_Media.GetSize(), 3);
    EXPECT_EQ(t.m_Media[0].m_strName.ToUtf8(), "b.mp3");
    EXPECT_EQ(t.m_Media[1].m_strName.ToUtf8(), "a.mp3");
    EXPECT_EQ(t.m_Media[1].m_strUrl, W(a));
    EXPECT_EQ(t.m_Media[2].m_strName.ToUtf8(), "c.mp3");

    // Video files: Matroska among them.
    m_app->m_hMainWnd = frame.GetSafeHwnd();
    // The hook is still set and returns the same three files; only the request it records matters
    // here.
    korvocmd::AddFiles(m_doc.get(), RootTopic("Films", MT_VIDF), MT_VIDF);
    m_app->m_hMainWnd = nullptr;
    EXPECT_EQ(seen.strTitle.ToUtf8(), "Add Video Files");
    EXPECT_EQ(
        seen.strFilter.ToUtf8(),
        "Video Files (*.avi;*.mp4;*.mkv;*.flv;*.wmv;*.mov;*.webm;*.ogg)|*.avi;*.mp4;*.mkv;*.flv;*.wmv;*.mov;*.webm;"
        "*.ogg|All Files (*.*)|*.*||");
}

TEST_F(LibraryDialogs, AddFilesTakesTheTracksOfACueSheetAndRefusesABrokenOne) {
    const CNodeArray path = RootTopic("Music", MT_AUDF);
    // One second of silent CD audio: 75 sectors of 2352 bytes, 176400 in all. The second track
    // starts at frame 30 of the sheet, so the first has 30 sectors and the second 45.
    WriteAll(m_dir / "disc.bin", std::string(75 * 2352, '\0'));
    WriteAll(m_dir / "disc.cue",
             "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
             "    TITLE \"Morning\"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:30\r\n");
    // gone.bin is never written, so this sheet points at a file that does not exist.
    WriteAll(m_dir / "broken.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    CTestMainWnd frame(m_doc.get());
    m_app->m_hMainWnd = frame.GetSafeHwnd();
    dlgutil::SetPickHook([&](const dlgutil::PickRequest&, const LOGFONTW*) {
        dlgutil::PickAnswer answer;
        answer.bOk = true;
        // The broken sheet comes first, to show that refusing it does not keep the next one from
        // being added.
        answer.paths.Add(W(m_dir / "broken.cue"));
        answer.paths.Add(W(m_dir / "disc.cue"));
        return answer;
    });
    CMessageBoxRecorder boxes;
    korvocmd::AddFiles(m_doc.get(), path, MT_AUDF);
    m_app->m_hMainWnd = nullptr;
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The message must name the missing file, so the user can tell what is wrong with the sheet.
    EXPECT_NE(boxes.Boxes()[0].strText.ToUtf8().find("gone.bin"), std::string::npos)
        << boxes.Boxes()[0].strText.ToUtf8();
    const CTopic t = Topic(path);
    ASSERT_EQ(t.m_Media.GetSize(), 2);
    EXPECT_EQ(t.m_Media[0].m_strName.ToUtf8(), "Morning");
    // A track's URL is the path of its sheet followed by the track number in two digits, so both
    // tracks of one disc have different URLs.
    EXPECT_EQ(t.m_Media[0].m_strUrl, W(m_dir / "disc.cue") + u"/Track01.cda");
    EXPECT_EQ(t.m_Media[0].m_nType, MT_AUDF);
    EXPECT_EQ(t.m_Media[1].m_strUrl, W(m_dir / "disc.cue") + u"/Track02.cda");
    EXPECT_EQ(m_doc->m_bModified, 1);
}

TEST_F(LibraryDialogs, LavDefaultsStoreAllClearAndMarkChanged) {
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "LAV Filters Setup");
        for (int id = 1040; id <= 1043; ++id) EXPECT_TRUE(Checked(d, id));
        // Button 1044 clears the four boxes. The document changes only with the OK after it.
        Click(d, 1044);
        for (int id = 1040; id <= 1043; ++id) EXPECT_FALSE(Checked(d, id));
        Click(d, 1);
    });
    korvocmd::LavSetup(m_doc.get());
    EXPECT_FALSE(m_doc->m_lavSetup.m_bWma2 || m_doc->m_lavSetup.m_bWmaPro || m_doc->m_lavSetup.m_bWmaLossless ||
                 m_doc->m_lavSetup.m_bStereo);
    EXPECT_EQ(m_doc->m_bModified, 1);

    // Unticking one box and confirming; Cancel after a change stores nothing.
    m_doc->m_lavSetup = CLavSetup();
    m_doc->m_bModified = 0;
    OnNextDialog([&](CDialog* d) {
        // Box 1040 belongs to m_bWma2. The other options must come through OK unchanged, for which
        // m_bWmaPro is the sample.
        Tick(d, 1040, false);
        Click(d, 1);
    });
    korvocmd::LavSetup(m_doc.get());
    EXPECT_FALSE(m_doc->m_lavSetup.m_bWma2);
    EXPECT_TRUE(m_doc->m_lavSetup.m_bWmaPro);
    EXPECT_EQ(m_doc->m_bModified, 1);
    m_doc->m_bModified = 0;
    // All boxes are cleared and then the dialog is cancelled: the options stay on and the document
    // stays unmodified.
    OnNextDialog([&](CDialog* d) {
        Click(d, 1044);
        Click(d, 2);
    });
    korvocmd::LavSetup(m_doc.get());
    EXPECT_TRUE(m_doc->m_lavSetup.m_bWmaPro);
    EXPECT_EQ(m_doc->m_bModified, 0);
}

TEST_F(LibraryDialogs, FolderLocationsBrowseAndOk) {
    m_doc->m_strVideoFolder = u"/v";
    m_doc->m_strContentsFolder = u"/c";
    std::vector<std::string> prompts;
    dlgutil::SetPickHook([&](const dlgutil::PickRequest& r, const LOGFONTW*) {
        // The prompt is recorded before bOk is worked out, so the first call sees a size of 1 and
        // is the one accepted.
        prompts.push_back(r.strTitle.ToUtf8());
        dlgutil::PickAnswer answer;
        answer.bOk = prompts.size() == 1;  // the second picker is cancelled
        // The cancelled answer carries a path too. The command must look at bOk and ignore it, so
        // 1087 still shows "/c".
        answer.paths.Add(CString(u"/picked"));
        return answer;
    });
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Text(d, 1086), "/v");
        // 1088 is the browse button for the video folder in 1086, and 1089 the one for the
        // contents folder in 1087.
        Click(d, 1088);
        Click(d, 1089);
        EXPECT_EQ(Text(d, 1086), "/picked");
        EXPECT_EQ(Text(d, 1087), "/c");
        Click(d, 1);
    });
    korvocmd::FolderLocations(m_doc.get());
    EXPECT_EQ(prompts, (std::vector<std::string>{"Pick a folder used for Video file storage:",
                                                 "Pick a folder used for Contents file storage:"}));
    EXPECT_EQ(m_doc->m_strVideoFolder.ToUtf8(), "/picked");
    EXPECT_EQ(m_doc->m_strContentsFolder.ToUtf8(), "/c");
    EXPECT_EQ(m_doc->m_bModified, 1);
}

TEST_F(LibraryDialogs, FontCommandsTakeTheChosenFont) {
    // Starts from the document's font, so only height and weight differ and the checks below
    // cannot pass by accident.
    LOGFONTW chosen = m_doc->m_LeftPaneFont;
    chosen.lfHeight = -20;
    chosen.lfWeight = FW_BOLD;
    dlgutil::SetPickHook([&](const dlgutil::PickRequest&, const LOGFONTW* pStart) {
        // The picker must open on the font in use; this runs before the command stores the new
        // one.
        EXPECT_EQ(pStart->lfHeight, m_doc->m_LeftPaneFont.lfHeight);
        dlgutil::PickAnswer answer;
        answer.bOk = true;
        answer.font = chosen;
        return answer;
    });
    korvocmd::FontLeftPane(m_doc.get());
    EXPECT_EQ(m_doc->m_LeftPaneFont.lfHeight, -20);
    EXPECT_EQ(m_doc->m_LeftPaneFont.lfWeight, FW_BOLD);
    EXPECT_EQ(m_doc->m_bModified, 1);
}

TEST_F(LibraryDialogs, AboutShowsTheVersionText) {
    OnNextDialog([&](CDialog* d) {
        EXPECT_EQ(Title(d), "About Korvo");
        CString version;
        m_app->GetFileVersionString(version);
        const std::string text = Text(d, 1053);
        // 16 is the length of the label with its two spaces; the version follows directly after
        // it.
        EXPECT_EQ(text.substr(0, 16 + version.GetLength()), "Korvo version:  " + version.ToUtf8());
        EXPECT_NE(text.find("Open source software used by this program:"), std::string::npos);
        // the program's own icon, as the icon theme has it, not a stock picture
        auto* icon = dynamic_cast<wxStaticBitmap*>(d->GetDialogWx()->FindWindow(128));
        // A failed ASSERT leaves only this script, before its closing click, so the dialog is
        // still open and the harness has to end it.
        ASSERT_NE(icon, nullptr);
        const CString png = PathJoin(GetIconThemeFolder(), CString(u"32x32/apps/") + kDesktopAppId + u".png");
        wxImage theme;
        ASSERT_TRUE(theme.LoadFile(wxString::FromUTF8(png.ToUtf8()), wxBITMAP_TYPE_PNG)) << png.ToUtf8();
        const wxImage shown = icon->GetBitmap().ConvertToImage();
        // The sizes must agree before the bytes are compared, or memcmp would read past the end of
        // the smaller image. wxImage keeps three bytes per pixel here and its alpha apart, so only
        // the colours are compared.
        ASSERT_EQ(shown.GetSize(), theme.GetSize());
        EXPECT_EQ(std::memcmp(shown.GetData(), theme.GetData(), 3 * theme.GetWidth() * theme.GetHeight()), 0);
        Click(d, 1);
    });
    korvocmd::About();
}

// OK, then Cancel: Tab from OK reaches Cancel, whichever of them is the default button.
TEST_F(LibraryDialogs, CancelComesAfterOkInTheTabOrder) {
    const CNodeArray path = RootTopic("Radio", MT_AUDU);
    // One script serves both dialogs. It looks for the buttons among the direct children, whose
    // order is the one Tab follows.
    auto order = [](CDialog* d) {
        int ok = -1, cancel = -1, i = 0;
        for (wxWindow* child : d->GetDialogWx()->GetChildren()) {
            if (child->GetId() == wxID_OK) ok = i;
            if (child->GetId() == wxID_CANCEL) cancel = i;
            ++i;
        }
        // A button that is not found stays at -1. This line catches a missing OK, and the next one
        // a missing Cancel, as -1 is never greater than a found index.
        EXPECT_GE(ok, 0);
        EXPECT_GT(cancel, ok) << Title(d);
        Click(d, 2);
    };
    OnNextDialog(order);
    korvocmd::NewOrEditTopic(m_doc.get(), CNodeArray(), 0, TRUE);
    CMediaItem item;
    item.m_nType = MT_AUDU;
    item.m_TopicNames = path.GetNames();
    // A queued script serves one dialog, so it is queued again for the second.
    OnNextDialog(order);
    korvocmd::NewOrEditMediaItem(m_doc.get(), path, item, TRUE);
}

TEST_F(LibraryDialogs, HelpOpensOurOwnPagesOnly) {
    std::vector<std::string> opened;
    // The launcher only notes the address and reports success, so no browser starts during the
    // test.
    korvocmd::SetBrowserLauncher([&](const CString& url) {
        opened.push_back(url.ToUtf8());
        return true;
    });
    korvocmd::Help();
    EXPECT_TRUE(korvocmd::OpenHelpPage(u"RadioStationDB.html"));
    // This name would climb out of the help folder, and the next one is a page that is not there.
    // Both must be refused before the launcher is called, as the list of opened pages shows.
    EXPECT_FALSE(korvocmd::OpenHelpPage(u"../../etc/passwd"));
    EXPECT_FALSE(korvocmd::OpenHelpPage(u"missing.html"));
    // The launcher refers to a local of this test, so it is taken out before the test ends.
    korvocmd::SetBrowserLauncher(nullptr);
    const std::string folder = korvocmd::HelpFolder().ToUtf8();
    EXPECT_EQ(opened, (std::vector<std::string>{"file://" + folder + "/index.html",
                                                "file://" + folder + "/RadioStationDB.html"}));
}

TEST_F(LibraryDialogs, HelpOpensWithTheDesktopsWebBrowserOnlyElseSaysWhereItIs) {
    // a desktop of our own: its applications and its choice for web pages
    const fs::path apps = m_dir / "data" / "applications", marker = m_dir / "opened.txt";
    fs::create_directories(apps);
    fs::create_directories(m_dir / "config");
    // GIO finds applications and defaults through these variables. The two DIRS point at a folder
    // that is never made, so nothing installed on the machine can answer for a web page.
    korvo_test::ScopedEnv dataHome("XDG_DATA_HOME", (m_dir / "data").string());
    korvo_test::ScopedEnv dataDirs("XDG_DATA_DIRS", (m_dir / "none").string());
    korvo_test::ScopedEnv configHome("XDG_CONFIG_HOME", (m_dir / "config").string());
    korvo_test::ScopedEnv configDirs("XDG_CONFIG_DIRS", (m_dir / "none").string());
    auto app = [&](const char* id, bool terminal) {
        // The started program writes its argument into the marker file. The desktop entry puts the
        // page in place of %u; the "sh" before it fills $0, so the page arrives as $1.
        std::ofstream(apps / id) << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=sh -c 'echo \"$1\" > "
                                 << marker.string()
                                 << "' sh %u\nMimeType=text/html;\nTerminal=" << (terminal ? "true" : "false") << "\n";
    };
    auto chooseDefault = [&](const char* id) {
        // Opening the file for writing empties it, so each call replaces the earlier choice.
        std::ofstream(m_dir / "config" / "mimeapps.list") << "[Default Applications]\ntext/html=" << id << "\n";
    };
    const std::string page = PathJoin(korvocmd::HelpFolder(), u"index.html").ToUtf8();
    const std::string where = "No web browser is set up on this desktop to show the help. The help is in the file:\n";
    {
        // none at all, then only a terminal program: a message names the file
        CMessageBoxRecorder boxes;
        // The folder of applications is still empty here. The second call finds a default that
        // needs a terminal, which must count as no browser and give the same message.
        EXPECT_FALSE(korvocmd::OpenHelpPage(u"index.html"));
        app("editor.desktop", true);
        chooseDefault("editor.desktop");
        EXPECT_FALSE(korvocmd::OpenHelpPage(u"index.html"));
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{where + page, where + page}));
        // A program starts in the background, so a wrong start would show only after a while; the
        // wait gives it time to write the marker.
        PumpFor(300);
        EXPECT_FALSE(fs::exists(marker)) << "the terminal program was started";
    }
    app("browser.desktop", false);
    chooseDefault("browser.desktop");
    // GIO learns of changed desktop files through a file monitor, on the main loop: wait for it.
    ASSERT_TRUE(PumpUntil(
        [] {
            // The result may be null and is otherwise a reference of our own, so it is released on
            // each round of the wait. FALSE also accepts programs that take only paths.
            GAppInfo* pApp = g_app_info_get_default_for_type("text/html", FALSE);
            const bool bReady = pApp && g_strcmp0(g_app_info_get_id(pApp), "browser.desktop") == 0;
            if (pApp) g_object_unref(pApp);
            return bReady;
        },
        5000));
    EXPECT_TRUE(korvocmd::OpenHelpPage(u"index.html"));
    // The shell creates the marker before echo fills it, so waiting for the file alone could read
    // it while still empty.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 5000));
    const std::string got = ReadAll(marker);  // as a file URI or as the path
    EXPECT_TRUE(got == "file://" + page + "\n" || got == page + "\n") << got;
}
