/*
 * Keeps the places of long local files and seeks back to them at a later start. BeforePlay saves
 * the outgoing file's place and clears the state, AfterPlay takes up the new file and looks for
 * its place, and Retry does the seek. BeforeStop saves the place or forgets the file. BeforePlay
 * must run before AfterPlay, since it decides from the old state whether the file starts over.
 */
#include "ui/ResumePoints.h"

#include <cstdlib>

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "playback/LavPlayer.h"

namespace {
// A second start of a resumed file within this time means "from the beginning".
constexpr auto kStartOverWindow = std::chrono::seconds(5);
// How many progress ticks a start waits for the duration it needs to go on from its place.
constexpr int kPendingTries = 5;

bool IsLocalFile(const CLavPlayer& player) { return !player.IsUrl() && !player.IsDvdGraph() && !player.IsCdGraph(); }

// Tests lower the length from which files are remembered.
int MinDuration() {
    // atoi gives 0 for an empty or non-numeric setting, and the default then applies.
    const int n = std::atoi(CKorvoSettings::Instance().Get("resume_min_seconds").ToUtf8().c_str());
    return n > 0 ? n : CResumeStore::kDefaultMinDurationSeconds;
}
}  // namespace

// Opens the store at first use. Without a configuration folder it returns null and the next call
// tries again.
CResumeStore* CResumePoints::Store() {
    if (!m_pStore) {
        const CString folder = GetUserConfigFolder();
        if (folder.IsEmpty()) return nullptr;
        m_pStore = std::make_unique<CResumeStore>(PathJoin(folder, u"resume.txt"));
        m_pStore->Load();
    }
    return m_pStore.get();
}

void CResumePoints::Keep(CLavPlayer& player) {
    if (m_strCurrent.IsEmpty()) return;
    double dPos = 0, dDur = 0;
    CResumeStore* pStore = Store();
    if (!pStore || !player.GetPositionSeconds(dPos, dDur)) return;
    const int nPos = static_cast<int>(dPos), nDur = static_cast<int>(dDur);
    // A place that is not worth resuming removes the older entry; the file is written only after a
    // change.
    if (CResumeStore::IsWorthResuming(nPos, nDur, MinDuration()))
        pStore->Remember(m_strCurrent, nPos);
    else if (!pStore->Forget(m_strCurrent))
        return;
    pStore->Save();
}

void CResumePoints::BeforePlay(const CString& strPath, CLavPlayer& player) {
    m_bStartOver = !m_strResumed.IsEmpty() && strPath == m_strResumed && strPath == m_strCurrent &&
                   std::chrono::steady_clock::now() - m_tResumed < kStartOverWindow;
    // Keep reads m_strCurrent, so it has to run before the fields are cleared below.
    if (!m_bStartOver) Keep(player);
    m_strCurrent.Empty();
    m_strResumed.Empty();
    m_nPendingSeconds = 0;
}

CString CResumePoints::AfterPlay(const CString& strPath, CLavPlayer& player) {
    if (!IsLocalFile(player)) return CString();
    m_strCurrent = strPath;
    CResumeStore* pStore = Store();
    if (!pStore) return CString();
    if (m_bStartOver) {
        m_bStartOver = false;
        if (pStore->Forget(strPath)) pStore->Save();
        return CString();
    }
    const int nSeconds = pStore->Find(strPath);
    if (nSeconds <= 0) return CString();
    // The duration may come a little later (MP3): the progress ticks try again.
    m_nPendingSeconds = nSeconds;
    m_nPendingTries = kPendingTries;
    return Retry(player);
}

CString CResumePoints::Retry(CLavPlayer& player) {
    if (m_nPendingSeconds <= 0 || m_strCurrent.IsEmpty()) return CString();
    const int nSeconds = m_nPendingSeconds;
    // AfterPlay's own attempt counts too, so a start with five tries leaves four for the ticks.
    if (!player.SeekToSeconds(nSeconds)) {
        if (--m_nPendingTries <= 0) m_nPendingSeconds = 0;
        return CString();
    }
    m_nPendingSeconds = 0;
    m_strResumed = m_strCurrent;
    m_tResumed = std::chrono::steady_clock::now();
    CString text;
    // 3725 seconds show as 01:02:05.
    text.Format(u"Resumed at %02d:%02d:%02d", nSeconds / 3600, nSeconds / 60 % 60, nSeconds % 60);
    return text;
}

void CResumePoints::BeforeStop(CLavPlayer& player, bool bAtEnd) {
    if (bAtEnd && !m_strCurrent.IsEmpty()) {
        if (CResumeStore* pStore = Store(); pStore && pStore->Forget(m_strCurrent)) pStore->Save();
        // With the name empty, the Keep below returns at once and cannot store the end position
        // again.
        m_strCurrent.Empty();
    }
    Keep(player);
    m_strCurrent.Empty();
    m_strResumed.Empty();
    m_nPendingSeconds = 0;
}
