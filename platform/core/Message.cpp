/*
 * Forwards window messages and native window id queries to function pointers kept in three
 * atomics, so an implementation can be swapped while other threads are calling. Each call loads
 * its pointer once and tests that same copy, so a concurrent reset to null cannot slip in between.
 */
#include "platform/core/Message.h"

#include <atomic>

namespace {
std::atomic<PostMessageFn> g_post{nullptr};
std::atomic<SendMessageFn> g_send{nullptr};
std::atomic<NativeWindowIdFn> g_native{nullptr};
}  // namespace

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostMessageFn fn = g_post.load();
    return fn ? fn(hWnd, msg, wParam, lParam) : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SendMessageFn fn = g_send.load();
    return fn ? fn(hWnd, msg, wParam, lParam) : 0;
}

std::uintptr_t GetNativeWindowId(HWND hWnd) {
    NativeWindowIdFn fn = g_native.load();
    return fn ? fn(hWnd) : 0;
}

PostMessageFn SetPostMessageImpl(PostMessageFn fn) { return g_post.exchange(fn); }
SendMessageFn SetSendMessageImpl(SendMessageFn fn) { return g_send.exchange(fn); }
NativeWindowIdFn SetNativeWindowIdImpl(NativeWindowIdFn fn) { return g_native.exchange(fn); }
