// AsyncCd.ax: the audio-CD track source. It loads a track file path ("<disc>/Track02.cda", the
// disc being a drive's device or a CUE image) and delivers that track's bytes, 16-bit stereo
// PCM at 44.1 kHz as the disc holds them, on its pin "Output".

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <string>

#include "filters/FilterIds.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/GstRef.h"

namespace {

// libcdio has one log handler for the whole process, so installing this one silences its messages
// for other users of the library too.
void QuietCdio(cdio_log_level_t, const char*) {}

/// "<disc>/TrackNN.cda" (or with "\") to the disc and the track number; false for other names.
bool SplitTrackPath(const std::string& path, std::string& disc, int& track) {
    const std::size_t slash = path.find_last_of("/\\");
    // A slash at index 0 would leave the disc part empty.
    if (slash == std::string::npos || slash == 0) return false;
    std::string name = path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    // "track" and ".cda" take 9 characters, so 10 or 11 leaves room for one or two digits:
    // "Track2.cda" and "Track02.cda" both name track 2.
    if (name.size() < 10 || name.size() > 11 || name.compare(0, 5, "track") != 0 ||
        name.compare(name.size() - 4, 4, ".cda") != 0)
        return false;
    int n = 0;
    for (std::size_t i = 5; i < name.size() - 4; ++i) {
        if (!g_ascii_isdigit(name[i])) return false;
        n = n * 10 + (name[i] - '0');
    }
    // Two digits cannot exceed 99, so in effect this turns away track 0.
    if (n < 1 || n > 99) return false;
    disc = path.substr(0, slash);
    track = n;
    return true;
}

/// Whether the disc (a device or an image) holds an audio track of that number.
bool HasAudioTrack(const std::string& disc, int track) {
    cdio_log_set_handler(&QuietCdio);
    // The length test keeps the pointer inside the string and asks for at least one character
    // before the extension.
    const bool cue = disc.size() > 4 && g_ascii_strcasecmp(disc.c_str() + disc.size() - 4, ".cue") == 0;
    CdIo_t* cdio = cue ? cdio_open_cue(disc.c_str()) : cdio_open(disc.c_str(), DRIVER_UNKNOWN);
    if (!cdio) return false;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    // Numbering need not start at 1: with first = 3 and count = 5, tracks 3 to 7 pass. The invalid
    // marker is itself a number, so it must be ruled out before the sum. A data track on a mixed
    // disc is refused by its format.
    const bool ok = first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && track >= first &&
                    track < first + count &&
                    cdio_get_track_format(cdio, static_cast<track_t>(track)) == TRACK_FORMAT_AUDIO;
    cdio_destroy(cdio);
    return ok;
}

// Load does the work: it checks the path and the disc, puts the source element in the bin and
// exposes its pad as the output pin. The two strings stay empty until that has succeeded, and the
// getters take empty as "nothing loaded".
class CAsyncCdSource : public CWithInterfaces<CGstFilter, IFileSourceFilter, IKorvoGstUriSource> {
public:
    CAsyncCdSource() : CWithInterfaces(clsidAsyncCd, "async-cd") {}

    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        // One track per object. Every failure below comes before the bin is changed and leaves
        // m_fileName empty, so a failed Load may be tried again.
        if (!m_fileName.empty()) return E_UNEXPECTED;
        const std::string path = Utf8OfOle(pszFileName);
        std::string disc;
        int track = 0;
        if (!SplitTrackPath(path, disc, track)) return VFW_E_UNKNOWN_FILE_TYPE;
        if (!HasAudioTrack(disc, track)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        GstElement* src = gst_element_factory_make("cdiocddasrc", "cd");
        if (!src) return E_FAIL;
        g_object_set(src, "device", disc.c_str(), "track", static_cast<guint>(track), nullptr);
        // The bin takes over the new element's floating reference, so src needs no unref here.
        gst_bin_add(GST_BIN(m_bin.get()), src);
        auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(src, "src"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(
            MEDIATYPE_Stream,
            "audio/x-raw, format=(string)S16LE, layout=(string)interleaved, rate=(int)44100, channels=(int)2");
        AddPin(PINDIR_OUTPUT, u"Output", "out", pad.get(), mt);
        FreeMediaType(mt);
        m_fileName = pszFileName;
        m_uri = "cdda://" + disc + "#" + std::to_string(track);
        return S_OK;
    }

    HRESULT GetCurFile(OLECHAR** ppszFileName, AM_MEDIA_TYPE* pmt) override {
        if (!ppszFileName) return E_POINTER;
        *ppszFileName = nullptr;
        if (m_fileName.empty()) return E_FAIL;
        // The caller owns this copy and releases it with CoTaskMemFree; the extra element holds
        // the terminator.
        auto* p = static_cast<OLECHAR*>(CoTaskMemAlloc((m_fileName.size() + 1) * sizeof(OLECHAR)));
        std::memcpy(p, m_fileName.c_str(), (m_fileName.size() + 1) * sizeof(OLECHAR));
        *ppszFileName = p;
        if (pmt) *pmt = AM_MEDIA_TYPE{};
        return S_OK;
    }

    HRESULT GetSourceUri(char* buffer, ULONG cb) override {
        if (!buffer) return E_POINTER;
        if (m_uri.empty()) return E_FAIL;
        // cb must cover the terminator as well. When it does not, nothing is written; CLavSplitter
        // asks with 4096 bytes and treats a failure as having no URI, so it refuses the
        // connection.
        if (m_uri.size() + 1 > cb) return E_OUTOFMEMORY;
        std::memcpy(buffer, m_uri.c_str(), m_uri.size() + 1);
        return S_OK;
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSourceFilter)
            *ppv = static_cast<IFileSourceFilter*>(this);
        else if (riid == IID_IKorvoGstUriSource)
            *ppv = static_cast<IKorvoGstUriSource*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer handed out carries its own reference, which the caller releases.
        AddRef();
        return S_OK;
    }

private:
    std::u16string m_fileName;
    std::string m_uri;  // where the splitter learns the track's streams
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == clsidAsyncCd) return GetGstClassFactory<CAsyncCdSource>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
