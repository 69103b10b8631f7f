#pragma once
// How the windows reach the main frame and its player.

#if __has_include("playback/LavPlayer.h")
#include "playback/LavPlayer.h"
#define KORVO_HAVE_PLAYER 1
#else
class CLavPlayer;
#endif

class CMainFrame;

/// The application's main window when it is a CMainFrame, else null.
CMainFrame* GetMainFrame();
/// The main frame's player, or null.
CLavPlayer* GetPlayer();
