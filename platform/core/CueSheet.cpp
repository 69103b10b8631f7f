#include "platform/core/CueSheet.h"

#include <dirent.h>
#include <dlfcn.h>
#include <libcue.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

namespace {

// A sheet is a few kilobytes of text; anything far larger is not one.
constexpr std::size_t kMaxSheetBytes = 1 << 20;
// 100 minutes of frames: more than any disc holds.
constexpr long kMaxFrame = 100L * 60 * 75;

std::string TrackClause(const char* format, int n) {
    char buf[120];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

bool IsFile(const std::string& path, std::uint64_t* size = nullptr) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

/// The data file a FILE line names: beside the sheet as written, else by its last part (sheets
/// made elsewhere carry the ripping machine's folders), else that name in any letter case
/// (sheets come from systems whose names ignore case). Empty when none is there.
std::string FindDataFile(std::string name, const std::string& folder) {
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (!name.empty() && name[0] == '/' && IsFile(name)) return name;
    if (IsFile(base + "/" + name)) return base + "/" + name;
    const std::size_t slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty()) return {};
    if (IsFile(base + "/" + last)) return base + "/" + last;
    std::string found;
    if (DIR* dir = ::opendir(base.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (EqualNoCase(entry->d_name, last) && IsFile(base + "/" + entry->d_name)) {
                found = base + "/" + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct DataFile {
    std::uint64_t nStart = 0;  // first byte of the samples
    std::uint64_t nSize = 0;   // bytes of samples
};

/// Where the samples of a data file lie: a RIFF WAVE file's "data" chunk (which must be CD
/// audio), else the whole file as raw little-endian samples. False when a WAVE file is not CD audio.
bool LocateSamples(const std::string& path, std::uint64_t fileSize, DataFile& data) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const bool riff = in.gcount() == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    if (!riff) {
        // Raw samples; a file that merely carries a WAVE name (FLAC, MP3) is not CD audio.
        const bool packed =
            in.gcount() >= 4 && (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "ID3", 3) == 0 ||
                                 std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "RIFF", 4) == 0);
        if (packed) return false;
        data.nStart = 0;
        data.nSize = fileSize;
        return true;
    }
    bool format = false;
    std::uint64_t pos = 12;
    // Chunks follow each other, each padded to an even size; a broken size ends the walk.
    for (int chunks = 0; chunks < 1000 && pos + 8 <= fileSize; ++chunks) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const std::uint64_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            if (size < 16 ||
                !in.read(reinterpret_cast<char*>(fmt), static_cast<std::streamsize>(std::min<std::uint64_t>(size, 40))))
                return false;
            std::uint16_t tag = Le16(fmt);
            if (tag == 0xFFFE && size >= 26) tag = Le16(fmt + 24);  // extensible: the sub-format's first two bytes
            format = tag == 1 && Le16(fmt + 2) == 2 && Le32(fmt + 4) == 44100 && Le16(fmt + 14) == 16;
            if (!format) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return false;
            data.nStart = pos + 8;
            // A writer that never came back to fill in the size leaves 0 or all ones.
            const std::uint64_t rest = fileSize - data.nStart;
            data.nSize = size == 0 || size == 0xFFFFFFFFu ? rest : std::min(size, rest);
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

std::uint64_t SectorBytes(int mode) {
    switch (mode) {
        case MODE_MODE1:
        case MODE_MODE2_FORM1: return 2048;
        case MODE_MODE2: return 2336;
        case MODE_MODE2_FORM2: return 2324;
        case MODE_MODE2_FORM_MIX: return 2332;
        default: return kCdSectorBytes;
    }
}

using CdtextGetFn = const char* (*)(enum Pti, const Cdtext*);

/// libcue's cdtext_get: libcdio exports a function of the same name with other arguments,
/// which the dynamic linker may bind instead.
CdtextGetFn LibcueCdtextGet() {
    static const CdtextGetFn fn = [] {
        void* lib = ::dlopen("libcue.so.2", RTLD_NOW | RTLD_NOLOAD);
        return lib ? reinterpret_cast<CdtextGetFn>(::dlsym(lib, "cdtext_get")) : nullptr;
    }();
    return fn;
}

std::string TextOf(Cdtext* text, Pti pti) {
    const CdtextGetFn get = LibcueCdtextGet();
    const char* s = text && get ? get(pti, text) : nullptr;
    return s ? std::string(s) : std::string();
}

struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

/// One track as the sheet states it, before its bytes are known.
struct SheetTrack {
    std::string name;  // as written
    std::string file;  // found, or empty
    int mode = MODE_AUDIO;
    long index0 = -1, index1 = -1;
};

}  // namespace

bool IsCueSheetPath(const std::string& path) {
    return path.size() > 4 && EqualNoCase(path.substr(path.size() - 4), ".cue");
}

bool SplitCdTrackPath(const std::string& path, std::string& disc, int& track) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return false;
    std::string name = path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.size() < 10 || name.size() > 11 || name.compare(0, 5, "track") != 0 ||
        name.compare(name.size() - 4, 4, ".cda") != 0)
        return false;
    int n = 0;
    for (std::size_t i = 5; i < name.size() - 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        n = n * 10 + (name[i] - '0');
    }
    if (n < 1 || n > 99) return false;
    disc = path.substr(0, slash);
    track = n;
    return true;
}

