#pragma once
// Auto-repeat of held keys. wxGTK leaves wxKeyEvent::IsAutoRepeat unreliable, so the layer
// watches every key press and release and tells a repeat (the key was still held) itself.

class wxKeyEvent;

/// Starts watching key presses and releases application-wide (InstallWindowLayer does this).
void InstallKeyRepeatTracker();
/// True when this press (a char-hook or key-down event) comes while the key is still held.
bool IsKeyRepeat(const wxKeyEvent& event);
