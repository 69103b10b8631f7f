// The DVD graph: the DVD Navigator, LAV Video Decoder for its picture and sub-pictures, LAV
// Audio Decoder for its sound; the DVD events, seeking inside a title and menu buttons.

#include "platform/core/Message.h"
#include "platform/dshow/AudioTracks.h"
#include "platform/dshow/LavSettings.h"
#include "playback/FilterLoader.h"
#include "playback/LavIds.h"
#include "playback/LavPlayer.h"
#include "playback/LavSetupAudio.h"
#include "playback/PinUtil.h"
#include "playback/SubtitleTracks.h"

namespace {
// Plays a DVD through a hand-connected filter graph and keeps a cached picture of where the disc
// is. PlayDvdLav joins the navigator to the video and audio decoders, then HandleDvdEvent turns
// the navigator's events into the cached domain, title, chapter, buttons and time. The menu,
// chapter and seek methods decide from that cache and send their commands through m_pDvdControl,
// while stream queries ask m_pDvdInfo directly. The audio track methods also serve graphs that are
// not DVDs, through m_pAudioTracks.
template <class T>
HRESULT QueryInto(IUnknown* p, REFIID iid, T** pp) {
    return p->QueryInterface(iid, reinterpret_cast<void**>(pp));
}

/// Connects out (found by name on the navigator) to in; each failure has its text.
HRESULT ConnectPins(IPin* pOut, IPin* pIn) {
    // Takes over both references and releases them whether or not the connection works, so a
    // caller must not release or use either pin afterwards.
    HRESULT hr = pOut->Connect(pIn, nullptr);
    pOut->Release();
    pIn->Release();
    return hr;
}

// Decodes one packed BCD byte, tens in the high nibble and units in the low one: 0x59 gives 9 + 5
// * 10 = 59.
ULONG BcdByte(ULONG b) { return (b & 0x0F) + ((b >> 4) & 0x0F) * 10; }
}  // namespace

