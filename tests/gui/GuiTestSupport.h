#pragma once
// Helpers shared by the GUI tests: bounded event pumping.

#include <functional>

/// Runs the event loop until done() holds or the time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
/// Handles what is pending now.
void Pump();
/// Runs the event loop for a while.
void PumpFor(int ms);
/// The default in tests: any message box is a failure (tests that expect boxes record them).
void InstallUnexpectedBoxHandler();
