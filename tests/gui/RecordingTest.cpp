// Recording a radio stream from the local test server with the controls bar's Record toggle,
// clicked with the real pointer, docked and floating; a folder that cannot be made.

#include <X11/keysym.h>
#include <sys/resource.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "playback/RecordingFile.h"
#include "tests/playback/MediaServer.h"
#include "ui/KorvoListView.h"
#include "ui/PlayerAccess.h"

#if defined(KORVO_TEST_MEDIA) && defined(KORVO_TEST_SERVER)
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, which ExpectWholeMp3 turns into a failure through its size check.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the shell on one radio item served by a local media server. SetUp prepares server, settings
// and list; the tests then call Play, which waits for the stream, and RecordFor, which starts a
// recording and hands back its path for ExpectWholeMp3 to check once the recording has ended.
class Recording : public ShellFixture {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_TEST_MEDIA) + "/icy.mp3")) GTEST_SKIP() << "test media missing";
        // Must come before ShellFixture::SetUp: FillContents takes the item's URL from m_server,
        // and the list shown further down already needs that item.
        m_server.emplace();
        ASSERT_TRUE(m_server->Running()) << "no media server";
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        // The process id keeps test programs running side by side out of each other's folder; what
        // an earlier process with the same id left there is removed. The folder is not created
        // here, so the first test can check that recording makes it.
        music = fs::temp_directory_path() / ("korvo-music-" + std::to_string(::getpid()));
        fs::remove_all(music);
        // never the user's own music folder
        CKorvoSettings::Instance().Set(kRecordFolderKey, CString::FromUtf8((music / "Music").string()));
        ShellFixture::SetUp();
        Frame()->GetFrameWx()->SetSize(20, 20, 1000, 700);
        PumpFor(300);
        CNodeArray radio;
        radio.Add(CNodeItem(u"Radio", 0));
        ASSERT_TRUE(Doc()->ShowTopic(radio));
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(listView, nullptr);
    }
    void TearDown() override {
        // The shell goes first, so the server is still there while the player shuts down and no
        // recording is being written when the folder is removed.
        ShellFixture::TearDown();
        CKorvoSettings::Instance().Set(kRecordFolderKey, CString());
        fs::remove_all(music);
        m_server.reset();
    }
    void FillContents(CKorvoDoc& doc) override {
        // one title, told once at the start: the status bar's recording texts stay (the tool's
        // tests have titles changing during the recording)
        const std::string url = m_server->Url("icy/icy.mp3?titles=One&period=1");
        // A slash cannot stand in a file name; the first test expects this item's recording to be
        // called "Test-Radio" followed by date and time.
        doc.m_Contents.AddMediaItemByNames(MakeItem(MT_AUDU, "Test/Radio", url.c_str(), {"Radio"}), FALSE);
    }
    std::string Status() const { return Frame()->m_wndStatusBar.GetPaneText(0).ToUtf8(); }
    CLavPlayer& Player() const { return Frame()->m_player; }
    // Waiting for the title matters as much as the running state: it is told once, so after this
    // it can no longer replace a recording text that Status() is about to be compared with.
    void Play() {
        listView->PlayRow(0, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_RUNNING; }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return Bar().m_btnRecord->IsEnabled(); }, 3000));
        ASSERT_TRUE(PumpUntil([&] { return Player().m_strStreamTitle == u"One"; }, 5000));
    }
    void ClickRecord() {
        realinput::Click(realinput::Centre(Bar().m_btnRecord));
        PumpFor(150);
    }
    // Does nothing unless KORVO_SHOT_DIR is set, so ordinary runs do not need the import tool.
    void Shot(const char* name) {
        const char* dir = std::getenv("KORVO_SHOT_DIR");
        if (!dir) return;
        wxRect r = Frame()->GetFrameWx()->GetScreenRect();
        // A floating bar has a top-level window of its own that may lie outside the main frame, so
        // the crop covers both. With a docked bar and a frame at 20,20 of 1000x700, the margin
        // below gives 1008x708+16+16.
        if (Bar().IsFloating()) r = r.Union(Bar().GetWx()->GetParent()->GetScreenRect());
        r.Inflate(4, 4);
        const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage " + dir + "/" + name;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    /// Starts a recording with a click and waits until its file has grown past a second of audio.
    fs::path RecordFor(int bytes, bool byEnterKey = false) {
        // Both ways must end in the same state. The key path gives the toggle the focus first, as
        // Enter goes to whatever has it.
        if (byEnterKey) {
            Bar().m_btnRecord->SetFocus();
            PumpFor(50);
            realinput::Key(XK_Return);
            PumpFor(150);
        } else {
            ClickRecord();
        }
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(PumpUntil([&] { return Player().IsRecording(); }, 3000));
        EXPECT_TRUE(PumpUntil([&] { return Bar().m_btnRecord->GetValue(); }, 2000)) << "pressed while recording";
        // Read after the wait above, when the recording is known to have begun and its path
        // belongs to this one.
        const fs::path file = Player().m_strRecordFile.ToUtf8();
        EXPECT_EQ(Status(), "Recording started: " + file.filename().string());
        // The exists check has to come first: file_size throws for a file that is not there yet.
        EXPECT_TRUE(
            PumpUntil([&] { return fs::exists(file) && fs::file_size(file) > static_cast<unsigned>(bytes); }, 10000));
        return file;
    }
    static void ExpectWholeMp3(const fs::path& file) {
        const std::string bytes = ReadAll(file);
        ASSERT_GT(bytes.size(), 4u);
        // An MPEG audio frame starts with eleven set bits: 0xFF, then the top three bits of the
        // next byte (0xFB & 0xE0 is 0xE0). The file must therefore begin on a frame, not in the
        // middle of one.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]) & 0xE0, 0xE0);
        // Stream titles arrive in between the audio data; one left in the file would be noise to a
        // decoder.
        EXPECT_EQ(bytes.find("StreamTitle="), std::string::npos);
        // the bytes of the stream itself, as the server sends them round and round
        const std::string source = ReadAll(std::string(KORVO_TEST_MEDIA) + "/icy.mp3");
        // A recording may begin anywhere in the source and run over its end, so it is searched for
        // in repeated copies. With a source of 10000 bytes and a recording of 16000, the loop
        // stops at 40000; a start at 9999 ends before 26000 and still fits.
        std::string looped;
        while (looped.size() < bytes.size() + 2 * source.size()) looped += source;
        EXPECT_NE(looped.find(bytes), std::string::npos) << "re-encoded or damaged";
    }

    // Optional, so that the server starts and stops inside SetUp and TearDown.
    std::optional<CMediaServer> m_server;
    // The root of this test's files; recordings go to its subfolder "Music".
    fs::path music;
    CKorvoListView* listView = nullptr;
};

}  // namespace

