// LAVVideo_1.ax: LAV Video Decoder, compressed video in, raw pictures out.

#include <tuple>

#include "filters/FilterIds.h"
#include "filters/LavDecoder.h"
#include "platform/dshow/LavSettings.h"
#include "platform/dshow/Subtitles.h"

namespace {

/// Pictures in at "sink", sub-pictures at "subpicture", the pictures with them drawn in at "src".
GstElement* MakeDvdOverlay() {
    GstElement* bin = gst_bin_new("dvd-overlay");
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* spu = gst_element_factory_make("dvdspu", nullptr);
    // The bin takes over the floating references of both elements. It also gives them the common
    // parent that pad linking requires, so the link has to follow this call. The converter stands
    // in front because dvdspu accepts a narrower set of raw formats than a decoder may put out.
    gst_bin_add_many(GST_BIN(bin), convert, spu, nullptr);
    gst_element_link_pads(convert, "src", spu, "video");
    for (auto [element, pad, ghost] :
         {std::tuple{convert, "sink", "sink"}, {spu, "subpicture", "subpicture"}, {spu, "src", "src"}}) {
        // The static pad comes with a reference of its own, which the adopting holder drops after
        // each round; the ghost pad keeps what it needs of its target.
        auto target = GstRef<GstPad>::Adopt(gst_element_get_static_pad(element, pad));
        gst_element_add_pad(bin, gst_ghost_pad_new(ghost, target.get()));
    }
    return bin;
}

/// Pictures in at "sink", a file's subtitle stream at "subtitle", the pictures with the
/// subtitles drawn in at "src"; the overlay picks the renderer for the stream's kind.
GstElement* MakeSubtitleOverlay(GstElement** ppOverlay) {
    GstElement* bin = gst_bin_new("subtitle-overlay");
    GstElement* overlay = gst_element_factory_make("subtitleoverlay", "subtitles");
    // Text in the picture's pixels, scaled with its width: readable on small pictures too.
    g_object_set(overlay, "font-desc", "Sans Bold 16", nullptr);
    // From here the bin owns the overlay. The pointer handed back through ppOverlay is therefore
    // borrowed and good only while the bin holds the element.
    gst_bin_add(GST_BIN(bin), overlay);
    for (auto [pad, ghost] : {std::tuple{"video_sink", "sink"}, {"subtitle_sink", "subtitle"}, {"src", "src"}}) {
        auto target = GstRef<GstPad>::Adopt(gst_element_get_static_pad(overlay, pad));
        gst_element_add_pad(bin, gst_ghost_pad_new(ghost, target.get()));
    }
    *ppOverlay = overlay;
    return bin;
}

// A decoder with at most one extra input, either for DVD sub-pictures or for a file's subtitles.
// Whichever overlay is built first takes m_pSubtitle, and that pointer then keeps a second one
// from being built; m_overlay tells the two kinds apart.
class CLavVideoDecoder : public CGstFilterWithInterface<CLavDecoderBase, ILAVVideoSettings, IID_ILAVVideoSettings>,
                         public IKorvoSubtitleOverlay {
public:
    // Both bases bring in IUnknown, so the three calls are sent to the filter's side: one
    // reference count and one identity, whichever interface the caller holds.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return CGstFilterWithInterface::QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return CGstFilterWithInterface::AddRef(); }
    ULONG Release() override { return CGstFilterWithInterface::Release(); }

    CLavVideoDecoder() : CGstFilterWithInterface(clsidLavVid, "lav-video-decoder", MEDIATYPE_Video, nullptr) {
        m_pIn->AlsoAccept(MEDIATYPE_DVD_ENCRYPTED_PACK);
    }

    HRESULT SetRuntimeConfig(BOOL b) override {
        m_runtimeConfig = b;
        return S_OK;
    }
    BOOL GetRuntimeConfig() override { return m_runtimeConfig; }
    // The first TRUE builds the overlay and its pin, and repeated calls build nothing more. FALSE
    // changes only the flag: the overlay and the pin stay in place.
    HRESULT SetDVDVideoSupport(BOOL b) override {
        m_dvd = b;
        if (m_dvd && !m_pSubtitle) {
            // DVD pictures get their sub-pictures and menu highlights drawn in here.
            GstElement* overlay = MakeDvdOverlay();
            SetTail(overlay);
            auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(overlay, "subpicture"));
            AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_DVD_ENCRYPTED_PACK, "subpicture/x-dvd");
            m_pSubtitle = AddPin(PINDIR_INPUT, u"Subtitle", "subtitle", pad.get(), mt);
            FreeMediaType(mt);
        }
        return S_OK;
    }
    BOOL GetDVDVideoSupport() override { return m_dvd; }

    // IKorvoSubtitleOverlay
    HRESULT EnableSubtitleInput() override {
        // A subtitle pin without m_overlay belongs to the DVD overlay, which cannot draw a file's
        // subtitles, so the request is refused. With m_overlay set this is a repeated call and
        // there is nothing left to do.
        if (m_pSubtitle) return m_overlay ? S_OK : E_UNEXPECTED;
        GstElement* overlay = nullptr;
        GstElement* bin = MakeSubtitleOverlay(&overlay);
        SetTail(bin);
        auto pad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(bin, "subtitle"));
        AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_Subtitle, std::string());
        m_pSubtitle = AddPin(PINDIR_INPUT, u"Subtitle", "subtitle", pad.get(), mt);
        FreeMediaType(mt);
        m_overlay = overlay;
        return S_OK;
    }
    HRESULT SetSubtitlesVisible(BOOL bVisible) override {
        if (!m_overlay) return E_UNEXPECTED;
        // The property has the opposite sense: visible subtitles mean "silent" is FALSE. For DVDs
        // m_overlay is null, so the call has already failed above.
        g_object_set(m_overlay, "silent", bVisible ? FALSE : TRUE, nullptr);
        return S_OK;
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        // The cast selects the second base's part of the object, and the added reference is the
        // one the caller must release.
        if (riid == IID_IKorvoSubtitleOverlay) {
            *ppv = static_cast<IKorvoSubtitleOverlay*>(this);
            AddRef();
            return S_OK;
        }
        return CGstFilterWithInterface::QueryExtra(riid, ppv);
    }

    void OnInputConnected(CGstPin* pPin, const AM_MEDIA_TYPE* pmt) override {
        // The base class must not take the subtitle pin's media type for that of the compressed
        // video, so it hears only about the other inputs.
        if (pPin != m_pSubtitle) CLavDecoderBase::OnInputConnected(pPin, pmt);
    }

private:
    BOOL m_runtimeConfig = FALSE;
    BOOL m_dvd = FALSE;
    CGstPin* m_pSubtitle = nullptr;
    GstElement* m_overlay = nullptr;  // a file's subtitles (owned by the bin); null for DVDs
};

}  // namespace

KORVO_FILTER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == clsidLavVid) return GetGstClassFactory<CLavVideoDecoder>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
