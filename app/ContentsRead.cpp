#include "app/ContentsRead.h"

#include "platform/core/Archive.h"

namespace {
// Smallest encodings, for checking a count against the bytes that are left.
constexpr ULONGLONG kMinStep = 1 + 4;              // empty 8-bit string, index
constexpr ULONGLONG kMinItem = 4 + 1 + 1 + 4 + 4;  // type, name, URL, topic count, favourite
constexpr ULONGLONG kMinTopic = 4 + 4 + 4 + 4;     // path count, type, item count, child count
constexpr ULONGLONG kMinString = 1;
// Deeper nesting than any library has would only exhaust the stack.
constexpr int kMaxDepth = 1000;
// The Contents file is read in large blocks: a library of many items is megabytes.
constexpr int kContentsBuffer = 1 << 18;

void ReadTopicList(CArchive& ar, const CTopicStrAliasAr& aliases, CTopicArray& list, int nDepth);

// Every element is built in place in its reserved array: the only allocations are the strings.
void ReadTopic(CArchive& ar, const CTopicStrAliasAr& aliases, CTopic& topic, int nDepth) {
    int steps = ReadArchiveCount(ar, kMinStep);
    auto& path = topic.m_Path.vec();
    if (steps > 0) path.reserve(static_cast<size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        CNodeItem& step = path.emplace_back();
        ar >> step.m_strName;
        aliases.ReplaceAliasWithTopic(step.m_strName);
        ar >> step.m_nIndex;
    }
    ar >> topic.m_nType;
    int items = ReadArchiveCount(ar, kMinItem);
    auto& media = topic.m_Media.vec();
    if (items > 0) media.reserve(static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        CMediaItem& item = media.emplace_back();
        ar >> item.m_nType >> item.m_strName >> item.m_strUrl;
        int names = ReadArchiveCount(ar, kMinString);
        auto& topicNames = item.m_TopicNames.vec();
        if (names > 0) topicNames.reserve(static_cast<size_t>(names));
        for (int k = 0; k < names; ++k) {
            CString& name = topicNames.emplace_back();
            ar >> name;
            aliases.ReplaceAliasWithTopic(name);
        }
        ar >> item.m_bFavorite;
    }
    ReadTopicList(ar, aliases, topic.m_Children, nDepth + 1);
}

void ReadTopicList(CArchive& ar, const CTopicStrAliasAr& aliases, CTopicArray& list, int nDepth) {
    int n = ReadArchiveCount(ar, kMinTopic);
    if (n > 0 && nDepth >= kMaxDepth)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.GetFile()->GetFilePath());
    for (int i = 0; i < n; ++i) ReadTopic(ar, aliases, list.vec().emplace_back(), nDepth);
}
}  // namespace

void CContentsRead::Read(const CString& path, const CTopicStrAliasAr& aliases) {
    m_Topics.RemoveAll();
    m_strWhy.Empty();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &m_openError)) {
        m_result = cannotOpen;
        return;
    }
    try {
        if (file.GetLength() == 0) {
            m_result = emptyFile;
            return;
        }
        CArchive ar(&file, CArchive::load, kContentsBuffer);
        int version;
        ar >> version;
        if (version != 1) {
            m_result = badVersion;
            return;
        }
        ReadTopicList(ar, aliases, m_Topics, 0);
        ar.Close();
        file.Close();
        m_result = readOk;
    } catch (CException& e) {
        file.Abort();
        m_Topics.RemoveAll();
        if (!e.GetErrorMessage(m_strWhy)) m_strWhy.Empty();
        m_result = damaged;
    }
}