bool ParseCueSheet(const std::string& input, const std::string& folder, CCueSheet& sheet, std::string& strError) {
    sheet = CCueSheet();
    const char* notASheet = "it is not a cue sheet";
    if (input.size() > kMaxSheetBytes || input.find('\0') != std::string::npos) {
        strError = notASheet;
        return false;
    }
    std::string text = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? input.substr(3) : input;
    // libcue's scanner takes a lone CR (old Mac line ends) for white space inside a line.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';

    std::vector<SheetTrack> stated;
    {
        // libcue keeps its parser's state in globals.
        static std::mutex parserLock;
        std::lock_guard<std::mutex> lock(parserLock);
        std::unique_ptr<Cd, CdDeleter> cd(cue_parse_string(text.c_str()));
        if (!cd || cd_get_ntrack(cd.get()) < 1) {
            strError = notASheet;
            return false;
        }
        sheet.strTitle = TextOf(cd_get_cdtext(cd.get()), PTI_TITLE);
        sheet.strPerformer = TextOf(cd_get_cdtext(cd.get()), PTI_PERFORMER);
        for (int i = 1; i <= cd_get_ntrack(cd.get()); ++i) {
            Track* t = cd_get_track(cd.get(), i);
            if (!t) continue;
            SheetTrack st;
            st.name = track_get_filename(t) ? track_get_filename(t) : "";
            st.mode = track_get_mode(t);
            st.index0 = track_get_index(t, 0);
            st.index1 = track_get_index(t, 1);
            // Later indexes of a track must not go back either.
            long last = st.index1;
            for (int k = 2; k <= 99 && last >= 0; ++k) {
                const long v = track_get_index(t, k);
                if (v == -1) continue;
                if (v < last) {
                    strError = TrackClause("the indexes of track %d go backwards", i);
                    return false;
                }
                last = v;
            }
            if (st.mode == MODE_AUDIO) {
                CCueTrack track;
                track.nNumber = i;
                track.strTitle = TextOf(track_get_cdtext(t), PTI_TITLE);
                track.strPerformer = TextOf(track_get_cdtext(t), PTI_PERFORMER);
                sheet.tracks.push_back(track);
            }
            stated.push_back(st);
        }
    }

    // Every track's indexes, then where its bytes lie in its file.
    for (std::size_t i = 0; i < stated.size(); ++i) {
        SheetTrack& st = stated[i];
        const int n = static_cast<int>(i) + 1;
        if (st.index1 == -1) {
            strError = TrackClause("track %d has no INDEX 01", n);
            return false;
        }
        if (st.index1 < 0 || st.index1 > kMaxFrame || st.index0 < -1 || st.index0 > kMaxFrame) {
            strError = TrackClause("track %d has an index beyond any disc", n);
            return false;
        }
        // An INDEX 00 after INDEX 01 at 0 lay in the previous file (a gap kept with the track before).
        if (st.index0 > st.index1 && st.index1 > 0) {
            strError = TrackClause("the indexes of track %d go backwards", n);
            return false;
        }
        if (i > 0 && stated[i - 1].name == st.name && st.index1 <= stated[i - 1].index1) {
            strError = TrackClause("the indexes of track %d go backwards", n);
            return false;
        }
        if (st.name.empty()) {
            strError = TrackClause("track %d names no file", n);
            return false;
        }
    }
    // Where each track's INDEX 01 lies in its file: a file's tracks follow each other, each in
    // its own sector size (a data track of 2048-byte sectors before the audio), the pregap from
    // INDEX 00 in the size of the track it leads into.
    std::vector<std::uint64_t> starts(stated.size(), 0);
    for (std::size_t i = 0; i < stated.size(); ++i) {
        const SheetTrack& st = stated[i];
        const bool follows = i > 0 && stated[i - 1].name == st.name;
        const long from = follows ? stated[i - 1].index1 : 0;
        const long pregap = st.index0 >= from && st.index0 <= st.index1 ? st.index0 : st.index1;
        const std::uint64_t before = follows ? SectorBytes(stated[i - 1].mode) : SectorBytes(st.mode);
        starts[i] = (follows ? starts[i - 1] : 0) + static_cast<std::uint64_t>(pregap - from) * before +
                    static_cast<std::uint64_t>(st.index1 - pregap) * SectorBytes(st.mode);
    }
    std::size_t audio = 0;
    for (std::size_t i = 0; i < stated.size(); ++i) {
        SheetTrack& st = stated[i];
        if (st.mode != MODE_AUDIO) continue;
        CCueTrack& track = sheet.tracks[audio++];
        st.file = FindDataFile(st.name, folder);
        std::uint64_t fileSize = 0;
        if (st.file.empty() || !IsFile(st.file, &fileSize)) {
            strError = "the file \"" + st.name + "\" it names is missing";
            return false;
        }
        DataFile data;
        if (!LocateSamples(st.file, fileSize, data)) {
            strError = "\"" + st.name + "\" is not CD audio (16-bit stereo at 44.1 kHz)";
            return false;
        }
        // A track runs to the next track's INDEX 01, or to the end of its file's samples.
        const std::uint64_t start = starts[i];
        const bool sharesNext = i + 1 < stated.size() && stated[i + 1].name == st.name;
        const std::uint64_t end = std::min(sharesNext ? starts[i + 1] : data.nSize, data.nSize);
        // Whole samples only: four bytes each.
        if (start >= end || (end - start) / 4 == 0) {
            strError = "track " + std::to_string(i + 1) + " starts after the end of \"" + st.name + "\"";
            return false;
        }
        track.strFile = st.file;
        track.nOffset = data.nStart + start;
        track.nLength = (end - start) / 4 * 4;
    }
    if (sheet.tracks.empty()) {
        strError = "it holds no audio track";
        return false;
    }
    return true;
}

bool ReadCueSheet(const std::string& path, CCueSheet& sheet, std::string& strError) {
    std::uint64_t size = 0;
    if (!IsFile(path, &size)) {
        strError = "the cue sheet is missing";
        return false;
    }
    if (size > kMaxSheetBytes) {
        strError = "it is not a cue sheet";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) {
        strError = "the cue sheet cannot be read";
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    return ParseCueSheet(text, slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1), sheet,
                         strError);
}