BOOL CLavPlayer::PlayDvdLav(const CString& strFolder, CPlayerFrame* pFrame) {
    if (!ReadyForNewGraph()) return FALSE;

    if (!CreateGraph()) return FALSE;

    if (FAILED(CoCreateInstance(clsidDvdNav, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&m_pDvdNav))))
        return FailPlayback(u"ERROR - CreateObjectFromPath2 failed - clsidDvdNav");
    if (FAILED(m_pGraph->AddFilter(m_pDvdNav, u"DVD Navigator")))
        return FailPlayback(u"ERROR - AddFilter failed - m_pDvdNav");

    if (FAILED(QueryInto(m_pDvdNav, IID_IDvdControl2, &m_pDvdControl)))
        return FailPlayback(u"ERROR - QueryInterface failed - IID_IDvdControl2");
    if (FAILED(QueryInto(m_pDvdNav, IID_IDvdInfo2, &m_pDvdInfo)))
        return FailPlayback(u"ERROR - QueryInterface failed - IID_IDvdInfo2");

    if (FAILED(m_pDvdControl->SetDVDDirectory(strFolder.str().c_str())))
        return FailPlayback(u"ERROR - SetDVDDirectory failed - IID_IDvdControl2");

    IPin* pOut = nullptr;
    IPin* pIn = nullptr;
    // A mere test that both pins exist, made before any window or decoder is set up. The
    // references are dropped at once, and the pins are looked up again when they are connected.
    BOOL bBoth = SUCCEEDED(m_pDvdNav->FindPin(u"Video", &pOut));
    if (pOut) SafeRelease(pOut);
    bBoth = bBoth && SUCCEEDED(m_pDvdNav->FindPin(u"AC3", &pOut));
    if (pOut) SafeRelease(pOut);
    if (!bBoth) return FailPlayback(u"ERROR - Could not get both Audio and Video DVD streams.");

    RECT rcClient{};
    if (!pFrame || !pFrame->SetVideoWindow(TRUE, TRUE, m_hwndVideo, m_hwndOwner, rcClient))
        return FailPlayback(u"ERROR - SetVideoWindow function failed.");

    if (!CreateVideoDecoder(TRUE)) return FALSE;
    if (FAILED(m_pGraph->AddFilter(m_pLavVideo, u"LAV Video Decoder")))
        return FailPlayback(u"ERROR - AddFilter failed - LAV Video Decoder.");

    if (FAILED(m_pDvdNav->FindPin(u"Video", &pOut))) return FailPlayback(u"ERROR - GetPin - Out DvdNavigator.");
    if (FAILED(GetPin(m_pLavVideo, PINDIR_INPUT, MEDIATYPE_DVD_ENCRYPTED_PACK, &pIn))) {
        pOut->Release();
        return FailPlayback(u"ERROR - GetPin - In Lav Video Decoder.");
    }
    if (FAILED(ConnectPins(pOut, pIn))) return FailPlayback(u"ERROR - Connect failed - DvdNavigator to Video.");

    // Sub-pictures go into the same decoder as the picture, through a second input that is picked
    // by index instead of by media type. A failure here ends playback just as a missing picture
    // would.
    if (FAILED(m_pDvdNav->FindPin(u"SubPicture", &pOut)))
        return FailPlayback(u"ERROR - FindPin - Out - DvdNavigator sub-picture.");
    if (FAILED(GetPin2(m_pLavVideo, PINDIR_INPUT, 1, &pIn))) {
        pOut->Release();
        return FailPlayback(u"ERROR - GetPin2 - In - Lav Video Decoder sub-title.");
    }
    if (FAILED(ConnectPins(pOut, pIn)))
        return FailPlayback(u"ERROR - Connect failed - DvdNavigator subpicture to LAv subtitle.");

    if (FAILED(GetPin(m_pLavVideo, PINDIR_OUTPUT, MEDIATYPE_Video, &pOut)))
        return FailPlayback(u"ERROR - GetPin - Out Video Decoder.");
    // The graph builder picks and connects the renderer for the decoded picture. The video window
    // is attached after this, since there is no renderer to attach before it.
    HRESULT hr = m_pGraph->Render(pOut);
    pOut->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - Render video failed.");

    if (!AttachVideoWindow(rcClient)) return FALSE;

    if (!CreateAudioDecoder()) return FALSE;
    if (FAILED(m_pGraph->AddFilter(m_pLavAudio, u"LAV Audio Decoder")))
        return FailPlayback(u"ERROR - AddFilter failed - LAV Audio Decoder.");

    if (FAILED(m_pDvdNav->FindPin(u"AC3", &pOut))) return FailPlayback(u"ERROR - GetPin - Out DvdNavigator Audio.");
    if (FAILED(GetPin(m_pLavAudio, PINDIR_INPUT, MEDIATYPE_DVD_ENCRYPTED_PACK, &pIn))) {
        pOut->Release();
        return FailPlayback(u"ERROR - GetPin - In Lav Audio Decoder.");
    }
    if (FAILED(ConnectPins(pOut, pIn))) return FailPlayback(u"ERROR - Connect failed - DvdNavigator to Audio.");

    if (FAILED(GetPin(m_pLavAudio, PINDIR_OUTPUT, MEDIATYPE_Audio, &pOut)))
        return FailPlayback(u"ERROR - GetPin - Out Audio Decoder.");
    hr = m_pGraph->Render(pOut);
    pOut->Release();
    if (FAILED(hr)) return FailPlayback(u"ERROR - Render audio failed.");
    // The interface is asked of the graph after the sound has been rendered, because the volume
    // calls need an audio renderer to act on.
    if (FAILED(QueryInto(m_pGraph, IID_IBasicAudio, &m_pBasicAudio)))
        return FailPlayback(u"ERROR - IBasicAudio not supported.");
    m_nVolume = GetStartVolume();
    if (FAILED(m_pBasicAudio->put_Volume(VolumeFromPercent(m_nVolume))))
        return FailPlayback(u"ERROR - put_Volume failed.");

    // A DVD has no duration to read: its time comes from the navigator's events.
    m_bDvdGraph = TRUE;
    // The DVD flag is already set when the graph starts, so code that tests it, such as
    // UpdateDvdTitleInfo, treats the first events as those of a DVD.
    return StartGraph(pFrame);
}

