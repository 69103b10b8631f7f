// AsyncCd.ax: the audio-CD track source. It loads a track file path ("<disc>/Track02.cda", the
// disc being a drive's device or a cue sheet) and delivers that track's bytes, 16-bit stereo
// PCM at 44.1 kHz as the disc holds them, on its pin "Output". A drive is read by libcdio; an
// image's track is read from the file its sheet names.

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <string>

#include "filters/FilterIds.h"
#include "filters/PcmRangeSource.h"
#include "platform/core/CueSheet.h"
#include "platform/core/DebugLog.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/GstRef.h"

namespace {

// libcdio has one log handler for the whole process, so installing this one silences its messages
// for other users of the library too.
void QuietCdio(cdio_log_level_t, const char*) {}

/// Whether the drive holds an audio track of that number.
bool HasAudioTrack(const std::string& disc, int track) {
    cdio_log_set_handler(&QuietCdio);
    CdIo_t* cdio = cdio_open(disc.c_str(), DRIVER_UNKNOWN);
    if (!cdio) return false;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    const bool ok = first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && track >= first &&
                    track < first + count &&
                    cdio_get_track_format(cdio, static_cast<track_t>(track)) == TRACK_FORMAT_AUDIO;
    cdio_destroy(cdio);
    return ok;
}

class CAsyncCdSource : public CWithInterfaces<CGstFilter, IFileSourceFilter, IKorvoGstUriSource, IKorvoGstProbe> {
public:
    CAsyncCdSource() : CWithInterfaces(clsidAsyncCd, "async-cd") {}

    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override {
        if (!pszFileName) return E_POINTER;
        if (!m_fileName.empty()) return E_UNEXPECTED;
        const std::string path = Utf8OfOle(pszFileName);
        std::string disc;
        int track = 0;
        if (!SplitCdTrackPath(path, disc, track)) return VFW_E_UNKNOWN_FILE_TYPE;
        GstElement* src = nullptr;
        std::string uri;
        if (IsCueSheetPath(disc)) {
            // An image: the track's stretch of the file its sheet names.
            CCueSheet sheet;
            std::string error;
            if (!ReadCueSheet(disc, sheet, error)) {
                DebugLog("cue sheet %s: %s", disc.c_str(), error.c_str());
                m_error = error;
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            auto it = std::find_if(sheet.tracks.begin(), sheet.tracks.end(),
                                   [&](const CCueTrack& t) { return t.nNumber == track; });
            if (it == sheet.tracks.end()) {
                m_error = "the cue sheet has no audio track " + std::to_string(track);
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            RegisterPcmRangeSource();
            uri = PcmRangeUri(it->strFile, it->nOffset, it->nLength);
            src = gst_element_factory_make(kPcmRangeSourceFactory, "cd");
            if (!src) return E_FAIL;
            if (!gst_uri_handler_set_uri(GST_URI_HANDLER(src), uri.c_str(), nullptr)) {
                gst_object_unref(gst_object_ref_sink(src));
                return E_FAIL;
            }
        } else {
            if (!HasAudioTrack(disc, track)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            src = gst_element_factory_make("cdiocddasrc", "cd");
            if (!src) return E_FAIL;
            g_object_set(src, "device", disc.c_str(), "track", static_cast<guint>(track), nullptr);
            uri = "cdda://" + disc + "#" + std::to_string(track);
        }
        gst_bin_add(GST_BIN(m_bin.get()), src);
        auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(src, "src"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(
            MEDIATYPE_Stream,
            "audio/x-raw, format=(string)S16LE, layout=(string)interleaved, rate=(int)44100, channels=(int)2");
        AddPin(PINDIR_OUTPUT, u"Output", "out", pad.get(), mt);
        FreeMediaType(mt);
        m_fileName = pszFileName;
        m_uri = uri;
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

    // IKorvoGstProbe: a track opens at once; only why it did not is worth asking.
    HRESULT SetProbeTimeout(ULONG) override { return S_OK; }
    HRESULT CancelProbe() override { return S_OK; }
    HRESULT GetProbeError(char* buffer, ULONG cb) override {
        if (!buffer || cb == 0) return E_POINTER;
        g_strlcpy(buffer, m_error.c_str(), cb);
        return m_error.empty() ? S_FALSE : S_OK;
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_IFileSourceFilter)
            *ppv = static_cast<IFileSourceFilter*>(this);
        else if (riid == IID_IKorvoGstProbe)
            *ppv = static_cast<IKorvoGstProbe*>(this);
        else if (riid == IID_IKorvoGstUriSource)
            *ppv = static_cast<IKorvoGstUriSource*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

private:
    std::u16string m_fileName;
    std::string m_uri;    // where the splitter learns the track's streams
    std::string m_error;  // why a cue sheet's track could not be loaded
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == clsidAsyncCd) return GetGstClassFactory<CAsyncCdSource>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
