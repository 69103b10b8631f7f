#include "radio/StationChecks.h"

#include <cstdio>
#include <fstream>

#include "platform/core/File.h"

CString CStationChecks::PathBeside(const CString& strDbPath) { return strDbPath + u".checks"; }

void CStationChecks::Load(const CString& strFile, const CStationAr& stations) {
    m_ok.assign(static_cast<size_t>(stations.GetSize()), -1);
    m_known = false;
    std::ifstream in(NativePath(strFile), std::ios::binary);
    if (!in) return;
    std::unordered_map<std::string, signed char> byUrl;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != '\t') continue;
        byUrl[line.substr(2)] = static_cast<signed char>(line[0] - '0');
    }
    for (INT_PTR i = 0; i < stations.GetSize(); ++i) {
        auto it = byUrl.find(stations[i].m_strUrl.ToUtf8());
        if (it == byUrl.end()) continue;
        m_ok[static_cast<size_t>(i)] = it->second;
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
    std::string text;
    for (INT_PTR i = 0; i < stations.GetSize() && i < static_cast<INT_PTR>(verdicts.size()); ++i) {
        signed char v = verdicts[static_cast<size_t>(i)];
        if (v != 0 && v != 1) continue;
        std::string url = stations[i].m_strUrl.ToUtf8();
        if (url.empty() || url.find('\n') != std::string::npos) continue;
        text += (v ? "1\t" : "0\t") + url + "\n";
    }
    if (text.empty()) {
        std::remove(NativePath(strFile).c_str());
        return true;
    }
    return WriteWholeFile(strFile, text);
}
