// The server-list parser on arbitrary answers: every entry is "https://", four characters and
// the API domain, entries are distinct, and the count is what was returned.

#include "radio/RadioBrowseDb.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString path = WriteInput("radio-servers", data, size);
    const CString domain = u"api.radio-browser.info";
    CString err;
    CStringArray servers;
    int n = CRadioBrowseDb::ParseServerFile(path, domain, &err, &servers);
    Check(n == servers.GetSize(), "the count is the list's size");
    Check(n > 0 || !err.IsEmpty(), "a failure has a text");
    Check(size <= 2048 || n == 0, "long answers are refused");
    for (INT_PTR i = 0; i < servers.GetSize(); ++i) {
        const CString& s = servers[i];
        Check(s.GetLength() == 8 + 4 + domain.GetLength(), "https:// + 4 characters + domain");
        Check(s.Left(8) == u"https://" && s.Right(domain.GetLength()) == domain, "the shape of a mirror");
        for (INT_PTR j = 0; j < i; ++j) Check(servers[j] != s, "entries are distinct");
    }
    return 0;
}