// Returns TRUE for each event it knows, even when a navigator query made for it fails, and FALSE
// for the rest so that the caller can tell them apart.
BOOL CLavPlayer::HandleDvdEvent(LONG evCode, LONG_PTR param1, LONG_PTR param2) {
    switch (evCode) {
        case EC_DVD_DOMAIN_CHANGE:
            m_nDvdDomain = static_cast<ULONG>(param1);
            // The titles are the disc's, known in its menus too (the dialog's list).
            if (m_pDvdInfo) {
                ULONG volumes = 0, volume = 0, titles = 0;
                DVD_DISC_SIDE side = DVD_SIDE_A;
                // The count goes through a local, so a failed query leaves the previous title
                // count in place.
                if (SUCCEEDED(m_pDvdInfo->GetDVDVolumeInfo(&volumes, &volume, &side, &titles)))
                    m_nDvdTitleCount = titles;
            }
            // The dialog shows the domain too: a menu or the disc's end has no chapter start.
            if (m_phwndDvdDlg && *m_phwndDvdDlg) ::PostMessage(*m_phwndDvdDlg, UM_DVD_INFO, 0, 0);
            return TRUE;
        case EC_DVD_TITLE_CHANGE: m_nDvdTitle = static_cast<ULONG>(param1); return TRUE;
        case EC_DVD_CHAPTER_START:
            // Stored before the update, which posts to the dialog, so that the dialog finds the
            // new chapter when it reads the state.
            m_nDvdChapter = static_cast<ULONG>(param1);
            UpdateDvdTitleInfo();
            return TRUE;
        case EC_DVD_BUTTON_CHANGE:
            m_nDvdButtons = static_cast<ULONG>(param1);
            m_nDvdCurrentButton = static_cast<ULONG>(param2);
            return TRUE;
        case EC_DVD_CURRENT_TIME: {
            const auto bcd = static_cast<ULONG>(param1);
            // The time is packed BCD with hours in the lowest byte, then minutes, then seconds;
            // the top byte, the frames, is dropped. For 0x00301201 the bytes are 01, 12 and 30,
            // giving 3600 + 720 + 30 = 4350 seconds.
            m_nDvdTime = BcdByte(bcd & 0xFF) * 3600 + BcdByte((bcd >> 8) & 0xFF) * 60 + BcdByte((bcd >> 16) & 0xFF);
            return TRUE;
        }
        case EC_DVD_CURRENT_HMSF_TIME: {
            const DVD_HMSF_TIMECODE t = UnpackHmsf(param1);
            // These fields are plain binary numbers, so they are not passed through BcdByte.
            m_nDvdTime = t.bHours * 3600u + t.bMinutes * 60u + t.bSeconds;
            return TRUE;
        }
        case EC_DVD_NO_FP_PGC:
            // The disc has no first-play program, so nothing would start by itself; title 1 is
            // started instead.
            if (m_pDvdControl) m_pDvdControl->PlayTitle(1, DVD_CMD_FLAG_None, nullptr);
            return TRUE;
        default: return FALSE;
    }
}

// Refreshes title length, title count and chapter count, then notifies the dialog. The length is
// cleared first, so it stays 0 if the graph is not running or the time cannot be read, and seeks
// then aim at second 0.
void CLavPlayer::UpdateDvdTitleInfo() {
    m_nDvdTitleLength = 0;
    if (m_nState != PS_RUNNING || !m_bDvdGraph || !m_pDvdControl || !m_pDvdInfo) return;
    DVD_HMSF_TIMECODE total{};
    ULONG flags = 0;
    if (FAILED(m_pDvdInfo->GetTotalTitleTime(&total, &flags))) return;
    m_nDvdTitleLength = total.bHours * 3600u + total.bMinutes * 60u + total.bSeconds;
    m_nDvdTitleCount = 0;
    ULONG volumes = 0, volume = 0;
    DVD_DISC_SIDE side = DVD_SIDE_A;
    if (FAILED(m_pDvdInfo->GetDVDVolumeInfo(&volumes, &volume, &side, &m_nDvdTitleCount))) return;
    // Counts the chapters of the cached title, so the title-change event must have been handled
    // before this for the number to fit.
    m_nDvdChapterCount = DvdGetChapterCount(m_nDvdTitle);
    if (m_phwndDvdDlg && *m_phwndDvdDlg) ::PostMessage(*m_phwndDvdDlg, UM_DVD_INFO, 0, 0);
}

