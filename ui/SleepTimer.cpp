/*
 * Counts down to a set end time and tells the caller when to lower the volume and when to stop.
 */
#include "ui/SleepTimer.h"

void CSleepTimer::Set(int nMinutes, Clock::time_point now, int nMinuteSeconds) {
    m_nMinutes = nMinutes > 0 ? nMinutes : 0;
    m_end = now + std::chrono::seconds(static_cast<long long>(m_nMinutes) * nMinuteSeconds);
    m_nFadeFrom = -1;
}

CSleepTimer::Action CSleepTimer::Tick(Clock::time_point now, int nVolume, int& nNewVolume) {
    if (!IsOn()) return None;
    const auto left = std::chrono::duration<double>(m_end - now).count();
    if (left <= 0) {
        nNewVolume = m_nFadeFrom >= 0 ? m_nFadeFrom : nVolume;
        Set(0, now);
        return Stop;
    }
    if (left > kFadeSeconds) return None;
    if (m_nFadeFrom < 0) m_nFadeFrom = nVolume;
    // The fade is linear from the volume it began at: from 80, with 4 of 10 seconds left, it gives
    // 32.
    nNewVolume = static_cast<int>(m_nFadeFrom * left / kFadeSeconds);
    return Fade;
}
