/*
 * Works out where a recording is saved and under what name, and creates the folder on request.
 * NewRecordingPath joins a folder with the result of RecordingFileName, which cleans the station's
 * name through SafeName and appends time and extension. Only EnsureFolder changes the disk, so a
 * path can be composed before its folder exists. No state is kept here between calls; the chosen
 * folder is read from the settings each time.
 */
#include "playback/RecordingFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/core/Settings.h"
#include "platform/dshow/GstRef.h"

namespace {

constexpr std::size_t kMaxNameBytes = 120;

// Works on UTF-8 bytes: those from 0x80 up pass unchanged, so multi-byte characters survive.
// "..AC/DC " becomes "..AC-DC ", loses its dots and then its last blank, and ends as "AC-DC".
std::string SafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            out += '-';
        else if (c < 0x20 || c == 0x7F)
            out += ' ';
        else
            out += static_cast<char>(c);
    }
    // A leading dot would hide the file; leading and trailing blanks are easy to miss.
    const std::size_t first = out.find_first_not_of(" .");
    out = first == std::string::npos ? std::string() : out.substr(first);
    if (out.size() > kMaxNameBytes) {
        // out[cut] is the first byte dropped. If a two-byte character occupies bytes 119 and 120,
        // out[120] is a continuation byte, so cut moves to 119 and the whole character goes.
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        out.resize(cut);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? std::string("Recording") : out;
}

}  // namespace

CString GetMusicFolder() {
    const CString chosen = CKorvoSettings::Instance().Get(kRecordFolderKey);
    if (!chosen.IsEmpty()) return chosen;
    // The user-dirs file may have changed since it was last read.
    g_reload_user_special_dirs_cache();
    // The string belongs to GLib and must not be freed, unlike the built fallback path below.
    const char* music = g_get_user_special_dir(G_USER_DIRECTORY_MUSIC);
    // GLib hands out the home folder itself for a folder the user-dirs file switched off.
    if (music && *music && g_strcmp0(music, g_get_home_dir()) != 0) return CString::FromUtf8(music);
    GPtr<gchar> fallback(g_build_filename(g_get_home_dir(), "Music", nullptr));
    return CString::FromUtf8(fallback.get());
}

BOOL EnsureFolder(const CString& strFolder, CString& strError) {
    strError.Empty();
    const std::string folder = strFolder.ToUtf8();
    errno = 0;
    const int err = g_mkdir_with_parents(folder.c_str(), 0755) == 0 ? 0 : errno;
    if (err == 0 && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return TRUE;
    // ENOTDIR stands in when no errno was given, as when the call succeeded but the path is not a
    // folder.
    strError = CString::FromUtf8(g_strerror(err ? err : ENOTDIR));
    return FALSE;
}

CString RecordingFileName(const CString& strStation, const std::tm& time, const CString& strExt) {
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return CString::FromUtf8(SafeName(PlainName(strStation).ToUtf8()) + stamp + "." + strExt.ToUtf8());
}

CString NewRecordingPath(const CString& strFolder, const CString& strStation, const std::tm& time,
                         const CString& strExt) {
    const std::string folder = strFolder.ToUtf8();
    const std::string name = RecordingFileName(strStation, time, strExt).ToUtf8();
    const std::string dot = "." + strExt.ToUtf8();
    // The extension is cut off so that the number goes before it: "A.mp3" gives the stem "A" and
    // then "A (2).mp3". The numbering ends at " (999)".
    const std::string stem = name.substr(0, name.size() - dot.size());
    std::string path = folder + "/" + name;
    for (int n = 2; n < 1000 && g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++n)
        path = folder + "/" + stem + " (" + std::to_string(n) + ")" + dot;
    return CString::FromUtf8(path);
}
