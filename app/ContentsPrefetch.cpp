/*
 * Reads the Contents file ahead on a worker thread and hands the outcome over only if a read made
 * now would start from the same file and aliases. Start records the file's stat before launching
 * the worker, which fills m_Aliases and m_read. Take must claim that read before it touches either
 * member, then compares the file and the alias table with what the worker used.
 */
#include "app/ContentsPrefetch.h"

#include "app/KorvoApp.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {
// The change time is compared too, so a rewrite of equal size whose modification time was set back
// still counts as a change.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Order counts: the same aliases in another sequence are treated as a different table.
bool SameAliases(const CTopicStrAliasAr& a, const CTopicStrAliasAr& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (a[i].strAlias != b[i].strAlias || a[i].strTopic != b[i].strTopic) return false;
    return true;
}
}  // namespace

void CContentsPrefetch::Start(const CString& path, const CString& startupDir) {
    Reset();
    m_read.m_Topics.RemoveAll();
    // Taken before the launch, so a write during the read makes Take's second stat differ.
    if (::stat(NativePath(path).c_str(), &m_before) != 0 || !S_ISREG(m_before.st_mode)) return;
    Launch(path, [this, path, startupDir] {
        m_Aliases.RemoveAll();
        m_Aliases.LoadTopicAliases(startupDir);
        m_read.Read(path, m_Aliases);
    });
}

bool CContentsPrefetch::Take(const CString& path, const CTopicStrAliasAr& aliases, CContentsRead& read) {
    if (!Claim(path)) return false;
    // a file changed since, or another alias table, is read again
    struct stat now {};
    const bool usable =
        ::stat(NativePath(path).c_str(), &now) == 0 && SameFile(m_before, now) && SameAliases(m_Aliases, aliases);
    if (usable) read = std::move(m_read);
    // Used or refused, the outcome is given out at most once.
    m_read.m_Topics.RemoveAll();
    return usable;
}

CContentsPrefetch& ContentsPrefetch() {
    static CContentsPrefetch prefetch;
    return prefetch;
}

void StartContentsPrefetch() {
    CString folder = CKorvoApp::UserDataFolderPath();
    if (!folder.IsEmpty())
        ContentsPrefetch().Start(PathJoin(folder, u"KorvoContents.dat"), GetCurrentDirectoryString());
}
