#pragma once
// Every command id of the program's menus, defined once. The menu bar's commands are listed
// with their texts and handlers in CMainFrame's command table, the context menus' in the
// tables of the tree and list panes and the video view.

#include "platform/win/FrameWnd.h"

// File
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_OPEN_URL = 32774;
constexpr UINT ID_SAVE_CONTENTS = 32781;
// (ID_APP_EXIT and ID_VIEW_STATUS_BAR are the window layer's.)
// Tools
constexpr UINT ID_TOOLS_EXPORT = 32779;
constexpr UINT ID_TOOLS_IMPORT = 32780;
constexpr UINT ID_TOOLS_UPDATE_RADIO_DATABASE = 32787;
constexpr UINT ID_TOOLS_SEARCH_RADIO_STATIONS = 32788;
// Setup
constexpr UINT ID_SETUP_FONT_LEFT_PANE = 32783;
constexpr UINT ID_SETUP_FONT_RIGHT_PANE = 32784;
constexpr UINT ID_SETUP_FOLDER_LOCATIONS = 32791;
constexpr UINT ID_SETUP_LAV = 32782;
constexpr UINT ID_SETUP_CHECK_FOR_UPDATES = 32790;
// View: the video alone on the whole screen
constexpr UINT ID_VIEW_FULL_SCREEN = 32906;
// Play: moving in the list that played, how it plays on, the speed
constexpr UINT ID_PLAY_NEXT = 32940;
constexpr UINT ID_PLAY_PREVIOUS = 32941;
constexpr UINT ID_PLAY_REPEAT_OFF = 32942;
constexpr UINT ID_PLAY_REPEAT_ONE = 32943;
constexpr UINT ID_PLAY_REPEAT_ALL = 32944;
constexpr UINT ID_PLAY_SHUFFLE = 32945;
constexpr UINT ID_PLAY_FASTER = 32946;
constexpr UINT ID_PLAY_SLOWER = 32947;
constexpr UINT ID_PLAY_NORMAL_SPEED = 32948;
constexpr UINT ID_PLAY_ON = 32949;
// The video view's context menu: subtitles off, or a track (the first kMaxSubtitleMenuTracks).
constexpr UINT ID_SUBTITLES_OFF = 32910;
constexpr UINT ID_SUBTITLES_TRACK_1 = 32911;
constexpr int kMaxSubtitleMenuTracks = 16;
// ... and a DVD title's sound tracks (a DVD has at most 8).
constexpr UINT ID_AUDIO_TRACK_1 = 32930;
constexpr int kMaxAudioMenuTracks = 8;
// The sleep timer's choices (Tools)
constexpr UINT ID_TOOLS_SLEEP_OFF = 32901;
constexpr UINT ID_TOOLS_SLEEP_15 = 32902;
constexpr UINT ID_TOOLS_SLEEP_30 = 32903;
constexpr UINT ID_TOOLS_SLEEP_60 = 32904;
constexpr UINT ID_TOOLS_SLEEP_90 = 32905;
// CD-DVD
constexpr UINT ID_CDDVD_PLAY_DVD = 32793;
constexpr UINT ID_CDDVD_DVD_NAVIGATION = 32785;
constexpr UINT ID_CDDVD_PLAY_CD = 32795;
// Help (ID_APP_ABOUT is the window layer's)
constexpr UINT ID_HELP_KORVO = 32786;
/// Routed to a handler that does nothing; on no menu.
constexpr UINT ID_NOTHING = 32773;

// The tree pane's context menu.
constexpr UINT ID_TREE_EDIT = 108;
constexpr UINT ID_TREE_DELETE = 109;
constexpr UINT ID_TREE_CANCEL = 110;
constexpr UINT ID_TREE_ADD_ROOT_TOPIC = 111;
constexpr UINT ID_TREE_MOVE_UP_DOWN = 115;
constexpr UINT ID_TREE_EXPORT_TOPIC = 117;
constexpr UINT ID_TREE_CHECK_STREAMS = 118;
constexpr UINT ID_TREE_UPDATE_ALL_STREAMS = 119;

// The list pane's context menus.
constexpr UINT ID_LIST_EDIT = 102;
constexpr UINT ID_LIST_DELETE = 103;
constexpr UINT ID_LIST_COPY_AS_TEXT = 104;
constexpr UINT ID_LIST_REMOVE_FAVORITE = 105;
constexpr UINT ID_LIST_ADD_FAVORITE = 106;
constexpr UINT ID_LIST_ADD_MEDIA_ITEM = 107;
constexpr UINT ID_LIST_ADD_TOPIC = 112;
constexpr UINT ID_LIST_ADD_FILES = 114;
constexpr UINT ID_LIST_IMPORT_PLAYLIST = 116;
constexpr UINT ID_LIST_USE_DIRECTORY_URL = 120;