// A failed query gives 0, which makes DvdStepChapter refuse every step.
ULONG CLavPlayer::DvdGetChapterCount(ULONG nTitle) {
    ULONG nChapters = 0;
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetNumberOfChapters(nTitle, &nChapters))) return 0;
    return nChapters;
}

BOOL CLavPlayer::DvdPlayChapterInTitle(ULONG nTitle, ULONG nChapter) {
    if (!m_pDvdControl || FAILED(m_pDvdControl->PlayChapterInTitle(nTitle, nChapter, DVD_CMD_FLAG_None, nullptr)))
        return FALSE;
    // The cache moves as soon as the command is accepted, without waiting for the chapter event,
    // so a quick second step counts on from the new chapter.
    m_nDvdChapter = nChapter;
    m_nDvdTitle = nTitle;
    return TRUE;
}

void CLavPlayer::DvdShowMenu(int nMenu) {
    if (m_pDvdControl) m_pDvdControl->ShowMenu(static_cast<DVD_MENU_ID>(nMenu), DVD_CMD_FLAG_None, nullptr);
}

// Being in a menu domain is not enough: the menu must have buttons and a valid current one,
// counted from 1. With 6 buttons, a current button of 0 or 7 gives FALSE.
BOOL CLavPlayer::DvdInMenu() const {
    if (m_nDvdDomain != DVD_DOMAIN_VideoManagerMenu && m_nDvdDomain != DVD_DOMAIN_VideoTitleSetMenu) return FALSE;
    return m_nDvdButtons != 0 && m_nDvdCurrentButton >= 1 && m_nDvdCurrentButton <= m_nDvdButtons;
}

// Moves the highlight to the button at this point without activating it.
void CLavPlayer::DvdSelectAt(int x, int y) {
    if (m_pDvdControl && DvdInMenu()) m_pDvdControl->SelectAtPosition(POINT{x, y});
}

void CLavPlayer::DvdSelectRelative(DVD_RELATIVE_BUTTON dir) {
    if (m_pDvdControl && DvdInMenu()) m_pDvdControl->SelectRelativeButton(dir);
}

void CLavPlayer::DvdActivateButton() {
    if (m_pDvdControl && DvdInMenu()) m_pDvdControl->ActivateButton();
}

BOOL CLavPlayer::DvdStepChapter(int nDelta) {
    if (!m_bDvdGraph || m_nDvdDomain != DVD_DOMAIN_Title || m_nDvdTitle == 0) return FALSE;
    // Signed arithmetic lets a step below the first chapter show up as 0 or less instead of
    // wrapping to a huge number. From chapter 1 a step of -1 gives 0 and is refused; from 12 of 12
    // a step of +1 gives 13 and is refused too.
    const LONG nChapter = static_cast<LONG>(m_nDvdChapter) + nDelta;
    if (nChapter < 1 || static_cast<ULONG>(nChapter) > DvdGetChapterCount(m_nDvdTitle)) return FALSE;
    return DvdPlayChapterInTitle(m_nDvdTitle, static_cast<ULONG>(nChapter));
}

void CLavPlayer::DvdActivateAt(int x, int y) {
    // Unlike the selection methods this does not ask DvdInMenu, so the navigator itself decides
    // whether a button lies at the point, outside menus as well.
    if (m_pDvdControl) m_pDvdControl->ActivateAtPosition(POINT{x, y});
}

int CLavPlayer::DvdSubtitleCount() const {
    ULONG nAvailable = 0, nCurrent = 0;
    BOOL bOff = TRUE;
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentSubpicture(&nAvailable, &nCurrent, &bOff))) return 0;
    return static_cast<int>(nAvailable);
}

CString CLavPlayer::DvdSubtitleText(int nTrack) const {
    DWORD language = 0;
    if (!m_pDvdInfo || nTrack < 0 || FAILED(m_pDvdInfo->GetSubpictureLanguage(static_cast<ULONG>(nTrack), &language)))
        return CString();
    return SubtitleTrackText(nTrack, DvdLanguageName(language), FALSE);
}

