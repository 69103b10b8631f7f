// korvo-tool play: plays a file or URL, a DVD folder or an audio-CD track through the player
// without a window, reporting what it found, the progress each second, each new title of a
// stream, each new place on a DVD and the completion.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/KorvoApp.h"
#include "platform/core/CueSheet.h"
#include "platform/core/Drives.h"
#include "platform/core/Message.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/dshow/FilterGraph.h"
#include "playback/LavPlayer.h"
#include "tools/ToolCommand.h"

namespace {

// Handles standing in for the frame and its pane: there are no windows here.
HWND const kToolFrame = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10));
// Handed out as the video window. It differs from kToolFrame, so ToolPostMessage refuses posts
// addressed to it.
HWND const kToolPane = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x20));

// Graph events posted and not yet handled. Atomic, so a post may come from another thread than the
// one that runs the loop in Play.
std::atomic<int> g_graphEvents{0};

// Takes the place of message posting while Play runs. A graph event is only counted here and
// handled later by pump; other messages to the frame are accepted and dropped.
BOOL ToolPostMessage(HWND hWnd, UINT msg, WPARAM, LPARAM) {
    if (hWnd != kToolFrame) return FALSE;
    if (msg == UM_GRAPH_EVENT) ++g_graphEvents;
    return TRUE;
}

// The player's view of a frame. Its callbacks print lines or set flags and texts, and Play's loop
// reads those to decide whether to go on, start the next track or fail.
class CToolFrame : public CPlayerFrame {
public:
    explicit CToolFrame(CLavPlayer& player) : m_player(player) {}
    BOOL SetVideoWindow(BOOL, BOOL, HWND& hwndVideo, HWND& hwndOwner, RECT& rcClient) override {
        hwndVideo = kToolPane;
        hwndOwner = kToolFrame;
        rcClient = RECT{0, 0, 640, 360};
        return TRUE;
    }
    // Releases the playback but does not leave the loop: Play sees m_bStopped after the pump.
    // bAtEnd TRUE marks a natural end, the one case in which a playlist moves on.
    void StopPlayback(BOOL bAtEnd) override {
        m_player.CleanPlayback();
        m_bComplete = bAtEnd;
        m_bStopped = true;
    }
    void OnDvdPlace() override {
        char line[160];
        std::snprintf(line, sizeof line, "title=%u chapter=%u domain=%s\n", m_player.GetDvdTitle(),
                      m_player.GetDvdChapter(), m_player.GetDvdDomainName().ToUtf8().c_str());
        // Places can be told while Play still waits for a DVD's first title. They are held back so
        // that the video= line stays ahead of them.
        if (!m_bStarted) {
            m_early += line;  // after the first line
            return;
        }
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    /// The first line is out: places told before it follow it.
    void Started() {
        m_bStarted = true;
        std::fputs(m_early.c_str(), stdout);
        std::fflush(stdout);
        m_early.clear();
    }
    void OnStreamTitle(const CString& strTitle) override {
        std::printf("now-playing=%s\n", strTitle.ToUtf8().c_str());
        std::fflush(stdout);
    }
    void OnRecordingStopped(const CString& strFile, LONGLONG nBytes, const CString& strError,
                            const CString& strEnded) override {
        // An empty strError means the recording was closed well. A failure is printed at once and
        // also kept, since playback may go on and Play must still return an error at the end.
        if (strError.IsEmpty()) {
            std::printf("recorded=%s bytes=%lld\n", strFile.ToUtf8().c_str(), static_cast<long long>(nBytes));
            if (!strEnded.IsEmpty()) std::printf("recording-ended=%s\n", strEnded.ToUtf8().c_str());
        } else {
            m_strRecordError = strError.ToUtf8();
            std::printf("recording-failed=%s\n", m_strRecordError.c_str());
        }
        std::fflush(stdout);
    }
    void OnPlaybackProblem(const CString& strText, BOOL bEnded) override {
        if (bEnded) {
            m_strLost = strText.ToUtf8();
            // FALSE leaves m_bComplete unset, so no "complete" is printed and no next track
            // starts; m_strLost becomes the error text.
            StopPlayback(FALSE);
            return;
        }
        // Playback goes on without the output: said once, on its own line.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", strText.ToUtf8().c_str());
    }
    // Set by StopPlayback(TRUE) and cleared again before each further track of a playlist.
    bool m_bComplete = false;
    // Ends the loop in Play. Play also sets it itself when an option is refused, so that the loop
    // is not entered.
    bool m_bStopped = false;
    std::string m_strLost;  // why playback could not go on
    std::string m_strRecordError;
    bool m_bStarted = false;
    // DVD places told before Started(), which prints and clears them.
    std::string m_early;

private:
    CLavPlayer& m_player;
};

// Takes a whole decimal number from 0 to 1000000. "12x" fails because end stops at the x, and a
// number too large for long is clamped by strtol and then fails the range test. On failure out
// keeps its value.
bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// A DVD's VIDEO_TS folder: the folder itself or the one inside it; empty when neither.
std::string DvdFolderOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!IsFolder(path)) return {};
    const std::size_t slash = path.find_last_of('/');
    // Compares only the last path component, in exact case. "/mnt/d/VIDEO_TS/" has lost its slash
    // above, matches and gets one slash back; a bare "VIDEO_TS" has no slash and is compared from
    // position 0.
    if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "VIDEO_TS") == 0) return path + "/";
    if (IsFolder(path + "/VIDEO_TS")) return path + "/VIDEO_TS/";
    return {};
}

