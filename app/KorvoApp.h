#pragma once
// The application object: start-up folder, worker status slot, the shared registration
// members, the user data folder and its seeding. Window creation lives in the GUI layer.

#include "platform/core/Document.h"
#include "platform/core/Sync.h"

class CKorvoDoc;
class CKorvoSplitterView;

class CKorvoApp : public CWinApp {
public:
    CKorvoApp();
    ~CKorvoApp() override;

    /// Stores a worker's status line (any thread).
    void SetStatusText(const CString& text);
    /// Copies the status line out; false when the lock cannot be taken.
    BOOL GetStatusText(CString& text);

    /// $XDG_DATA_HOME (or ~/.local/share) + "/Korvo", created when missing.
    BOOL GetUserDataFolder(CString& folder);
    /// "major.minor.patch.tweak" of the program.
    BOOL GetFileVersionString(CString& version);
    /// Copies missing default files from the start-up folder into the user data folder and
    /// gives the folder the document should use; tells the user when it falls back.
    void SeedDataFolder(CString& dataFolder);
    /// $XDG_DATA_HOME (or ~/.local/share) + "/Korvo" as GetUserDataFolder gives it, without
    /// creating it or saying anything; empty when neither is known.
    static CString UserDataFolderPath();

    // Registration slots: each written only by its owner (see the frame), read by anyone.
    CKorvoDoc* m_pDoc = nullptr;
    HWND m_hwndControlsBar = nullptr;
    HWND m_hwndSplitterView = nullptr;
    HWND m_hwndTreeView = nullptr;
    HWND m_hwndListView = nullptr;
    HWND m_hwndVideoView = nullptr;
    HWND m_hwndRightPane = nullptr;
    HWND m_hwndDvdDlg = nullptr;
    CKorvoSplitterView* m_pSplitterView = nullptr;

    CString m_strStartupDir;

private:
    CCriticalSection m_csStatus;  // guards m_strStatusText
    CString m_strStatusText;
};

/// The application object, or null when none was constructed.
CKorvoApp* GetKorvoApp();

/// The default files seeded into the user data folder, in seeding order.
extern const char16_t* const kDefaultDataFiles[4];
