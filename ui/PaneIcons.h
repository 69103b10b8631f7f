#pragma once
// The panes' 16 x 16 icons, drawn at start: 141 green triangle (media item), 142 yellow
// triangle (topic), 143 yellow folder (topic of files, disc folder), 145 compact disc,
// 150 drive box.

class wxImageList;

/// A new image list holding the icons of the given resource ids, in order.
wxImageList* MakePaneImageList(const int* ids, int count);