// Returns a track counted from 0, or -1 when sub-pictures are switched off, the query fails or the
// current stream is outside the available ones: stream 3 of 3 gives -1.
int CLavPlayer::DvdSubtitleTrack() const {
    ULONG nAvailable = 0, nCurrent = 0;
    BOOL bOff = TRUE;
    if (!m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentSubpicture(&nAvailable, &nCurrent, &bOff)) || bOff ||
        nCurrent >= nAvailable)
        return -1;
    return static_cast<int>(nCurrent);
}

// Accepts -1 for off and otherwise a track below the current count; with no tracks, -1 alone
// passes.
BOOL CLavPlayer::DvdSetSubtitleTrack(int nTrack) {
    if (!m_pDvdControl || nTrack < -1 || nTrack >= DvdSubtitleCount()) return FALSE;
    if (nTrack < 0) return SUCCEEDED(m_pDvdControl->SetSubpictureState(FALSE, DVD_CMD_FLAG_None, nullptr));
    // Choosing a stream and showing it are separate commands, so display is switched on after the
    // choice in case it was off.
    return SUCCEEDED(m_pDvdControl->SelectSubpictureStream(static_cast<ULONG>(nTrack), DVD_CMD_FLAG_None, nullptr)) &&
           SUCCEEDED(m_pDvdControl->SetSubpictureState(TRUE, DVD_CMD_FLAG_None, nullptr));
}

// Without a DVD graph the count comes from m_pAudioTracks, with one from the navigator; either way
// a missing interface or failed query gives 0.
int CLavPlayer::GetAudioTrackCount() const {
    if (!m_bDvdGraph) {
        LONG nCount = 0;
        return m_pAudioTracks && SUCCEEDED(m_pAudioTracks->GetAudioTrackCount(&nCount)) ? static_cast<int>(nCount) : 0;
    }
    ULONG nAvailable = 0, nCurrent = 0;
    if (!m_bDvdGraph || !m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentAudio(&nAvailable, &nCurrent))) return 0;
    return static_cast<int>(nAvailable);
}

CString CLavPlayer::GetAudioTrackText(int nTrack) const {
    if (!m_bDvdGraph) {
        char name[256] = {};
        if (!m_pAudioTracks || FAILED(m_pAudioTracks->GetAudioTrackName(nTrack, name, sizeof name))) return CString();
        // The track name arrives as UTF-8 bytes, whereas a DVD track below has a language code
        // that is turned into a name.
        return SubtitleTrackText(nTrack, CString::FromUtf8(name), FALSE);
    }
    DWORD language = 0;
    if (!m_bDvdGraph || !m_pDvdInfo || nTrack < 0 ||
        FAILED(m_pDvdInfo->GetAudioLanguage(static_cast<ULONG>(nTrack), &language)))
        return CString();
    return SubtitleTrackText(nTrack, DvdLanguageName(language), FALSE);
}

int CLavPlayer::GetAudioTrack() const {
    if (!m_bDvdGraph) {
        LONG nTrack = -1;
        // Tests for S_OK exactly, so another success code counts as no active track and gives -1.
        return m_pAudioTracks && m_pAudioTracks->GetActiveAudioTrack(&nTrack) == S_OK ? static_cast<int>(nTrack) : -1;
    }
    ULONG nAvailable = 0, nCurrent = 0;
    if (!m_bDvdGraph || !m_pDvdInfo || FAILED(m_pDvdInfo->GetCurrentAudio(&nAvailable, &nCurrent)) ||
        nCurrent >= nAvailable)
        return -1;
    return static_cast<int>(nCurrent);
}

BOOL CLavPlayer::SetAudioTrack(int nTrack) {
    // Here the index goes on unchecked and m_pAudioTracks decides whether it is valid; the DVD
    // path below checks the range itself.
    if (!m_bDvdGraph) return m_pAudioTracks && SUCCEEDED(m_pAudioTracks->SetActiveAudioTrack(nTrack));
    if (!m_pDvdControl || nTrack < 0 || nTrack >= GetAudioTrackCount()) return FALSE;
    return SUCCEEDED(m_pDvdControl->SelectAudioStream(static_cast<ULONG>(nTrack), DVD_CMD_FLAG_None, nullptr));
}

