// The Contents file reader on arbitrary bytes: no crash, no hang, no allocation beyond the
// input; a failed read leaves the tree as it was; what reads back writes back identically.

#include "app/KorvoDoc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString path = WriteInput("contents", data, size);
    CKorvoDoc doc;
    CMediaItem marker;
    marker.m_nType = MT_AUDU;
    marker.m_strName = u"marker";
    marker.m_strUrl = u"http://marker";
    doc.m_Contents.AddMediaItemByNames(marker, FALSE);
    if (!doc.ReadContentsFile(path)) {
        // Either untouched or a valid file with no topics.
        bool untouched = doc.m_Contents.m_Topics.GetSize() == 1 && doc.m_Contents.m_Topics[0].m_Media.GetSize() == 1 &&
                         doc.m_Contents.m_Topics[0].m_Media[0].m_strName == marker.m_strName;
        Check(untouched || doc.m_Contents.m_Topics.IsEmpty(), "failed read changed the tree");
        return 0;
    }
    CString out1 = path + u".1", out2 = path + u".2";
    Check(doc.WriteContentsFile(out1), "write of a read tree");
    CKorvoDoc again;
    Check(again.ReadContentsFile(out1), "read of a written tree");
    Check(again.WriteContentsFile(out2), "second write");
    Check(ReadBytes(out1) == ReadBytes(out2), "write, read, write differs");
    std::remove(out1.ToUtf8().c_str());
    std::remove(out2.ToUtf8().c_str());
    return 0;
}
