#pragma once
// How the windows reach the main frame and its player.

#include "playback/LavPlayer.h"

class CMainFrame;

/// The application's main window when it is a CMainFrame, else null.
CMainFrame* GetMainFrame();
/// The main frame's player, or null.
CLavPlayer* GetPlayer();