CString CLavPlayer::GetDvdDomainName() const {
    // The cases are the navigator's domain numbers as stored by the domain-change event.
    switch (m_nDvdDomain) {
        case 1: return u"First Play";
        case 2: return u"Video Manager Menu";
        case 3: return u"Video Title Set Menu";
        case 4: return u"Title";
        case 5: return u"Stop";
        default: return u"None";
    }
}

CString CLavPlayer::FormatDvdTitleLength() const {
    CString text;
    // A length of 5025 seconds gives 1 hour, 1425 / 60 = 23 minutes and 45 seconds.
    text.Format(u"Hr: %u Min: %u Sec: %u", m_nDvdTitleLength / 3600, m_nDvdTitleLength % 3600 / 60,
                m_nDvdTitleLength % 60);
    return text;
}

// Splits seconds into plain binary fields, with frames left at 0: 7384 gives 2 hours, then 184
// left gives 3 minutes and 4 seconds.
DVD_HMSF_TIMECODE CLavPlayer::HmsfFromSeconds(ULONG nSeconds) {
    DVD_HMSF_TIMECODE t{0, 0, 0, 0};
    if (nSeconds >= 3600) {
        t.bHours = static_cast<BYTE>(nSeconds / 3600);
        nSeconds %= 3600;
    }
    if (nSeconds >= 60) {
        t.bMinutes = static_cast<BYTE>(nSeconds / 60);
        nSeconds %= 60;
    }
    t.bSeconds = static_cast<BYTE>(nSeconds);
    return t;
}

BOOL CLavPlayer::DvdPlayAtSeconds(ULONG nSeconds) {
    DVD_HMSF_TIMECODE t = HmsfFromSeconds(nSeconds);
    // The jump stays within the cached title, so m_nDvdTitle must be current.
    return m_pDvdControl && SUCCEEDED(m_pDvdControl->PlayAtTimeInTitle(m_nDvdTitle, &t, DVD_CMD_FLAG_None, nullptr));
}

// Handles a seek bar in two phases: dragging pauses playback and reports the target time, and
// letting go jumps there and resumes. nSeconds is set in both phases, even when a later step
// fails.
BOOL CLavPlayer::DvdSeekTo(BOOL bDragging, int nPermille, int& nSeconds) {
    // Thousandths of the title length: 250 of a 5400-second title is 1350. The product is formed
    // in 64 bits so that a long title cannot overflow it.
    const ULONG nTarget = static_cast<ULONG>(static_cast<std::uint64_t>(m_nDvdTitleLength) * nPermille / 1000);
    nSeconds = static_cast<int>(nTarget);
    if (bDragging) {
        // The first drag call pauses; later ones find the state already paused and just update
        // nSeconds.
        if (m_nState == PS_RUNNING) {
            if (FAILED(m_pControl->Pause())) return FALSE;
            m_nState = PS_PAUSED;
        }
        return TRUE;
    }
    // A release moves playback only from the paused state that dragging leaves behind.
    if (m_nState != PS_PAUSED) return TRUE;
    // The result is kept while the graph is run again, so after a failed jump playback still
    // resumes and the caller gets FALSE.
    const BOOL bOk = DvdPlayAtSeconds(nTarget);
    if (FAILED(m_pControl->Run())) return FALSE;
    m_nState = PS_RUNNING;
    return bOk;
}

BOOL CLavPlayer::DvdSeekStep(int nPermille, int& nSeconds) {
    ULONG nTarget = static_cast<ULONG>(static_cast<std::uint64_t>(m_nDvdTitleLength) * nPermille / 1000);
    // A position above 1000 is held at the title's end.
    if (nTarget > m_nDvdTitleLength) nTarget = m_nDvdTitleLength;
    nSeconds = static_cast<int>(nTarget);
    // Jumps at once, without the pause and resume that DvdSeekTo uses, and leaves m_nState alone.
    return DvdPlayAtSeconds(nTarget);
}