// Checks all arguments first, then installs the message hooks, starts the player and polls it.
// Until the hooks are in place an error may return directly; after that, each path has to run down
// to the end, where they are put back.
int Play(const std::vector<std::string>& args) {
    // -1 means the option was not given, since 0 is a valid value for --seek and --seconds.
    int nSeconds = -1, nSeek = -1, nTrack = -1, nAudioTrack = -1;
    double dSpeed = 1.0;
    std::string target, record;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option that comes last has no value; it fails this test, starts with a dash and so
        // ends in the usage text.
        if ((args[i] == "--seconds" || args[i] == "--seek" || args[i] == "--track" || args[i] == "--audio-track") &&
            i + 1 < args.size()) {
            int& slot = args[i] == "--seconds" ? nSeconds
                        : args[i] == "--seek"  ? nSeek
                        : args[i] == "--track" ? nTrack
                                               : nAudioTrack;
            if (!ParseInt(args[i + 1], slot)) return ToolFail("play: " + args[i] + " needs a number");
            ++i;
        } else if (args[i] == "--speed" && i + 1 < args.size()) {
            char* end = nullptr;
            dSpeed = std::strtod(args[i + 1].c_str(), &end);
            // Written as a negated range so that "nan", which strtod accepts, is refused too:
            // comparisons with it are false.
            if (args[i + 1].empty() || *end || !(dSpeed >= CLavPlayer::kMinRate && dSpeed <= CLavPlayer::kMaxRate))
                return ToolFail("play: --speed takes 0.5 to 2");
            ++i;
        } else if (args[i] == "--record" && i + 1 < args.size() && !args[i + 1].empty()) {
            record = args[++i];
        } else if (target.empty() && (args[i].empty() || args[i][0] != '-')) {
            // The first argument without a dash is the target, a second one gives the usage text.
            // An empty argument gets here as well but leaves target empty, which is refused after
            // the loop.
            target = args[i];
        } else {
            return ToolFail(ToolUsage("play"));
        }
    }
    if (target.empty()) return ToolFail(ToolUsage("play"));
    if (nSeek > 1000) return ToolFail("play: --seek takes 0 to 1000");
    // The -1 of a missing option passes both tests, so only a given number is refused.
    if (nTrack == 0 || nTrack > 99) return ToolFail("play: --track takes 1 to 99");
    if (nAudioTrack == 0) return ToolFail("play: --audio-track counts from 1");
    // What the target is: a DVD folder, a CD track (a .cda path, or a disc with --track), else media.
    const std::string dvd = DvdFolderOf(target);
    std::string track;
    if (dvd.empty() && nTrack > 0) {
        char name[16];
        // With nTrack at most 99 the name has 12 characters, such as "/Track07.cda", and fits the
        // buffer with its terminator.
        std::snprintf(name, sizeof name, "/Track%02d.cda", nTrack);
        // Drops one trailing slash before joining: "/media/cd/" with track 7 gives
        // "/media/cd/Track07.cda".
        track = (target.size() > 1 && target.back() == '/' ? target.substr(0, target.size() - 1) : target) + name;
    } else if (dvd.empty() && target.find(".cda") != std::string::npos) {
        track = target;
    }
    // A cue sheet without --track plays as a disc does, track after track.
    std::vector<std::string> playlist;
    if (dvd.empty() && track.empty() && IsCueSheetPath(target)) {
        CString strError;
        if (!CheckCueSheet(CString::FromUtf8(target), strError)) return ToolFail(strError.ToUtf8());
        std::vector<CFindEntry> entries;
        ListFolderEntries(CString::FromUtf8(target), entries);
        for (const CFindEntry& entry : entries) playlist.push_back(target + "/" + entry.strName.ToUtf8());
        if (playlist.empty()) return ToolFail("play: " + target + " holds no audio track");
        // The first track starts like a single CD track; the loop below starts the others.
        track = playlist.front();
    }
    if (!dvd.empty() && nTrack > 0) return ToolFail("play: --track is for audio CDs");
    // A recording never replaces a file (a device such as /dev/null is written to as it is).
    struct stat recordStat {};
    const bool bRecordExists = !record.empty() && ::stat(record.c_str(), &recordStat) == 0;
    if (bRecordExists && (S_ISREG(recordStat.st_mode) || S_ISDIR(recordStat.st_mode)))
        return ToolFail("play: " + record + " exists");

    // The filters live beside the tool; the settings file (sinks) is read from the current folder.
    CKorvoApp app;
    app.m_strStartupDir = GetModuleFolder();
    std::string failure;
    // Keeps the first box's text, as later ones may only follow from it, and answers OK so that
    // nothing waits for a user. The handler refers to the local failure, so it must be taken out
    // before Play returns.
    MessageBoxHandler previous = SetMessageBoxHandler([&failure](const MessageBoxRequest& r) {
        if (failure.empty()) failure = r.strText.ToUtf8();
        return IDOK;
    });
    // In place before the player starts, so that events posted during the start are counted.
    PostMessageFn previousPost = SetPostMessageImpl(&ToolPostMessage);

    // The frame holds a reference to the player, so the player is declared first and destroyed
    // last.
    CLavPlayer player;
    CToolFrame frame(player);
    int result = 0;
    // A DVD folder wins over a CD track, and a track over plain media. The CD starts at volume 50.
    const BOOL bStarted = !dvd.empty()     ? player.PlayDvdLav(CString::FromUtf8(dvd), &frame)
                          : !track.empty() ? player.PlayCdLav(CString::FromUtf8(track), &frame, 50)
                                           : player.PlayFileLav(CString(target.c_str()), &frame);
    std::size_t nPlaying = 0;  // in the playlist
    // Prints nothing unless a cue sheet filled the playlist, so nPlaying is used as an index only
    // when there are entries.
    auto reportTrack = [&] {
        if (playlist.empty()) return;
        const std::string name = playlist[nPlaying].substr(playlist[nPlaying].find_last_of('/') + 1);
        const CString title = GetCdTrackTitle(CString::FromUtf8(playlist[nPlaying]));
        std::printf("track=%s title=%s\n", name.c_str(), title.ToUtf8().c_str());
    };
    if (!bStarted) {
        // The box's text, with the cause where one is known.
        if (!player.GetFailureText().IsEmpty()) failure = player.GetFailureText().ToUtf8();
        result = ToolFail(failure.empty() ? "play: playback failed" : failure);
    } else {
        // Several posts lead to one HandleGraphEvents call. exchange reads and clears the counter
        // in one step, and before handling, so an event posted meanwhile is kept for the next
        // round.
        auto pump = [&] {
            PumpGraphMessages();
            if (g_graphEvents.exchange(0) > 0) player.HandleGraphEvents(&frame);
        };
        // A DVD says what plays once its first-play program has run: a title has its length.
        LONGLONG nDuration = player.GetDuration() / 10000000;
        if (player.IsDvdGraph()) {
            // Bounds the wait, so that a disc that never leaves its first-play program still gets
            // its first line after ten seconds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!frame.m_bStopped && player.GetDvdDomain() <= DVD_DOMAIN_FirstPlay &&
                   std::chrono::steady_clock::now() < until) {
                pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Outside a title, in a menu for instance, the duration is reported as 0.
            nDuration = player.GetDvdDomain() == DVD_DOMAIN_Title ? player.GetDvdTitleLength() : 0;
        }
        reportTrack();
        std::printf("video=%d audio=%d duration=%lld\n", player.HasVideo() ? 1 : 0, player.HasAudio() ? 1 : 0,
                    static_cast<long long>(nDuration));
        std::fflush(stdout);
        // Must follow the video= line: from here on DVD places are printed directly.
        frame.Started();
        // On a DVD the seek is inside the title that plays, once it plays.
        bool bSeekPending = nSeek >= 0;
        // Tried once here and again after each pump, because a DVD may still be in a menu. The
        // pending flag is cleared before the seek, so a refused seek is not repeated.
        auto seekWhenPlaying = [&] {
            if (!bSeekPending || frame.m_bStopped) return;
            if (player.IsDvdGraph() && (player.GetDvdDomain() != DVD_DOMAIN_Title || player.GetDvdTitleLength() == 0))
                return;
            bSeekPending = false;
            int s = 0;
            if (player.SeekStep(nSeek, s)) {
                std::printf("seek=%d seconds=%d\n", nSeek, s);
                std::fflush(stdout);
            }
        };
        seekWhenPlaying();
        // The command line counts sound tracks from 1 and the player from 0: --audio-track 2
        // selects index 1.
        if (nAudioTrack > 0 && !frame.m_bStopped) {
            if (player.SetAudioTrack(nAudioTrack - 1)) {
                std::printf("audio-track=%d %s\n", nAudioTrack,
                            player.GetAudioTrackText(nAudioTrack - 1).ToUtf8().c_str());
                std::fflush(stdout);
            } else {
                failure = "play: no sound track " + std::to_string(nAudioTrack) + " to choose (the media has " +
                          std::to_string(player.GetAudioTrackCount()) + ")";
                // Setting the flag skips the loop but still runs the clean-up and error report
                // after it.
                frame.m_bStopped = true;
            }
        }
        // The exact comparison works because 1.0 is the untouched default and "--speed 1" parses
        // to the same value; in both cases SetRate is not called.
        if (dSpeed != 1.0 && !frame.m_bStopped) {
            if (player.SetRate(dSpeed)) {
                // Prints the rate the player reports, which need not be the text that was typed.
                std::printf("speed=%g\n", player.GetRate());
                std::fflush(stdout);
            } else {
                failure = "play: the speed of this media cannot change (a live stream or a DVD)";
                frame.m_bStopped = true;
            }
        }
        if (!record.empty()) {
            CString strError;
            if (!player.CanRecord()) {
                failure = "play: this stream cannot be recorded";
                frame.m_bStopped = true;
            } else if (!player.StartRecording(CString::FromUtf8(record), bRecordExists ? FALSE : TRUE, &frame,
                                              strError)) {
                failure = "play: cannot record into " + record + ": " + strError.ToUtf8();
                frame.m_bStopped = true;
            } else {
                std::printf("recording=%s type=%s\n", record.c_str(), player.GetRecordExt().ToUtf8().c_str());
                std::fflush(stdout);
            }
        }
        // --seconds counts from here, so the DVD wait and the options above do not use it up. It
        // is not restarted for a new track and thus limits the whole playlist.
        auto start = std::chrono::steady_clock::now();
        auto nextReport = start + std::chrono::seconds(1);
        while (!frame.m_bStopped) {
            pump();
            seekWhenPlaying();
            // Goes on only after a natural end with a track left. With three tracks, index 2 gives
            // 2 + 1 < 3, which is false, and the loop ends with m_bComplete still set.
            if (frame.m_bStopped && frame.m_bComplete && nPlaying + 1 < playlist.size()) {
                // The next track, at the volume the last one had.
                frame.m_bStopped = frame.m_bComplete = false;
                ++nPlaying;
                if (!player.PlayCdLav(CString::FromUtf8(playlist[nPlaying]), &frame, player.GetVolume())) {
                    if (!player.GetFailureText().IsEmpty()) failure = player.GetFailureText().ToUtf8();
                    // m_bComplete was cleared above, so a track that fails to start does not print
                    // "complete".
                    break;
                }
                reportTrack();
                std::printf("video=%d audio=%d duration=%lld\n", player.HasVideo() ? 1 : 0, player.HasAudio() ? 1 : 0,
                            static_cast<long long>(player.GetDuration() / 10000000));
                std::fflush(stdout);
            }
            if (frame.m_bStopped) break;
            auto now = std::chrono::steady_clock::now();
            if (now >= nextReport) {
                int permille = 0, secs = 0;
                if (player.GetProgress(permille, secs)) std::printf("progress=%d seconds=%d\n", permille, secs);
                std::fflush(stdout);
                // Adds to the planned time instead of the current one, so the 20 ms sleeps do not
                // make the reports drift.
                nextReport += std::chrono::seconds(1);
            }
            // -1 means no limit, while 0 stops in the first round. Reaching the limit is not an
            // error, but "complete" is not printed either.
            if (nSeconds >= 0 && now - start >= std::chrono::seconds(nSeconds)) {
                player.CleanPlayback();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Comes before the error texts are read, so that a recording failure told while closing
        // still counts.
        player.CleanPlayback();
        if (frame.m_bComplete) std::printf("complete\n");
        // The earliest known cause wins: a refused option or a box, then lost playback, then a
        // failed recording.
        if (failure.empty() && !frame.m_strLost.empty()) failure = frame.m_strLost;
        if (failure.empty() && !frame.m_strRecordError.empty())
            failure = "play: recording failed: " + frame.m_strRecordError;
        if (!failure.empty()) result = ToolFail(failure);
    }
    // Also covers a start that failed. The hooks are put back only after this, so posts and boxes
    // raised while closing still reach them.
    player.CleanPlayback();
    SetPostMessageImpl(previousPost);
    SetMessageBoxHandler(previous);
    return result;
}

}  // namespace

KORVO_TOOL_COMMAND(play, "play", Play);
