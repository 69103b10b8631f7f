/*
 * Reads a DVD folder in two passes: dvdnav gives the titles with their chapters and lengths, then
 * dvdread opens the information files for first play, audio and picture shape. A failure in the
 * first pass makes ReadDiscInfo return false; in the second it still returns true, and fields not
 * read keep their DiscInfo defaults. MenuButtonsOfNavPack stands apart and only parses the bytes
 * it is handed.
 */
#include "platform/dshow/DvdDisc.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

#include <cstdlib>
#include <numeric>

namespace {
void QuietDvdnav(void*, dvdnav_logger_level_t, const char*, va_list) {}
void QuietDvdread(void*, dvd_logger_level_t, const char*, va_list) {}

}  // namespace

bool ReadDiscInfo(const std::string& folder, DiscInfo& info) {
    dvdnav_t* nav = nullptr;
    dvdnav_logger_cb logger{&QuietDvdnav};
    if (dvdnav_open2(&nav, nullptr, &logger, folder.c_str()) != DVDNAV_STATUS_OK || !nav) return false;
    int32_t titles = 0;
    bool ok = dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK && titles > 0;
    for (int32_t t = 1; ok && t <= titles; ++t) {
        int32_t parts = 0;
        dvdnav_get_number_of_parts(nav, t, &parts);
        // Starts null, so the free below also holds if dvdnav allocates nothing; the array belongs
        // to the caller.
        uint64_t* times = nullptr;
        uint64_t duration = 0;
        dvdnav_describe_title_chapters(nav, t, &times, &duration);
        free(times);
        info.chapters.push_back(parts > 0 ? static_cast<ULONG>(parts) : 0);
        // The duration counts 90 kHz ticks: 486,000,000 ticks give 5400 s. Both vectors grow by
        // one per title, so title t is at t - 1 in each.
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
                // The first title set alone decides the picture shape; audio counts from whichever
                // set has a stream.
                if (v == 1) {
                    const video_attr_t& a = vts->vtsi_mat->vts_video_attr;
                    const bool pal = a.video_format == 1;
                    info.height = pal ? 576 : 480;
                    static const int widths[] = {720, 704, 352, 352};
                    info.width = widths[a.picture_size & 3];
                    if ((a.picture_size & 3) == 3) info.height /= 2;
                    // Pixel aspect from the display aspect: 4:3, or 16:9 when the code is 3.
                    const int darN = a.display_aspect_ratio == 3 ? 16 : 4, darD = a.display_aspect_ratio == 3 ? 9 : 3;
                    // 720x480 at 4:3 gives 1920:2160, which the divisor 240 reduces to 8:9.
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

int MenuButtonsOfNavPack(const std::uint8_t* pci) {
    pci_t parsed;
    navRead_PCI(&parsed, const_cast<unsigned char*>(pci));
    return parsed.hli.hl_gi.hli_ss ? parsed.hli.hl_gi.btn_ns : 0;
}
