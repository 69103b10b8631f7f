// The country and language reference lists on arbitrary bytes: every line with a comma is one
// entry, and the lookups the update makes with them stay in bounds.

#include <string>

#include "platform/core/Program.h"
#include "radio/RadioBrowseDb.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

namespace {
CString g_folder;
CString Folder() { return g_folder; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString input = WriteInput("reference", data, size);
    if (g_folder.IsEmpty()) {
        g_folder = input + u".d";
        korvo_test::fs::create_directories(g_folder.ToUtf8());
        SetProgramFolderImpl(&Folder);
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"RadioBrowse_CC.txt", "RadioBrowse_LC.txt"})
        korvo_test::WriteFile(korvo_test::fs::path(g_folder.ToUtf8()) / name, bytes);
    CRadioBrowseDb db;
    const int countries = db.BuildCountryCodesArray();
    const int languages = db.BuildLanguageCodesArray();
    Check(countries == db.m_countries.GetSize(), "country count");
    Check(languages == db.m_languages.GetSize(), "language count");
    for (const CLanguageCode& l : db.m_languages) {
        CString code;
        db.FindLanguageCode(l.m_strName, code);
        db.FindLanguageCode(l.m_strCode, code);
    }
    return 0;
}
