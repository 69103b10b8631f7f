#pragma once
// "Check Streams" in the window: one run at a time on workers, its progress in the status bar,
// the outcomes in the list pane's row icons, and the directory's addresses for the dead and
// moved items, each change shown before it is made.

#include <vector>

#include "app/KorvoDoc.h"

class wxImageList;
class CWnd;

namespace streamchecks {

/// The stream items of a topic and its sub-topics, or of the favourites, with their topics.
struct CheckedItem {
    CNodeArray path;
    CMediaItem item;
};
std::vector<CheckedItem> ItemsOfTopic(const CKorvoDoc& doc, const CNodeArray& path);
std::vector<CheckedItem> ItemsOfFavorites(const CKorvoDoc& doc);

/// Starts checking; FALSE when a run is going or there is nothing to check (the status bar says).
bool Start(std::vector<CheckedItem> items);
bool IsRunning();
void Cancel();
/// Waits for a run's workers to end (the window is going).
void Shutdown();

/// Adds the row icons of the three states to the list's image list; the index of the first.
int AddStateImages(wxImageList* pImages);
/// The row icon of an address (0 alive, 1 dead, 2 moved, -1 never checked), from the first.
int StateImageOffset(const CString& url);

/// The address the directory offers an item that was found dead or moved; empty: none.
CString OfferedUrl(CKorvoDoc& doc, const CMediaItem& item);
/// "Use the directory's URL": shows old -> new, changes the item when the user agrees.
void UseDirectoryUrl(CKorvoDoc& doc, const CNodeArray& path, const CMediaItem& item);
/// "Update all": the same for every item of the list, all in one question.
void UpdateAll(CKorvoDoc& doc, const std::vector<CheckedItem>& items);
/// Whether any of the items has an address to offer.
bool AnyOffered(CKorvoDoc& doc, const std::vector<CheckedItem>& items);

}  // namespace streamchecks
