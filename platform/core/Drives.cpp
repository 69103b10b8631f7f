/*
 * Builds the drive list and the folder listings, and reads audio discs through libcdio and cue
 * sheets through ReadCueSheet. GetDrives returns the installed table, or else joins the callback's
 * drives with the devices AddAudioCdDevices finds. GetAudioCdTracks is the probe behind both the
 * device scan and the listing of a disc's root, and gives track numbers for sheets and devices
 * alike. ListFolderEntries turns those tracks into file-like names, and GetCdTrackTitle goes the
 * other way, from such a path back to its sheet. Nothing is cached, so a call reads the sheet or
 * device again.
 */
#include "platform/core/Drives.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/core/CueSheet.h"
#include "platform/core/File.h"

namespace {
const std::vector<CDriveInfo>* g_pTable = nullptr;  // user-interface thread only
SystemDrivesFn g_fnSystem = nullptr;

// Does nothing, which is how libcdio's messages are dropped.
void QuietCdio(cdio_log_level_t, const char*) {}

void InitCdio() {
    // The handler is set for the whole process, so once is enough, whichever thread comes first.
    static std::once_flag once;
    // libcdio reports every source it cannot open on standard error; a failed open is an answer here.
    std::call_once(once, [] { cdio_log_set_handler(&QuietCdio); });
}

// A regular file's path with a slash at its end fails in stat, so "/x/disc.cue/" becomes
// "/x/disc.cue". The size test keeps the root "/" from becoming empty.
std::string WithoutTrailingSeparator(const CString& path) {
    std::string s = NativePath(path);
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

/// Drives holding an audio CD, which the system does not mount: named by their device.
void AddAudioCdDevices(std::vector<CDriveInfo>& drives) {
    InitCdio();
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices) return;
    for (char** p = devices; *p; ++p) {
        const CString name = CString::FromUtf8(*p);
        // The probe below opens the device, so names already in the list are skipped first.
        bool listed = std::any_of(drives.begin(), drives.end(), [&](const CDriveInfo& d) { return d.strName == name; });
        if (!listed && !GetAudioCdTracks(name).empty()) drives.push_back({name, DRIVE_CDROM});
    }
    cdio_free_device_list(devices);
}
}  // namespace

std::vector<CDriveInfo> GetDrives() {
    // The table stands alone: neither the callback nor the device scan runs while it is set.
    if (g_pTable) return *g_pTable;
    std::vector<CDriveInfo> drives;
    if (g_fnSystem) drives = g_fnSystem();
    AddAudioCdDevices(drives);
    return drives;
}

UINT GetDriveType(const CString& name) {
    for (const CDriveInfo& drive : GetDrives())
        if (drive.strName == name) return drive.nType;
    return DRIVE_NO_ROOT_DIR;
}

// The pointer is kept, not the content, so the table must live until another one or nullptr is
// set.
void SetDriveTable(const std::vector<CDriveInfo>* pTable) { g_pTable = pTable; }
BOOL HasDriveTable() { return g_pTable ? TRUE : FALSE; }
void SetSystemDrives(SystemDrivesFn fn) { g_fnSystem = fn; }

std::vector<int> GetAudioCdTracks(const CString& source) {
    std::vector<int> tracks;
    const std::string path = WithoutTrailingSeparator(source);
    struct stat st {};
    // A folder is a mounted file system and not a disc, so it has no tracks here.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return tracks;
    if (IsCueSheetPath(path)) {
        CCueSheet sheet;
        std::string error;
        if (ReadCueSheet(path, sheet, error))
            for (const CCueTrack& track : sheet.tracks) tracks.push_back(track.nNumber);
        return tracks;
    }
    InitCdio();
    CdIo_t* cdio = cdio_open(path.c_str(), DRIVER_UNKNOWN);
    if (!cdio) return tracks;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        // With first 1 and count 3 this visits 1, 2 and 3. Data tracks are left out, so the
        // numbers can have gaps.
        for (track_t t = first; t < first + count; ++t)
            if (cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO) tracks.push_back(t);
    }
    cdio_destroy(cdio);
    return tracks;
}

namespace {
/// Outside text for a title: read by the narrow-text rule, as a plain name.
CString TitleText(const std::string& bytes) {
    CString title = PlainName(CString(WideFromNarrowText(bytes)));
    title.Trim();
    return title;
}

CString TrackTitle(const CCueSheet& sheet, const CCueTrack& track) {
    const CString title = TitleText(track.strTitle);
    const CString performer = TitleText(track.strPerformer);
    // Without a title the result is empty even when a performer is known.
    if (title.IsEmpty()) return title;
    // Both performers are compared after the same clean-up, so differences it removes do not
    // count.
    if (performer.IsEmpty() || performer == TitleText(sheet.strPerformer)) return title;
    return performer + u" - " + title;
}
}  // namespace

BOOL CheckCueSheet(const CString& path, CString& strError) {
    CCueSheet sheet;
    std::string error;
    if (ReadCueSheet(WithoutTrailingSeparator(path), sheet, error)) return TRUE;
    strError.Format(u"Cannot play %s: %s.", path, CString::FromUtf8(error));
    return FALSE;
}

CString GetCdTrackTitle(const CString& trackPath) {
    std::string disc;
    int number = 0;
    if (!SplitCdTrackPath(NativePath(trackPath), disc, number) || !IsCueSheetPath(disc)) return CString();
    CCueSheet sheet;
    std::string error;
    if (!ReadCueSheet(disc, sheet, error)) return CString();
    for (const CCueTrack& track : sheet.tracks)
        if (track.nNumber == number) return TrackTitle(sheet, track);
    return CString();
}

BOOL ListFolderEntries(const CString& folder, std::vector<CFindEntry>& entries) {
    namespace fs = std::filesystem;
    entries.clear();
    const std::string path = WithoutTrailingSeparator(folder);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        CCueSheet sheet;
        std::string error;
        if (IsCueSheetPath(path) && ReadCueSheet(path, sheet, error)) {
            for (const CCueTrack& track : sheet.tracks) {
                CFindEntry entry;
                entry.strName.Format(u"Track%02d.cda", track.nNumber);
                entry.bReadOnly = TRUE;
                entry.strTitle = TrackTitle(sheet, track);
                entries.push_back(entry);
            }
            return entries.empty() ? FALSE : TRUE;
        }
        // A sheet that could not be read above is not tried again as a disc image.
        const std::vector<int> tracks = IsCueSheetPath(path) ? std::vector<int>() : GetAudioCdTracks(folder);
        if (tracks.empty()) return FALSE;
        for (int t : tracks) {
            CFindEntry entry;
            entry.strName.Format(u"Track%02d.cda", t);
            entry.bReadOnly = TRUE;
            entries.push_back(entry);
        }
        return TRUE;
    }
    fs::directory_iterator it(path, ec);
    if (ec) return FALSE;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        CFindEntry entry;
        entry.strName = CString::FromUtf8(it->path().filename().string());
        std::error_code tec;
        entry.bDirectory = it->is_directory(tec) ? TRUE : FALSE;
        // One write bit is enough to make the entry writable: mode 0444 gives TRUE, 0464 gives
        // FALSE.
        const fs::perms perms = it->status(tec).permissions();
        entry.bReadOnly =
            (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none
                ? TRUE
                : FALSE;
        entries.push_back(entry);
    }
    return TRUE;
}
