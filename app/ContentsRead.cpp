#include "app/ContentsRead.h"

#include <algorithm>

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
// Room made ahead for a list at most: a count a damaged file makes up may still fit its length.
constexpr int kMaxReserve = 1 << 16;
// A damaged stretch reads as records of zeros or noise. One odd record may be the user's own
// (an imported text can make a topic without a name); this many in a row are damage.
constexpr int kInvalidRun = 3;

// Every topic and item is checked as it is read; a run of invalid ones ends the read.
class CRecordCheck {
public:
    void Topic(CArchive& ar, const CTopic& topic) {
        Count(ar, !topic.m_Path.IsEmpty() && !topic.GetName().IsEmpty() && IsKnownType(topic.m_nType));
    }
    void Item(CArchive& ar, const CMediaItem& item) {
        const bool needsLocation = item.m_nType != MT_NONE;
        Count(ar,
              IsKnownType(item.m_nType) && !item.m_strName.IsEmpty() && (!needsLocation || !item.m_strUrl.IsEmpty()));
    }

private:
    static bool IsKnownType(int nType) { return nType >= MT_NONE && nType <= MT_AUDF; }
    void Count(CArchive& ar, bool bValid) {
        m_nRun = bValid ? 0 : m_nRun + 1;
        if (m_nRun >= kInvalidRun) AfxThrowArchiveException(CArchiveException::badSchema, ar.GetFile()->GetFilePath());
    }
    int m_nRun = 0;
};

template <typename Vec>
void ReserveFor(Vec& v, int n) {
    if (n > 0) v.reserve(static_cast<size_t>(std::min(n, kMaxReserve)));
}

void ReadTopicList(CArchive& ar, const CTopicStrAliasAr& aliases, CTopicArray& list, int nDepth, CRecordCheck& check);

// Every element is built in place in its reserved array: the only allocations are the strings.
void ReadTopic(CArchive& ar, const CTopicStrAliasAr& aliases, CTopic& topic, int nDepth, CRecordCheck& check) {
    int steps = ReadArchiveCount(ar, kMinStep);
    auto& path = topic.m_Path.vec();
    ReserveFor(path, steps);
    for (int i = 0; i < steps; ++i) {
        CNodeItem& step = path.emplace_back();
        ar >> step.m_strName;
        aliases.ReplaceAliasWithTopic(step.m_strName);
        ar >> step.m_nIndex;
    }
    ar >> topic.m_nType;
    check.Topic(ar, topic);
    int items = ReadArchiveCount(ar, kMinItem);
    auto& media = topic.m_Media.vec();
    ReserveFor(media, items);
    for (int i = 0; i < items; ++i) {
        CMediaItem& item = media.emplace_back();
        ar >> item.m_nType >> item.m_strName >> item.m_strUrl;
        int names = ReadArchiveCount(ar, kMinString);
        auto& topicNames = item.m_TopicNames.vec();
        ReserveFor(topicNames, names);
        for (int k = 0; k < names; ++k) {
            CString& name = topicNames.emplace_back();
            ar >> name;
            aliases.ReplaceAliasWithTopic(name);
        }
        ar >> item.m_bFavorite;
        check.Item(ar, item);
    }
    ReadTopicList(ar, aliases, topic.m_Children, nDepth + 1, check);
}

void ReadTopicList(CArchive& ar, const CTopicStrAliasAr& aliases, CTopicArray& list, int nDepth, CRecordCheck& check) {
    int n = ReadArchiveCount(ar, kMinTopic);
    if (n > 0 && nDepth >= kMaxDepth)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.GetFile()->GetFilePath());
    ReserveFor(list.vec(), n);
    for (int i = 0; i < n; ++i) ReadTopic(ar, aliases, list.vec().emplace_back(), nDepth, check);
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
        CRecordCheck check;
        ReadTopicList(ar, aliases, m_Topics, 0, check);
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
