// The update check's version file on arbitrary bytes: an answer only from a file that fits,
// and a newer or the same release only with a number of the release form.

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
        if (r == versionNewer || r == versionLatest) {
            // An answer only from lines whose numbers are all digit "." digit "." digit "." digit.
            Check(size > 0, "an answer from an empty file");
            Check(CString(local).GetLength() == 7, "an answer for a local version not of the release form");
            Check(text.GetLength() == 7, "an answer without a release number");
            for (int i = 0; i < 7; ++i)
                Check(i % 2 == 0 ? text[i] >= u'0' && text[i] <= u'9' : text[i] == u'.',
                      "an answer with a number not of the release form");
        }
    }
    return 0;
}
