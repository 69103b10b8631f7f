#pragma once
// The media-player interface of the desktop (MPRIS 2: org.mpris.MediaPlayer2 and its .Player)
// on the session bus, through which media keys and sound menus see and control the player.
// The bus calls arrive on the thread that runs the default GLib main context (the
// user-interface thread) and go to a target the program supplies.

#include <cstdint>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

/// What the bus is told about the player.
struct MprisState {
    enum Status { Stopped, Paused, Playing };
    Status status = Stopped;
    std::string title;  // UTF-8; empty while nothing plays
    std::string url;    // what plays: a URL or a local path
    std::int64_t lengthUs = 0;
    std::int64_t positionUs = 0;
    double volume = 0.5;
    bool canPlay = false;
    bool canSeek = false;
    std::uint64_t track = 0;  // a new number for every start
    bool canGoNext = false;
    bool canGoPrevious = false;
    enum Loop { LoopNone, LoopTrack, LoopPlaylist };
    Loop loop = LoopNone;
    bool shuffle = false;
    double rate = 1.0;
    double minRate = 1.0;  // both 1 while the speed cannot change
    double maxRate = 1.0;
};

/// The program's side: answers and commands, called on the user-interface thread.
class IMprisTarget {
public:
    virtual ~IMprisTarget() = default;
    virtual MprisState GetMprisState() = 0;
    virtual void MprisPlay() = 0;
    virtual void MprisPause() = 0;
    virtual void MprisPlayPause() = 0;
    virtual void MprisStop() = 0;
    virtual void MprisSetVolume(double volume) = 0;
    virtual void MprisSetPosition(std::int64_t positionUs) = 0;
    virtual void MprisNext() = 0;
    virtual void MprisPrevious() = 0;
    virtual void MprisSetLoop(MprisState::Loop loop) = 0;
    virtual void MprisSetShuffle(bool bOn) = 0;
    /// A speed inside the state's minRate ... maxRate; false when it could not be set.
    virtual bool MprisSetRate(double rate) = 0;
    /// A file:// or network URI to play now (after the call has been answered).
    virtual void MprisOpenUri(const std::string& uri) = 0;
    virtual void MprisRaise() = 0;
    virtual void MprisQuit() = 0;
};

class CMprisServer {
public:
    /// Asks for the bus name when a session bus exists; works without one (does nothing).
    explicit CMprisServer(IMprisTarget& target);
    ~CMprisServer();
    CMprisServer(const CMprisServer&) = delete;
    CMprisServer& operator=(const CMprisServer&) = delete;

    /// Tells the bus which properties changed since the last time (also done four times a second).
    void Refresh();
    /// Tells the bus that the position jumped (a seek) to the one given.
    void Seeked(std::int64_t positionUs);

private:
    struct Glue;
    IMprisTarget& m_target;
    Glue* m_glue;
};
