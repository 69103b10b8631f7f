// The station-list scanner on arbitrary bytes: fed whole and in uneven pieces it must give the
// same stations, each with a name and a URL and no control characters.

#include "radio/RadioBrowseDb.h"
#include "radio/StationScanner.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

namespace {
bool Same(const CStation& a, const CStation& b) {
    return a.m_strName == b.m_strName && a.m_strUrl == b.m_strUrl && a.m_strCountryCode == b.m_strCountryCode &&
           a.m_strState == b.m_strState && a.m_strLanguage == b.m_strLanguage && a.m_strTags == b.m_strTags &&
           a.m_nVotes == b.m_nVotes && a.m_nClicks == b.m_nClicks;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRadioBrowseDb whole;
    CStationScanner s1(whole);
    Check(s1.Feed(data, size), "no cancel without an event");
    Check(s1.GetCount() == whole.m_stations.GetSize(), "count matches the stations");

    // Pieces of 1..64 bytes, their sizes taken from the input itself.
    CRadioBrowseDb pieces;
    CStationScanner s2(pieces);
    size_t pos = 0;
    while (pos < size) {
        size_t n = 1 + (data[pos] % 64);
        if (n > size - pos) n = size - pos;
        s2.Feed(data + pos, n);
        pos += n;
    }
    Check(pieces.m_stations.GetSize() == whole.m_stations.GetSize(), "same stations in pieces");
    for (INT_PTR i = 0; i < whole.m_stations.GetSize(); ++i) {
        const CStation& s = whole.m_stations[i];
        Check(Same(s, pieces.m_stations[i]), "same station in pieces");
        Check(!s.m_strName.IsEmpty() && !s.m_strUrl.IsEmpty(), "a station has a name and a URL");
        Check(!HasControl(s.m_strName) && !HasControl(s.m_strUrl) && !HasControl(s.m_strTags) &&
                  !HasControl(s.m_strState),
              "no control characters");
    }
    return 0;
}
