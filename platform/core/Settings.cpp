/*
 * Keeps text settings in two layers: values loaded or set on an object, and defaults shared by the
 * whole process. A lookup tries the object first, then the defaults, then the caller's fallback.
 * Each layer has its own mutex, and no function holds both at once, so they cannot deadlock.
 */
#include "platform/core/Settings.h"

#include <mutex>

#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {
// Function-local: the layers register their defaults from static initialisers.
std::mutex& DefaultsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, CString>& Defaults() {
    static std::map<std::string, CString> d;
    return d;
}
}  // namespace

CKorvoSettings& CKorvoSettings::Instance() {
    // Never deleted, so destructors of other globals may still read settings at exit. A file that
    // cannot be opened just leaves the object empty.
    static CKorvoSettings* s = [] {
        auto* p = new CKorvoSettings;
        p->Load(PathJoin(GetCurrentDirectoryString(), u"korvo.conf"));
        return p;
    }();
    return *s;
}

bool CKorvoSettings::Load(const CString& fileName) {
    CStdioFile f;
    if (!f.Open(fileName, CFile::modeRead | CFile::typeText)) return false;
    std::map<std::string, CString> read;
    CString line;
    while (f.ReadString(line)) {
        line.Trim();
        if (line.IsEmpty() || line[0] == u'#') continue;
        int eq = line.Find(u'=');
        // Lines without "=" or with nothing before it are skipped. Only the first "=" splits: "a =
        // b=c" gives key "a" and value "b=c".
        if (eq <= 0) continue;
        CString key = line.Left(eq);
        CString value = line.Mid(eq + 1);
        key.Trim();
        value.Trim();
        read[key.ToUtf8()] = value;
    }
    // The file is parsed into a local map first, so readers wait only for the merge. Keys absent
    // from the file keep their values; for a repeated key the last line wins.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [key, value] : read) m_values[key] = std::move(value);
    return true;
}

CString CKorvoSettings::Get(const char* key, const CString& fallback) const {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_values.find(key);
        if (it != m_values.end()) return it->second;
    }
    std::lock_guard<std::mutex> lock(DefaultsMutex());
    auto d = Defaults().find(key);
    return d != Defaults().end() ? d->second : fallback;
}

void CKorvoSettings::Set(const char* key, const CString& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

void CKorvoSettings::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.clear();
}

void CKorvoSettings::SetDefault(const char* key, const CString& value) {
    std::lock_guard<std::mutex> lock(DefaultsMutex());
    Defaults()[key] = value;
}
