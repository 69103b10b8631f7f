/*
 * Remembers playback positions by path, newest first, and keeps them in a text file with one line
 * per entry: seconds, a tab, the path. Changes stay in memory until Save is called, and Load
 * replaces the whole list.
 */
#include "files/ResumeStore.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/File.h"

namespace {
// Stops this close to either end (a tenth of shorter files) start the file over next time.
constexpr int kEdgeSeconds = 10;
// A longer line is not ours (paths are at most PATH_MAX bytes).
constexpr size_t kMaxLineBytes = 8192;
}  // namespace

void CResumeStore::Load() {
    m_entries.clear();
    std::ifstream in(NativePath(m_strFile), std::ios::binary);
    std::string line;
    while (static_cast<int>(m_entries.size()) < kMaxEntries && std::getline(in, line)) {
        if (line.size() > kMaxLineBytes) continue;
        const size_t tab = line.find('\t');
        // At most nine characters may precede the tab, so the number fits an int; the path must
        // not be empty.
        if (tab == std::string::npos || tab == 0 || tab > 9 || tab + 1 >= line.size()) continue;
        char* end = nullptr;
        const long seconds = std::strtol(line.c_str(), &end, 10);
        // The number has to end exactly at the tab, which drops a line starting with "12x".
        if (end != line.c_str() + tab || seconds <= 0) continue;
        const CString path = CString::FromUtf8(line.substr(tab + 1));
        // Save writes from the front, so the first of two equal paths is the newer one and stays.
        if (Find(path) >= 0) continue;
        m_entries.push_back({path, static_cast<int>(seconds)});
    }
}

BOOL CResumeStore::Save() const {
    std::string text;
    for (const Entry& entry : m_entries) text += std::to_string(entry.nSeconds) + "\t" + entry.strPath.ToUtf8() + "\n";
    return WriteWholeFile(m_strFile, text) ? TRUE : FALSE;
}

int CResumeStore::Find(const CString& strPath) const {
    for (const Entry& entry : m_entries)
        if (entry.strPath == strPath) return entry.nSeconds;
    return -1;
}

void CResumeStore::Remember(const CString& strPath, int nSeconds) {
    // Removing the old entry first keeps each path single and moves it to the front; the resize
    // below then cuts off the oldest.
    Forget(strPath);
    m_entries.insert(m_entries.begin(), {strPath, nSeconds});
    if (static_cast<int>(m_entries.size()) > kMaxEntries) m_entries.resize(kMaxEntries);
}

BOOL CResumeStore::Forget(const CString& strPath) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.strPath == strPath; });
    if (it == m_entries.end()) return FALSE;
    m_entries.erase(it);
    return TRUE;
}

bool CResumeStore::IsWorthResuming(int nPosition, int nDuration, int nMinDuration) {
    // For 60 seconds the edge is 6, so positions 6 to 53 qualify; from 100 seconds on it stays 10.
    const int edge = std::min(kEdgeSeconds, nDuration / 10);
    return nDuration > 0 && nDuration >= nMinDuration && nPosition >= edge && nPosition < nDuration - edge;
}
