// The update check's version file on arbitrary bytes: an answer only from a file that fits,
// and a newer release only with a number of the release form.

#include "net/UpdateCheck.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString input = WriteInput("version", data, size);
    for (const char16_t* local : {u"0.9.0.0", u"1.2.3.4", u"12.0.0.0"}) {
        CString text;
        VersionFileResult r = ReadVersionFile(input, local, text);
        if (size > 20) Check(r == versionUnreadable, "a file over 20 bytes was read");
        if (r == versionNewer) {
            Check(text.GetLength() == 7, "newer without a release number");
            for (int i : {0, 2, 4, 6}) Check(text[i] >= u'0' && text[i] <= u'9', "newer with a non-digit");
        }
    }
    return 0;
}
