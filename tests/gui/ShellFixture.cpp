/*
 * Builds a private program folder under the temp directory, starts the whole application inside it
 * and removes everything again after the test. SetUp writes the items from FillContents to disk
 * before InitInstance, so a derived fixture changes the starting library by overriding that one
 * method. The working directory and the user folders are redirected before the application object
 * exists, and TearDown undoes these steps after the application is gone.
 */
#include "ShellFixture.h"

#include <wx/frame.h>

#include "GuiTestSupport.h"

namespace fs = std::filesystem;

CMediaItem MakeItem(int type, const char* name, const char* url, std::initializer_list<const char*> topics, int fav) {
    CMediaItem m;
    m.m_nType = type;
    m.m_strName = name;
    m.m_strUrl = url;
    for (const char* t : topics) m.m_TopicNames.Add(CString(t));
    m.m_bFavorite = fav;
    return m;
}

void ShellFixture::FillContents(CKorvoDoc& doc) {
    auto& tree = doc.m_Contents;
    tree.AddMediaItemByNames(MakeItem(MT_AUDU, "Jazz FM", "http://127.0.0.1:9/jazz.mp3", {"Radio", "Jazz"}, 1), FALSE);
    tree.AddMediaItemByNames(MakeItem(MT_AUDU, "Talk", "http://127.0.0.1:9/talk", {"Radio"}), FALSE);
    tree.AddMediaItemByNames(MakeItem(MT_AUDU, "News", "http://127.0.0.1:9/news", {"Radio"}), FALSE);
    tree.AddMediaItemByNames(MakeItem(MT_AUDU, "List", "http://127.0.0.1:9/list.m3u", {"Radio"}), FALSE);
    tree.AddMediaItemByNames(MakeItem(MT_VIDF, "Trip", "/nonexistent/trip.mkv", {"Films"}, 1), FALSE);
}

void ShellFixture::SetUp() {
    // The process id and the test name keep test processes running side by side out of each
    // other's folder.
    root = fs::temp_directory_path() / ("korvo-gui-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "prog");
    {
        CKorvoDoc seed;
        FillContents(seed);
        ASSERT_TRUE(seed.WriteContentsFile(CString::FromUtf8((root / "prog" / "KorvoContents.dat").string())));
        ASSERT_TRUE(seed.WriteUserFile(CString::FromUtf8((root / "prog" / "KorvoUser.dat").string())));
    }
    const fs::path bin = GetModuleFolder().ToUtf8();
    for (const char* name : {"RadioBrowse.dat", "results.txt"}) fs::copy_file(bin / name, root / "prog" / name);
    // the templates and the filter folders sit beside the program
    for (const char* name : {"res", "LAV", "AsyncCd"})
        if (fs::exists(bin / name)) fs::create_directory_symlink(bin / name, root / "prog" / name);
    oldCwd = fs::current_path();
    fs::current_path(root / "prog");
    // whatever the environment held: no test sees the user's folders or another test's
    userFolders.emplace(root);
    app = std::make_unique<CKorvoGuiApp>();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(Frame(), nullptr);
    PumpFor(100);
}

void ShellFixture::TearDown() {
    if (app) {
        if (Doc()) Doc()->m_bModified = 0;  // a test that wants the prompt closes the frame itself
        app->ExitInstance();
        app.reset();
    }
    PumpFor(20);
    // The process has to leave the folder before remove_all deletes it.
    fs::current_path(oldCwd);
    userFolders.reset();
    fs::remove_all(root);
}

bool ShellFixture::PlayAndWait(const CString& path, int timeoutMs) const {
    if (!Frame()->PlayFile(path)) return false;
    // PlayFile returning true means only that the opening began. The state is read once IsOpening
    // has ended, and PS_CLOSED then counts as a failed start.
    if (!PumpUntil([this] { return !Frame()->m_player.IsOpening(); }, timeoutMs)) return false;
    return Frame()->m_player.GetState() != PS_CLOSED;
}