TEST_F(Recording, ToggleRecordsTheStreamUntilToggledOffOrStopped) {
    ASSERT_TRUE(realinput::EnsureWindowManager());
    PumpFor(200);
    EXPECT_FALSE(Bar().m_btnRecord->IsEnabled()) << "nothing plays";
    Play();
    Shot("screenshot-record-docked.png");

    // on, a few seconds, off: a new file in the music folder, named after the station
    fs::path first = RecordFor(16000);
    EXPECT_TRUE(fs::is_directory(music / "Music"));
    EXPECT_EQ(first.parent_path(), music / "Music");
    // regex_match compares the whole name, so an added counter or a second extension would fail
    // too.
    EXPECT_TRUE(std::regex_match(first.filename().string(),
                                 std::regex("Test-Radio \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.mp3")))
        << first;
    Shot("screenshot-record-on.png");
    const auto grown = fs::file_size(first);
    PumpFor(1500);
    EXPECT_GT(fs::file_size(first), grown) << "grows while playing";
    ClickRecord();
    // The toggle is waited for along with the player, as the bar may follow the player's state a
    // little later.
    ASSERT_TRUE(PumpUntil([&] { return !Player().IsRecording() && !Bar().m_btnRecord->GetValue(); }, 3000));
    EXPECT_EQ(Status(), "Recording stopped: " + first.filename().string());
    EXPECT_EQ(Player().m_nState, PS_RUNNING) << "playback goes on";
    ExpectWholeMp3(first);

    // on again (Enter on the focused toggle), then Stop: the recording ends with playback,
    // its file complete
    const fs::path second = RecordFor(8000, true);
    EXPECT_EQ(wxWindow::FindFocus(), Bar().m_btnRecord) << "Enter keeps the focus in the bar";
    // Names carry the time to the second, and the 1500 ms pause above lies between the two starts.
    EXPECT_NE(second, first);
    realinput::Click(realinput::Centre(Bar().m_btnStop));
    ASSERT_TRUE(PumpUntil([&] { return Player().m_nState == PS_CLOSED; }, 3000));
    // Checked without a further wait: once the player is closed, the recording must already have
    // ended.
    EXPECT_FALSE(Player().IsRecording());
    PumpFor(100);
    EXPECT_FALSE(Bar().m_btnRecord->GetValue());
    EXPECT_FALSE(Bar().m_btnRecord->IsEnabled());
    EXPECT_EQ(Status(), "Recording stopped: " + second.filename().string());
    ExpectWholeMp3(second);

    // and it plays in the program (a file: nothing to record there)
    ASSERT_TRUE(PlayAndWait(CString::FromUtf8(second.string())));
    EXPECT_EQ(Player().m_nState, PS_RUNNING);
    PumpFor(200);
    EXPECT_FALSE(Bar().m_btnRecord->IsEnabled());
    Frame()->StopPlayback(FALSE);
}

