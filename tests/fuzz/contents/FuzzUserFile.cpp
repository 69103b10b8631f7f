// The user settings reader on arbitrary bytes: no crash; what reads back writes back the same.

#include "app/KorvoDoc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString path = WriteInput("user", data, size);
    CKorvoDoc doc;
    if (!doc.ReadUserFile(path)) return 0;
    CString out1 = path + u".1", out2 = path + u".2";
    Check(doc.WriteUserFile(out1), "write of read settings");
    CKorvoDoc again;
    Check(again.ReadUserFile(out1), "read of written settings");
    Check(again.WriteUserFile(out2), "second write");
    Check(ReadBytes(out1) == ReadBytes(out2), "write, read, write differs");
    std::remove(out1.ToUtf8().c_str());
    std::remove(out2.ToUtf8().c_str());
    return 0;
}
