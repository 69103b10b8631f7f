/*
 * Holds what the layers below the windows need from the application: the start-up folder, a status
 * line shared between threads, and the choice of data folder. The constructor registers two plain
 * functions with the platform layer, and these find the object again through GetKorvoApp on each
 * call. SeedDataFolder builds on GetUserDataFolder, which builds on UserDataFolderPath, and falls
 * back to the start-up folder when a step fails.
 */
#include "app/KorvoApp.h"

#include "KorvoVersion.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Program.h"

const char16_t* const kDefaultDataFiles[4] = {u"KorvoContents.dat", u"KorvoUser.dat", u"RadioBrowse.dat",
                                              u"results.txt"};

namespace {
CString AppProgramFolder() {
    CKorvoApp* app = GetKorvoApp();
    return app ? app->m_strStartupDir : GetCurrentDirectoryString();
}
void AppStatusLine(const CString& text) {
    if (CKorvoApp* app = GetKorvoApp()) app->SetStatusText(text);
}
}  // namespace

CKorvoApp::CKorvoApp() : m_strStartupDir(GetCurrentDirectoryString()) {
    SetAppCaption(u"Korvo");
    // The lower layers reach us only through these seams.
    SetProgramFolderImpl(&AppProgramFolder);
    SetStatusLineImpl(&AppStatusLine);
}

CKorvoApp::~CKorvoApp() = default;

// Null also when the running application object is of another class, so callers test the result.
CKorvoApp* GetKorvoApp() { return dynamic_cast<CKorvoApp*>(AfxGetApp()); }

void CKorvoApp::SetStatusText(const CString& text) {
    m_csStatus.Lock();
    m_strStatusText = text;
    m_csStatus.Unlock();
}

BOOL CKorvoApp::GetStatusText(CString& text) {
    if (!m_csStatus.Lock(INFINITE)) return FALSE;
    text = m_strStatusText;
    m_csStatus.Unlock();
    return TRUE;
}

CString CKorvoApp::UserDataFolderPath() {
    CString base = GetEnvString("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one: with "data" and HOME "/home/u" the
    // result is "/home/u/.local/share/Korvo".
    if (base.IsEmpty() || base[0] != u'/') {
        CString home = GetEnvString("HOME");
        base = home.IsEmpty() ? CString() : PathJoin(home, u".local/share");
    }
    return base.IsEmpty() ? CString() : PathJoin(base, u"Korvo");
}

BOOL CKorvoApp::GetUserDataFolder(CString& folder) {
    CString path = UserDataFolderPath();
    if (path.IsEmpty() || !CreateDirectoryTree(path)) {
        MessageBox(nullptr, u"Application was not installed properly.", u"Korvo", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    folder = path;
    return TRUE;
}

BOOL CKorvoApp::GetFileVersionString(CString& version) {
    version.Format(u"%d.%d.%d.%d", KORVO_VERSION_MAJOR, KORVO_VERSION_MINOR, KORVO_VERSION_PATCH, KORVO_VERSION_TWEAK);
    return TRUE;
}

void CKorvoApp::SeedDataFolder(CString& dataFolder) {
    CString userFolder;
    // Without a user data folder the program folder is the nearest usable place.
    if (!GetUserDataFolder(userFolder)) {
        dataFolder = m_strStartupDir;
        return;
    }
    bool failed = false;
    for (const char16_t* name : kDefaultDataFiles) {
        CString target = PathJoin(userFolder, name);
        CFileStatus status;
        // A file already there is left alone, so the user's saved data survives each start.
        if (CFile::GetStatus(target, status)) continue;
        if (!CopyFileTo(PathJoin(m_strStartupDir, name), target, true)) failed = true;
    }
    // One failed copy moves the whole session to the start-up folder, so the data files are not
    // split between two places; copies that succeeded stay where they are.
    if (failed) {
        dataFolder = m_strStartupDir;
        AfxMessageBox(u"User AppData folder not available. Changes cannot be saved.");
    } else {
        dataFolder = userFolder;
    }
}
