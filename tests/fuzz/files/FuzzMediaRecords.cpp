// Fuzz entry: the Media Record Format reader (narrow and UTF-16 text through CStdioFileEx),
// placing the items into a Contents both ways, and writing them back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "files/MediaRecordFormat.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString name = korvo_fuzz::WriteInput("records", data, size);
    CTopicStrAliasAr aliases;
    TOPIC_STR_ALIAS rec;
    rec.strAlias = u"RADIO";
    rec.strTopic = u"Radio";
    aliases.Add(rec);

    CMediaArray items;
    BOOL any = ReadMediaRecords(name, aliases, items);
    if (any != (items.GetSize() > 0)) std::abort();
    for (const auto& item : items)
        if (!item.IsValid()) std::abort();

    CContentsTree tree;
    int count = 0;
    if (ReadMediaRecordFile(tree, name, u"Imported Media", aliases, count) != any || count != items.GetSize())
        std::abort();
    if (ReadMediaRecordFile(tree, name, CString(), aliases, count) != any) std::abort();

    // what was read writes out again, record for record
    CStdioFileEx out;
    if (any && out.Open(u"/dev/null", CFile::modeCreate | CFile::modeWrite | CFile::typeText)) {
        int written = 0;
        if (!WriteMediaRecords(tree, out, aliases, FALSE, TRUE, written) || written != count) std::abort();
        out.Close();
    }
    return 0;
}
