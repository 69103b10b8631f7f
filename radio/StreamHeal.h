#pragma once
// Saved stream items that no longer play, given a new address from the station directory.

#include <functional>
#include <vector>

#include "model/TopicArray.h"
#include "net/StreamCheck.h"
#include "radio/StationChecks.h"

class CMediaItem;
class CRadioBrowseDb;

/// The stream items (not files) of the topics and all their sub-topics, depth first.
void CollectStreamItems(CTopicArray& topics, std::vector<CMediaItem*>& items);
/// Whether an item is played from a network address rather than a local file.
bool IsStreamItem(const CMediaItem& item);

/// The directory's address for an item: the station of the same name (case and surrounding
/// spaces aside) whose address differs from the item's, preferring one that worked at the
/// directory's last check, then the most votes. Empty when there is none.
CString DirectoryUrlFor(const CRadioBrowseDb& db, const CMediaItem& item, const StationCheckFn& lastCheck = nullptr);

/// The address a checked item should get: for a dead or moved item the directory's, else for
/// a moved one its new address; empty when it keeps its own.
CString HealedUrlFor(const CRadioBrowseDb& db, const CMediaItem& item, const StreamCheckResult& result,
                     const StationCheckFn& lastCheck = nullptr);
