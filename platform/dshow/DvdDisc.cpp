/*
 * Gathers the facts about a DVD folder in two passes: dvdnav supplies the titles with their
 * lengths and chapter counts, then dvdread supplies picture shape, audio and the first-play chain
 * from the information files. The result can be written as lines of text and read back, so the
 * writer and the parser must agree on keys and order. Separately, a navigation pack's PCI data is
 * reduced to its button count and start time.
 */
#include "platform/dshow/DvdDisc.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>

namespace {
// Given to the libraries as log callbacks, because without one they print their messages
// themselves.
void QuietDvdnav(void*, dvdnav_logger_level_t, const char*, va_list) {}
void QuietDvdread(void*, dvd_logger_level_t, const char*, va_list) {}

}  // namespace

// False means the folder did not open or has no titles. Once the titles are known the result is
// true even if dvdread cannot open the folder; the remaining fields then keep their defaults.
bool ReadDiscInfoHere(const std::string& folder, DiscInfo& info) {
    info = DiscInfo{};
    dvdnav_t* nav = nullptr;
    dvdnav_logger_cb logger{&QuietDvdnav};
    if (dvdnav_open2(&nav, nullptr, &logger, folder.c_str()) != DVDNAV_STATUS_OK || !nav) return false;
    int32_t titles = 0;
    bool ok = dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK && titles > 0;
    for (int32_t t = 1; ok && t <= titles; ++t) {
        int32_t parts = 0;
        dvdnav_get_number_of_parts(nav, t, &parts);
        uint64_t* times = nullptr;
        uint64_t duration = 0;
        dvdnav_describe_title_chapters(nav, t, &times, &duration);
        // The library allocates the chapter times and leaves freeing them to the caller; only the
        // duration is used here.
        free(times);
        info.chapters.push_back(parts > 0 ? static_cast<ULONG>(parts) : 0);
        // Durations count a 90 kHz clock, so 5400000 becomes 60 seconds and a fraction is dropped.
        // Both lists grow once per title, which keeps their indexes matched.
        info.titleSeconds.push_back(static_cast<ULONG>(duration / 90000));
    }
    dvdnav_close(nav);
    if (!ok) return false;

    // Picture shape, audio and the first-play chain from the information files.
    dvd_logger_cb readLogger{&QuietDvdread};
    dvd_reader_t* dvd = DVDOpen2(nullptr, &readLogger, folder.c_str());
    if (!dvd) return true;
    if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
        info.hasFirstPlay = vmg->first_play_pgc != nullptr;
        const int sets = vmg->vmgi_mat ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
        for (int v = 1; v <= sets; ++v) {
            ifo_handle_t* vts = ifoOpen(dvd, v);
            if (!vts) continue;
            if (vts->vtsi_mat) {
                if (vts->vtsi_mat->nr_of_vts_audio_streams > 0) info.hasAudio = true;
                // Title set 1 alone decides the picture shape, while audio in any set counts.
                if (v == 1) {
                    const video_attr_t& a = vts->vtsi_mat->vts_video_attr;
                    const bool pal = a.video_format == 1;
                    info.height = pal ? 576 : 480;
                    static const int widths[] = {720, 704, 352, 352};
                    info.width = widths[a.picture_size & 3];
                    if ((a.picture_size & 3) == 3) info.height /= 2;
                    // Pixel aspect from the display aspect: 4:3, or 16:9 when the code is 3.
                    const int darN = a.display_aspect_ratio == 3 ? 16 : 4, darD = a.display_aspect_ratio == 3 ? 9 : 3;
                    // Pixel aspect is display aspect times height over width: 720x576 at 4:3 gives
                    // 2304:2160, which the divisor 144 reduces to 16:15.
                    info.parN = darN * info.height;
                    info.parD = darD * info.width;
                    const int g = std::gcd(info.parN, info.parD);
                    info.parN /= g;
                    info.parD /= g;
                }
            }
            ifoClose(vts);
        }
        ifoClose(vmg);
    }
    DVDClose(dvd);
    return true;
}

std::string FormatDiscInfo(const DiscInfo& info) {
    std::ostringstream out;
    out << "titles=" << info.titleSeconds.size() << "\n";
    for (std::size_t i = 0; i < info.titleSeconds.size(); ++i)
        out << "title=" << info.titleSeconds[i] << " " << info.chapters[i] << "\n";
    out << "audio=" << (info.hasAudio ? 1 : 0) << "\nfirst-play=" << (info.hasFirstPlay ? 1 : 0)
        << "\npicture=" << info.width << " " << info.height << " " << info.parN << " " << info.parD << "\nend\n";
    return out.str();
}

// The count must precede the title lines, since titles beyond it are ignored. Unknown lines and
// out-of-range pictures are skipped without failing.
bool ParseDiscInfo(const std::string& text, DiscInfo& info) {
    info = DiscInfo{};
    std::istringstream in(text);
    std::string line;
    unsigned long titles = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        unsigned long a = 0, b = 0;
        int w = 0, h = 0, n = 0, d = 0;
        if (std::sscanf(line.c_str(), "titles=%lu", &a) == 1 && a <= 99) {
            titles = a;
        } else if (std::sscanf(line.c_str(), "title=%lu %lu", &a, &b) == 2 && info.titleSeconds.size() < titles) {
            info.titleSeconds.push_back(static_cast<ULONG>(a));
            info.chapters.push_back(static_cast<ULONG>(b));
        } else if (std::sscanf(line.c_str(), "audio=%lu", &a) == 1) {
            info.hasAudio = a != 0;
        } else if (std::sscanf(line.c_str(), "first-play=%lu", &a) == 1) {
            info.hasFirstPlay = a != 0;
        } else if (std::sscanf(line.c_str(), "picture=%d %d %d %d", &w, &h, &n, &d) == 4 && w > 0 && w <= 720 &&
                   h > 0 && h <= 576 && n > 0 && d > 0) {
            info.width = w;
            info.height = h;
            info.parN = n;
            info.parD = d;
        } else if (line == "end") {
            ended = true;
        }
    }
    // Requiring the end line and the full number of titles rejects text that was cut short.
    return ended && titles > 0 && info.titleSeconds.size() == titles;
}

NavPackInfo ReadNavPack(const std::uint8_t* pci) {
    pci_t parsed;
    navRead_PCI(&parsed, const_cast<unsigned char*>(pci));
    NavPackInfo info;
    // The button count is taken only when the highlight status is nonzero; otherwise it is
    // reported as 0.
    info.buttons = parsed.hli.hl_gi.hli_ss ? parsed.hli.hl_gi.btn_ns : 0;
    info.startPts = parsed.pci_gi.vobu_s_ptm;
    return info;
}
