/*
 * Keeps one verdict per station in a side file and takes it back only for the same station list.
 * Save writes a stamp computed from the stations, then the marks; Load computes the stamp again
 * from its own stations and compares. Both therefore need the same stations in the same order.
 * Assign fills the same members from memory instead.
 */
#include "radio/StationChecks.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/core/File.h"

CString CStationChecks::PathBeside(const CString& strDbPath) { return strDbPath + u".checks"; }

namespace {
constexpr char kMagic[] = "korvo-station-checks 1";

// Ties a side file to the stations it was written with: their number and a hash of each
// address's length and last characters (cheap on 55,000 stations, and enough to notice a
// database written without it).
std::string Stamp(const CStationAr& stations) {
    std::uint64_t h = 1469598103934665603ull;
    for (INT_PTR i = 0; i < stations.GetSize(); ++i) {
        const CString& url = stations[i].m_strUrl;
        const int n = url.GetLength();
        h = (h ^ static_cast<std::uint64_t>(n)) * 1099511628211ull;
        // Goes backwards from the end: a length of 5 hashes positions 4 to 0, a length of 40
        // positions 39 to 28.
        for (int k = 0; k < n && k < 12; ++k) h = (h ^ static_cast<std::uint64_t>(url[n - 1 - k])) * 1099511628211ull;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %lld %016llx\n", kMagic, static_cast<long long>(stations.GetSize()),
                  static_cast<unsigned long long>(h));
    return text;
}
}  // namespace

void CStationChecks::Load(const CString& strFile, const CStationAr& stations) {
    // Reset first, so every early return below leaves all stations unknown.
    m_ok.assign(static_cast<size_t>(stations.GetSize()), -1);
    m_known = false;
    std::ifstream in(NativePath(strFile), std::ios::binary);
    if (!in) return;
    const std::string stamp = Stamp(stations);
    std::string head(stamp.size(), '\0');
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size())) || head != stamp) return;
    std::string marks(m_ok.size(), '\0');
    // Marks are read whole before one is applied; a file cut short changes nothing.
    if (!in.read(marks.data(), static_cast<std::streamsize>(marks.size()))) return;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] != '0' && marks[i] != '1') continue;
        m_ok[i] = static_cast<signed char>(marks[i] - '0');
        m_known = true;
    }
}

void CStationChecks::Assign(std::vector<signed char> verdicts) {
    m_ok = std::move(verdicts);
    m_known = false;
    for (signed char v : m_ok)
        if (v == 0 || v == 1) m_known = true;
}

bool CStationChecks::Save(const CString& strFile, const CStationAr& stations,
                          const std::vector<signed char>& verdicts) {
    // Stations beyond the end of a shorter verdict list keep '-', and surplus verdicts are
    // ignored.
    std::string marks(static_cast<size_t>(stations.GetSize()), '-');
    bool any = false;
    for (size_t i = 0; i < marks.size() && i < verdicts.size(); ++i) {
        if (verdicts[i] != 0 && verdicts[i] != 1) continue;
        marks[i] = verdicts[i] ? '1' : '0';
        any = true;
    }
    if (!any) {
        std::remove(NativePath(strFile).c_str());
        return true;
    }
    return WriteWholeFile(strFile, Stamp(stations) + marks);
}
