// LAVAudio_1.ax: LAV Audio Decoder, compressed audio in, raw samples out. Switched-off WMA
// codecs refuse the connection; with mixing on every layout is mixed down to stereo.

#include <map>

#include "filters/FilterIds.h"
#include "filters/LavDecoder.h"
#include "platform/dshow/LavSettings.h"

namespace {

// The capsfilter after audioconvert decides which channel counts may leave, and audioconvert mixes
// to suit. The ghost pads must be called "sink" and "src", because CLavDecoderBase looks them up
// by these names when it places its tail.
GstElement* MakeMixer() {
    GstElement* bin = gst_bin_new("mixer");
    GstElement* conv = gst_element_factory_make("audioconvert", "mix");
    GstElement* layout = gst_element_factory_make("capsfilter", "layout");
    gst_bin_add_many(GST_BIN(bin), conv, layout, nullptr);
    gst_element_link(conv, layout);
    auto sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(conv, "sink"));
    auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(layout, "src"));
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink.get()));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", src.get()));
    return bin;
}

/// The LAV codec a WMA stream needs, 0 for anything else.
int WmaCodecOf(const std::string& capsText) {
    // Without caps text the codec cannot be told, and 0 lets CheckInputType accept the type.
    if (capsText.empty()) return 0;
    auto caps = GstRef<GstCaps>::Adopt(gst_caps_from_string(capsText.c_str()));
    int codec = 0;
    if (caps && gst_caps_get_size(caps.get()) > 0) {
        GstStructure* s = gst_caps_get_structure(caps.get(), 0);
        gint version = 0;
        if (gst_structure_has_name(s, "audio/x-wma") && gst_structure_get_int(s, "wmaversion", &version)) {
            // Versions 1 and 2 share one switch; a version above 4 leaves codec at 0, so no switch
            // applies to it.
            if (version <= 2)
                codec = Codec_WMA2;
            else if (version == 3)
                codec = Codec_WMAPRO;
            else if (version == 4)
                codec = Codec_WMALL;
        }
    }
    return codec;
}

class CLavAudioDecoder : public CGstFilterWithInterface<CLavDecoderBase, ILAVAudioSettings, IID_ILAVAudioSettings> {
public:
    CLavAudioDecoder() : CGstFilterWithInterface(clsidLavAud, "lav-audio-decoder", MEDIATYPE_Audio, MakeMixer()) {
        // The base constructor has already put the mixer into m_bin, so it can be found by name
        // here. gst_bin_get_by_name returns a new reference, hence Adopt.
        auto mixer = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(m_bin.get()), "mixer"));
        m_layout = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(mixer.get()), "layout"));
        ApplyMixing();
        // the audio of a DVD arrives in the navigator's packs
        m_pIn->AlsoAccept(MEDIATYPE_DVD_ENCRYPTED_PACK);
    }

    HRESULT SetRuntimeConfig(BOOL b) override {
        m_runtimeConfig = b;
        return S_OK;
    }
    BOOL GetRuntimeConfig() override { return m_runtimeConfig; }
    HRESULT SetFormatConfiguration(int codec, BOOL bEnabled) override {
        if (codec < 0 || codec > 64) return E_FAIL;
        // Only the map changes: a connection already made stays, and the setting counts at the
        // next CheckInputType.
        m_formats[codec] = bEnabled ? TRUE : FALSE;
        return S_OK;
    }
    BOOL GetFormatConfiguration(int codec) override {
        auto it = m_formats.find(codec);
        // A codec nobody has configured counts as enabled.
        return it == m_formats.end() ? TRUE : it->second;
    }
    HRESULT SetMixingEnabled(BOOL bEnabled) override {
        m_mixing = bEnabled ? TRUE : FALSE;
        ApplyMixing();
        return S_OK;
    }
    BOOL GetMixingEnabled() override { return m_mixing; }

    HRESULT CheckInputType(CGstPin* pPin, const AM_MEDIA_TYPE* pmt) override {
        HRESULT hr = CGstFilter::CheckInputType(pPin, pmt);
        if (FAILED(hr)) return hr;
        int codec = WmaCodecOf(CapsOfMediaType(*pmt));
        // Example: caps audio/x-wma with wmaversion 3 are refused once Codec_WMAPRO is switched
        // off; other audio gives codec 0 and skips the lookup.
        if (codec && !GetFormatConfiguration(codec)) return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }

private:
    void ApplyMixing() {
        // The range lets mono through as it is, while six channels are mixed down to two.
        auto caps =
            GstRef<GstCaps>::Adopt(m_mixing ? gst_caps_from_string("audio/x-raw, channels=(int)[ 1, 2 ]") : nullptr);
        // Null caps lift the restriction, so every layout passes. The element takes its own
        // reference to the caps, and the local one is dropped on return.
        g_object_set(m_layout.get(), "caps", caps.get(), nullptr);
    }

    GstRef<GstElement> m_layout;
    BOOL m_runtimeConfig = FALSE;
    BOOL m_mixing = FALSE;
    // Holds only codecs set explicitly, with keys from 0 to 64.
    std::map<int, BOOL> m_formats;
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == clsidLavAud) return GetGstClassFactory<CLavAudioDecoder>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
