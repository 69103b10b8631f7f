#pragma once
// The sleep timer: after the chosen minutes the volume fades out over the last seconds and
// playback stops. Pure timing; the frame ticks it and carries out what it answers.

#include <chrono>

class CSleepTimer {
public:
    using Clock = std::chrono::steady_clock;
    /// The fade before the stop.
    static constexpr int kFadeSeconds = 10;

    enum Action { None, Fade, Stop };

    /// Starts (minutes > 0) or turns off (0) the timer; a minute lasts nMinuteSeconds.
    void Set(int nMinutes, Clock::time_point now, int nMinuteSeconds = 60);
    int Minutes() const { return m_nMinutes; }
    bool IsOn() const { return m_nMinutes > 0; }
    /// What to do now: Fade with the volume to set (from nVolume when the fade begins), or Stop
    /// (the timer is then off again and the volume the fade began from is handed back).
    Action Tick(Clock::time_point now, int nVolume, int& nNewVolume);

private:
    int m_nMinutes = 0;
    Clock::time_point m_end;
    int m_nFadeFrom = -1;
};
