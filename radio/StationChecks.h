#pragma once
// The directory's own verdict on its stations (the station list's lastcheckok), kept in a
// file beside the station database: a line that ties it to the database's stations, then one
// mark per station in their order ('1' worked, '0' failed, '-' not said). It is written with
// the database, so the order is the database's; a side file of other stations is ignored. The
// database file itself stays as it is.

#include <string>
#include <vector>

#include <functional>

#include "radio/Station.h"

/// Whether the directory found station i working at its own last check: 1 yes, 0 no, -1 not
/// known.
using StationCheckFn = std::function<int(INT_PTR stationIndex)>;

class CStationChecks {
public:
    /// The side file of a station database file: its path with ".checks" added.
    static CString PathBeside(const CString& strDbPath);

    /// Reads the side file written with these stations; a missing or unreadable one, or one
    /// written with other stations, leaves every station unknown.
    void Load(const CString& strFile, const CStationAr& stations);
    /// Takes verdicts in the stations' order (shorter: the rest unknown).
    void Assign(std::vector<signed char> verdicts);
    /// Writes the verdicts of the stations safely; a list without any removes the file.
    static bool Save(const CString& strFile, const CStationAr& stations, const std::vector<signed char>& verdicts);

    /// 1 worked, 0 failed, -1 not known, for station i of the array given to Load.
    int Get(INT_PTR i) const { return i >= 0 && i < static_cast<INT_PTR>(m_ok.size()) ? m_ok[i] : -1; }
    StationCheckFn Fn() const {
        return [this](INT_PTR i) { return Get(i); };
    }
    bool IsKnown() const { return m_known; }
    const std::vector<signed char>& Verdicts() const { return m_ok; }

private:
    std::vector<signed char> m_ok;
    bool m_known = false;
};
