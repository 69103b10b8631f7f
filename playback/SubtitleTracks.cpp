/*
 * Makes the menu text of a subtitle track and finds an .srt file next to a media file; the two
 * functions share no state.
 */
#include "playback/SubtitleTracks.h"

#include <filesystem>
#include <system_error>

CString SubtitleTrackText(int nTrack, const CString& strName, BOOL bExternal) {
    CString text;
    if (bExternal) {
        text.Format(u"External: %s", strName);
        return text;
    }
    text.Format(u"Track %d", nTrack + 1);
    if (!strName.IsEmpty()) text += CString(u": ") + strName;
    return text;
}

CString FindSubtitleFileBeside(const CString& strMediaPath) {
    namespace fs = std::filesystem;
    const std::string utf8 = strMediaPath.ToUtf8();
    // Only an absolute path counts as local: a URL or relative path starts with another character
    // and returns empty before the disk is touched.
    if (utf8.empty() || utf8[0] != '/') return CString();
    const fs::path media(utf8);
    const fs::path stem = media.stem();
    std::error_code ec;
    if (stem.empty() || !fs::is_regular_file(media, ec)) return CString();
    // The exact ".srt" first, then any other spelling of it.
    const fs::path exact = media.parent_path() / (stem.string() + ".srt");
    if (fs::is_regular_file(exact, ec)) return CString::FromUtf8(exact.string());
    // Folder order is unspecified, so of movie.SRT and movie.Srt either may win. An unreadable
    // folder sets ec and ends the loop without an exception.
    for (fs::directory_iterator it(media.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.stem() != stem || p == media) continue;
        CString ext = CString::FromUtf8(p.extension().string());
        if (ext.CompareNoCase(u".srt") == 0 && it->is_regular_file(ec)) return CString::FromUtf8(p.string());
    }
    return CString();
}
