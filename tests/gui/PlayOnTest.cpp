// What carries from one item to the next: the volume the user set (kept between runs unless
// keep_volume is 0), and, when an item ends, the next row of its list.

#include <wx/listctrl.h>
#include <wx/slider.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MediaFixture.h"
#include "RealInput.h"
#include "app/PlayerPrefs.h"
#include "ui/CommandIds.h"
#include "ui/ControlsBar.h"

#include <X11/keysym.h>

#ifdef KORVO_TEST_MEDIA
namespace {

namespace fs = std::filesystem;

class PlayOn : public MediaShellFixture {
protected:
    PlayOn()
        : MediaShellFixture(
              "Songs",
              {{MT_AUDF, "A One", "a.mp3"}, {MT_AUDF, "B Two", "titled.mp3"}, {MT_AUDF, "C Three", "a.opus"}}) {}
    void FillContents(CKorvoDoc& doc) override {
        MediaShellFixture::FillContents(doc);
        // the last run's file, in the configuration folder the program is about to get
        if (m_strPrefs.empty()) return;
        fs::create_directories(root / "config" / "Korvo");
        std::ofstream(root / "config" / "Korvo" / "player.conf") << m_strPrefs;
    }
    void TearDown() override {
        CKorvoSettings::Instance().Set(kKeepVolumeKey, CString());
        MediaShellFixture::TearDown();
    }
    std::string PrefsFile() const {
        std::ifstream in(root / "config" / "Korvo" / "player.conf");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Plays(const char* name) const {
        return Frame()->m_player.GetState() == PS_RUNNING && Frame()->m_strPlayingName == CString(name);
    }
    void WheelUp() { realinput::Click(realinput::Centre(listView->GetListCtrl()), 4); }
    CKorvoListView* List() const { return dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView)); }
    bool Selected(int nRow) const {
        CKorvoListView* p = List();
        return p && p->GetSelectedCount() == 1 && p->GetFirstSelected() == nRow;
    }
    // the item plays and its row is the list's one selection
    bool PlaysRow(const char* name, int nRow) const { return Plays(name) && Selected(nRow); }

    std::string m_strPrefs;
};

class PlayOnKept : public PlayOn {
protected:
    PlayOnKept() { m_strPrefs = "volume=30\n"; }
};

class PlayOnReset : public PlayOn {
protected:
    PlayOnReset() { m_strPrefs = "volume=30\n"; }
    void SetUp() override {
        CKorvoSettings::Instance().Set(kKeepVolumeKey, CString("0"));
        PlayOn::SetUp();
    }
};

}  // namespace

TEST_F(PlayOn, AnEndStartsTheNextRowSelectedAndTheLastStops) {
    Frame()->OnCmdMsg(ID_PLAY_ON);
    EXPECT_NE(PrefsFile().find("play_on=1\n"), std::string::npos) << PrefsFile();
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("A One"); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("B Two", 1); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("C Three", 2); }, 10000));
    // Repeat is off: the last row's end is a stop
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_CLOSED; }, 10000));
    PumpFor(500);
    EXPECT_EQ(Frame()->m_player.GetState(), PS_CLOSED);
    EXPECT_FALSE(Frame()->CanGoNext());
    // without Play On (the default) an end is a stop
    Frame()->OnCmdMsg(ID_PLAY_ON);
    List()->PlayRow(1, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("B Two"); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_CLOSED; }, 10000));
    PumpFor(500);
    EXPECT_EQ(Frame()->m_player.GetState(), PS_CLOSED);
}

TEST_F(PlayOn, NextAndPreviousKeysAndRepeatFromThePlayMenu) {
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("A One"); }, 10000));
    Frame()->FocusRightPane();
    realinput::Key(XK_Right, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("B Two", 1); }, 5000));
    realinput::Key(XK_Left, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("A One", 0); }, 5000));
    // nothing before the first row while Repeat is off
    EXPECT_FALSE(Frame()->CanGoPrevious());
    Frame()->OnCmdMsg(ID_PLAY_REPEAT_ALL);
    EXPECT_TRUE(Frame()->CanGoPrevious());
    realinput::Key(XK_Left, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("C Three", 2); }, 5000));
    // Repeat One plays the row again at its end; Next still moves on
    Frame()->OnCmdMsg(ID_PLAY_REPEAT_ONE);
    EXPECT_NE(PrefsFile().find("repeat=1\n"), std::string::npos) << PrefsFile();
    PumpFor(4000);
    EXPECT_TRUE(PlaysRow("C Three", 2));
    realinput::Key(XK_Right, wxMOD_CONTROL);
    EXPECT_FALSE(PumpUntil([&] { return Frame()->m_strPlayingName != u"C Three"; }, 1000))
        << "Next after the last row with Repeat One";
    Frame()->OnCmdMsg(ID_PLAY_REPEAT_ALL);
    realinput::Key(XK_Right, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return PlaysRow("A One", 0); }, 5000))
        << Frame()->m_strPlayingName.ToUtf8() << " state " << Frame()->m_player.GetState() << " selected "
        << List()->GetFirstSelected() << " opening " << Frame()->m_player.IsOpening();
}

TEST_F(PlayOnKept, TheVolumeSetCarriesIntoTheNextItemAndTheNextRun) {
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("A One"); }, 10000));
    EXPECT_EQ(Frame()->m_player.GetVolume(), 30);
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_sldVolume->GetValue() == 30; }));
    WheelUp();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetVolume() == 34; }));
    listView->PlayRow(2, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("C Three"); }, 10000));
    EXPECT_EQ(Frame()->m_player.GetVolume(), 34);
    ASSERT_TRUE(PumpUntil([&] { return Bar().m_sldVolume->GetValue() == 34; }));
    // the sleep timer's fade is no choice of the user's: the next item starts where it was
    EXPECT_TRUE(Frame()->m_player.SetVolume(5, FALSE));
    Frame()->StopPlayback(FALSE);
    EXPECT_EQ(Frame()->m_player.GetVolume(), 34);
    app->ExitInstance();
    app.reset();
    EXPECT_NE(PrefsFile().find("volume=34\n"), std::string::npos) << PrefsFile();
}

TEST_F(PlayOnReset, WithKeepVolumeOffEveryItemStartsAtHalf) {
    listView->PlayRow(0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("A One"); }, 10000));
    EXPECT_EQ(Frame()->m_player.GetVolume(), 50);
    WheelUp();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetVolume() == 54; }));
    listView->PlayRow(2, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return Plays("C Three"); }, 10000));
    EXPECT_EQ(Frame()->m_player.GetVolume(), 50);
    app->ExitInstance();
    app.reset();
    // the volume of the last run that kept one stays for a run that keeps it again
    EXPECT_NE(PrefsFile().find("volume=30\n"), std::string::npos) << PrefsFile();
}
#endif
