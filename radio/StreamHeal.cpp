/*
 * Finds a new address for a saved stream by matching its name against the station directory.
 * HealedUrlFor asks DirectoryUrlFor first and falls back on the target a moved stream reported; an
 * empty string means no change. CollectStreamItems gathers pointers into the topics' own media
 * arrays, so the list is good only until those arrays change.
 */
#include "radio/StreamHeal.h"

#include "model/MediaItem.h"
#include "model/Topic.h"
#include "radio/RadioBrowseDb.h"

namespace {
CString Key(const CString& name) {
    CString k = name;
    k.Trim();
    k.MakeLower();
    return k;
}
}  // namespace

bool IsStreamItem(const CMediaItem& item) {
    // Above 0, not at 0: something has to stand before the "://" as the scheme.
    return item.m_nType != MT_VIDF && item.m_nType != MT_AUDF && item.m_strUrl.Find(u"://") > 0;
}

void CollectStreamItems(CTopicArray& topics, std::vector<CMediaItem*>& items) {
    for (CTopic& topic : topics) {
        for (CMediaItem& item : topic.m_Media)
            if (IsStreamItem(item)) items.push_back(&item);
        CollectStreamItems(topic.m_Children, items);
    }
}

CString DirectoryUrlFor(const CRadioBrowseDb& db, const CMediaItem& item, const StationCheckFn& lastCheck) {
    const CString name = Key(item.m_strName);
    if (name.IsEmpty()) return CString();
    INT_PTR best = -1;
    int bestOk = -2;
    for (INT_PTR i = 0; i < db.m_stations.GetSize(); ++i) {
        const CStation& s = db.m_stations[i];
        if (s.m_strUrl.IsEmpty() || s.m_strUrl == item.m_strUrl || Key(s.m_strName) != name) continue;
        // a station known to work beats one not known, which beats one known broken
        int ok = lastCheck ? lastCheck(i) : -1;
        // Results 1, -1 and anything else rank 1, 0 and -1; without lastCheck each station ranks
        // 0, so votes decide and the first of equals stays.
        int rank = ok == 1 ? 1 : ok == -1 ? 0 : -1;
        if (best < 0 || rank > bestOk || (rank == bestOk && s.m_nVotes > db.m_stations[best].m_nVotes)) {
            best = i;
            bestOk = rank;
        }
    }
    return best < 0 ? CString() : db.m_stations[best].m_strUrl;
}

CString HealedUrlFor(const CRadioBrowseDb& db, const CMediaItem& item, const StreamCheckResult& result,
                     const StationCheckFn& lastCheck) {
    if (result.state != StreamState::dead && result.state != StreamState::moved) return CString();
    CString url = DirectoryUrlFor(db, item, lastCheck);
    if (url.IsEmpty() && result.state == StreamState::moved && result.strTarget != item.m_strUrl)
        url = result.strTarget;
    return url;
}