TEST_F(Recording, WorksFromTheFloatingBarAndEndsWithOtherMedia) {
    ASSERT_TRUE(realinput::EnsureWindowManager());
    Bar().Float(true);
    ASSERT_TRUE(Bar().IsFloating());
    PumpFor(400);
    Play();
    const fs::path file = RecordFor(8000);
    Shot("screenshot-record-floating.png");
    // the floating bar shows all of its one row, the toggle included
    wxWindow* floatFrame = Bar().GetWx()->GetParent();
    EXPECT_LE(Bar().m_btnRecord->GetRect().GetBottom(), floatFrame->GetClientSize().y);
    EXPECT_GE(Bar().m_btnRecord->GetPosition().x, 0);
    ClickRecord();
    ASSERT_TRUE(PumpUntil([&] { return !Player().IsRecording(); }, 3000));
    ExpectWholeMp3(file);

    // other media played: the recording ends with the stream, its file complete
    const fs::path next = RecordFor(8000);
    // Nothing toggles the recording off here; starting the other file has to end it, and the
    // status line must still tell of that afterwards.
    ASSERT_TRUE(PlayAndWait(CString::FromUtf8(std::string(KORVO_TEST_MEDIA) + "/a.mp3")));
    EXPECT_FALSE(Player().IsRecording());
    EXPECT_EQ(Status(), "Recording stopped: " + next.filename().string());
    PumpFor(100);
    EXPECT_FALSE(Bar().m_btnRecord->GetValue());
    ExpectWholeMp3(next);
    Frame()->StopPlayback(FALSE);
    Bar().Float(false);
}

TEST_F(Recording, AFolderThatCannotBeMadeOrAFullFileSaySoAndPlaybackGoesOn) {
    ASSERT_TRUE(realinput::EnsureWindowManager());
    fs::create_directories(music);
    // A plain file where a parent folder is needed makes creating the folder fail with "Not a
    // directory", whatever rights the test runs with.
    std::ofstream(music / "file") << "not a folder";
    const std::string folder = (music / "file" / "Music").string();
    CKorvoSettings::Instance().Set(kRecordFolderKey, CString::FromUtf8(folder));
    Play();
    CMessageBoxRecorder boxes;
    ClickRecord();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty(); }, 3000));
    const std::string text = "Recording could not start: the folder " + folder + " cannot be made (Not a directory).";
    // Comparing the whole list also proves that there was exactly one box.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{text});
    EXPECT_EQ(Status(), text);
    EXPECT_FALSE(Player().IsRecording());
    EXPECT_FALSE(Bar().m_btnRecord->GetValue());
    EXPECT_EQ(Player().m_nState, PS_RUNNING);
    EXPECT_TRUE(Bar().m_btnRecord->IsEnabled()) << "can try again";

    // a write failure on the way (the file may not grow past 12000 bytes here): a box says
    // so, the toggle pops out, playback goes on
    CKorvoSettings::Instance().Set(kRecordFolderKey, CString::FromUtf8((music / "Music").string()));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, so an ordinary user can raise it again. It holds for the
    // whole process, not just for the recording.
    small.rlim_cur = 12000;
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails instead with "File too large", the error the player has to report.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Drops the box of the first half, so the comparison below sees only the new one.
    boxes.Clear();
    ClickRecord();
    ASSERT_TRUE(PumpUntil([&] { return Player().IsRecording(); }, 3000));
    const std::string file = Player().m_strRecordFile.ToUtf8();
    // The result is kept rather than asserted at once, so that limit and signal are restored
    // before a failed assertion can leave the test.
    const bool told = PumpUntil([&] { return !boxes.Texts().empty(); }, 10000);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(told);
    const std::string failed = "Recording stopped: writing " + file + " failed (File too large). Playback goes on.";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{failed});
    EXPECT_EQ(Status(), failed);
    EXPECT_FALSE(Player().IsRecording());
    PumpFor(100);
    EXPECT_FALSE(Bar().m_btnRecord->GetValue());
    EXPECT_EQ(Player().m_nState, PS_RUNNING);
    // What was written before the failure stays on disk, within the limit.
    EXPECT_LE(fs::file_size(file), 12000u);
}
#endif
