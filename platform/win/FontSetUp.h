#pragma once
// The font configuration (fontconfig's files and caches) read on a thread of its own while the
// program starts: the toolkit's font map otherwise starts reading it only when the first
// window asks for a font, and the window waits for it.

/// Starts the read; once, before the toolkit starts. Joined at exit.
void StartFontSetUp();
