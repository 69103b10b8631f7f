#pragma once
// Window messages between windows and threads. The core posts through these seams; the window
// layer installs the real implementations (wx), tests install recording ones.

#include <cstdint>

#include "platform/core/Types.h"

constexpr UINT WM_USER = 0x0400;

// The program's messages.
constexpr UINT UM_GRAPH_EVENT = WM_USER + 101;
/// The player's opening worker has ended: the frame lets the player finish the graph.
constexpr UINT UM_OPEN_DONE = WM_USER + 102;
constexpr UINT UM_PLAY_FILE = WM_USER + 104;
constexpr UINT UM_STOP = WM_USER + 105;
constexpr UINT UM_TOGGLE_PAUSE = WM_USER + 106;
constexpr UINT UM_SEEK_DRAG = WM_USER + 107;
constexpr UINT UM_SEEK_STEP = WM_USER + 108;
constexpr UINT UM_SET_VOLUME = WM_USER + 109;
constexpr UINT UM_TOGGLE_MUTE = WM_USER + 110;
constexpr UINT UM_PLAY_DVD = WM_USER + 111;
constexpr UINT UM_PLAY_CD = WM_USER + 112;
constexpr UINT UM_TOGGLE_RECORD = WM_USER + 113;
constexpr UINT UM_BAR_STARTED = WM_USER + 120;
constexpr UINT UM_BAR_STOPPED = WM_USER + 121;
constexpr UINT UM_BAR_PAUSED = WM_USER + 122;
constexpr UINT UM_BAR_PROGRESS = WM_USER + 123;
constexpr UINT UM_BAR_VOLUME = WM_USER + 124;
constexpr UINT UM_BAR_MUTED = WM_USER + 125;
constexpr UINT UM_BAR_RECORDING = WM_USER + 126;
constexpr UINT UM_SHOW_LEFT_PANE = WM_USER + 130;
constexpr UINT UM_LIST_FIT_COLUMNS = WM_USER + 131;
constexpr UINT UM_DVD_INFO = WM_USER + 133;
constexpr UINT UM_STATUS_TEXT = WM_USER + 140;
constexpr UINT UM_PROGRESS_POS = WM_USER + 141;
constexpr UINT UM_PROGRESS_RANGE = WM_USER + 142;
constexpr UINT UM_STATIONS_FAILED = WM_USER + 143;
constexpr UINT UM_STATIONS_BUILT = WM_USER + 144;
constexpr UINT UM_UPDATE_FINISHED = WM_USER + 145;

using PostMessageFn = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using SendMessageFn = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using NativeWindowIdFn = std::uintptr_t (*)(HWND);

/// Queues a message to the window's thread; FALSE when the window is gone (or no window layer).
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
/// Runs the window's handler at once on the user-interface thread; 0 without a window layer.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
/// The native (X11) window id behind a handle, 0 when none: video embeds there.
std::uintptr_t GetNativeWindowId(HWND hWnd);

/// Installs the implementations; each returns the previous one.
PostMessageFn SetPostMessageImpl(PostMessageFn fn);
SendMessageFn SetSendMessageImpl(SendMessageFn fn);
NativeWindowIdFn SetNativeWindowIdImpl(NativeWindowIdFn fn);
