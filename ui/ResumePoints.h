#pragma once
// Long local files go on where they were stopped: the frame tells us before a start, after a
// start and before a stop; the places live in a small file in the user's configuration folder.

#include <chrono>
#include <memory>

#include "files/ResumeStore.h"

class CLavPlayer;

class CResumePoints {
public:
    /// Before a new start: keeps the place of what plays now, unless the same file is started
    /// again right after it resumed, which then starts over.
    void BeforePlay(const CString& strPath, CLavPlayer& player);
    /// After a start: goes on from the kept place; the status text to show, or empty.
    CString AfterPlay(const CString& strPath, CLavPlayer& player);
    /// While a start still waits to go on from its place: tries again; the status text once
    /// it has, else empty.
    CString Retry(CLavPlayer& player);
    /// Before a stop: keeps the place, or forgets the file when it played to its end.
    void BeforeStop(CLavPlayer& player, bool bAtEnd);

private:
    CResumeStore* Store();
    void Keep(CLavPlayer& player);

    std::unique_ptr<CResumeStore> m_pStore;
    CString m_strCurrent;  // the local file that plays, empty for anything else
    CString m_strResumed;  // the file last resumed, and when
    std::chrono::steady_clock::time_point m_tResumed;
    bool m_bStartOver = false;
    int m_nPendingSeconds = 0;  // the place a start still has to go to
    int m_nPendingTries = 0;
};
