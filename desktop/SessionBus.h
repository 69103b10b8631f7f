#pragma once
// The user's session bus, when there is one to use.

#include <string>

/// True when a session bus address is known (the environment or $XDG_RUNTIME_DIR/bus). Without
/// one GIO would try to start a bus of its own, which a desktop program must never do.
bool SessionBusAvailable();
/// The desktop file's id (without ".desktop"): the application's id on the bus and in menus.
inline constexpr const char* kDesktopAppId = "org.example.korvo.Korvo";
