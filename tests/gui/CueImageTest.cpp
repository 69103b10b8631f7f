// A cue sheet opened as a disc in the whole program: Ctrl+O and the path typed into the file
// chooser play its tracks in turn, each titled from the sheet; one whose data file is gone is
// refused in a box that names the file.

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <filesystem>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "tests/support/CdImages.h"
#include "ui/KorvoListView.h"

#include <X11/keysym.h>

namespace {

class CueImage : public ShellFixture {
protected:
    void SetUp() override {
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        using namespace korvo_test;
        WriteFile((root / "one.wav").string(), WaveFile(ToneSamples(440, 75)));
        WriteFile((root / "two.bin").string(), ToneSamples(880, 75));
        WriteFile((root / "My Disc.cue").string(),
                  "PERFORMER \"Tones\"\r\nTITLE \"Disc\"\r\nFILE \"one.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                  "    TITLE \"Morning\"\r\n    INDEX 01 00:00:00\r\nFILE \"two.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                  "    TITLE \"Noon\"\r\n    PERFORMER \"Guest\"\r\n    INDEX 01 00:00:00\r\n");
    }
    void TearDown() override {
        if (Frame()) Frame()->StopPlayback(FALSE);
        ShellFixture::TearDown();
    }
    std::string Title() const { return Frame()->GetFrameWx()->GetTitle().utf8_string(); }
    /// Ctrl+O in the main window, then the path typed into the file chooser's location field.
    void OpenWithKeys(const std::filesystem::path& path) {
        Frame()->GetFrameWx()->Raise();
        PumpFor(200);
        realinput::After(900, [path] {
            realinput::Key('l', wxMOD_CONTROL);
            realinput::Type(path.string());
            realinput::Key(XK_Return);
        });
        realinput::Key('o', wxMOD_CONTROL);
    }
};

}  // namespace

TEST_F(CueImage, OpenMediaFilePlaysTheSheetTrackAfterTrackWithItsTitles) {
    OpenWithKeys(root / "My Disc.cue");
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.IsCdGraph() && Title() == "Korvo:  Morning"; }, 10000))
        << Title();
    EXPECT_EQ(Frame()->m_player.GetState(), PS_RUNNING);
    EXPECT_TRUE(Frame()->m_bCdPlaylist);
    EXPECT_EQ(Frame()->m_CdTracks.GetSize(), 2);
    EXPECT_EQ(Frame()->m_CdTracks[1].ToUtf8(), (root / "My Disc.cue" / "Track02.cda").string());
    // The first track ends after a second: the second follows under its own title, then all stops.
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Korvo CD:  Guest - Noon"; }, 5000)) << Title();
    EXPECT_EQ(Frame()->m_player.GetState(), PS_RUNNING);
    ASSERT_TRUE(PumpUntil([&] { return Title() == "KORVO"; }, 5000)) << Title();
    EXPECT_FALSE(Frame()->m_player.IsCdGraph());

    // Its data file gone, the sheet is refused and the box says why.
    std::filesystem::remove(root / "two.bin");
    CMessageBoxRecorder boxes;
    OpenWithKeys(root / "My Disc.cue");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty(); }, 10000));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cannot play " + (root / "My Disc.cue").string() +
                                                      ": the file \"two.bin\" it names is missing."});
    EXPECT_EQ(Frame()->m_player.GetState(), PS_CLOSED);
    EXPECT_EQ(Title(), "KORVO");
}

TEST_F(CueImage, ASheetDroppedOnTheListOrGivenByTheCommandLinePlaysAsADisc) {
    // A drop from a file manager reaches the list's drop target with the file's path.
    auto* list = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
    ASSERT_NE(list, nullptr);
    auto* target = dynamic_cast<wxFileDropTarget*>(list->GetListCtrl()->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the list takes files dropped from outside";
    wxArrayString files;
    files.Add(wxString::FromUTF8((root / "My Disc.cue").string()));
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Korvo:  Morning"; }, 10000)) << Title();
    EXPECT_TRUE(Frame()->m_bCdPlaylist);
    Frame()->StopPlayback(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Title() == "KORVO"; }, 5000));

    // What the command line (or a later start) hands over: a file:// URI of the sheet.
    const std::string uri = "file://" + (root / "My Disc.cue").string();
    Frame()->PlayUri(std::string(uri).replace(uri.find("My Disc"), 7, "My%20Disc"));
    ASSERT_TRUE(PumpUntil([&] { return Title() == "Korvo:  Morning"; }, 10000)) << Title();
    EXPECT_EQ(Frame()->m_CdTracks.GetSize(), 2);
}
