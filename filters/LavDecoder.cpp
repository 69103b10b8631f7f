#include "filters/LavDecoder.h"

#include <algorithm>

namespace {

// Every frame thread of a software video decoder keeps pictures of its own: beyond a few
// threads memory grows with the core count while the picture rate no longer does.
constexpr int kMaxDecoderThreads = 4;

void OnDecoderElement(GstBin*, GstBin*, GstElement* element, gpointer) {
    GstElementFactory* f = gst_element_get_factory(element);
    if (!f || !g_str_has_prefix(GST_OBJECT_NAME(f), "avdec_")) return;
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads")) return;
    const int threads = std::clamp(static_cast<int>(g_get_num_processors()), 1, kMaxDecoderThreads);
    g_object_set(element, "max-threads", threads, nullptr);
    // Decoding straight into pictures that go downstream saves nothing here: the decoder keeps
    // the ones it still refers to, so each picture pushed is copied once more, into new memory
    // whose pages are touched afresh. Without it the decoder copies into pooled pictures.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "direct-rendering"))
        g_object_set(element, "direct-rendering", FALSE, nullptr);
}

}  // namespace

CLavDecoderBase::CLavDecoderBase(const CLSID& clsid, const char* name, const GUID& kind, GstElement* tail)
    : CGstFilter(clsid, name), m_kind(kind), m_tail(tail) {
    g_signal_connect(m_bin.get(), "deep-element-added", G_CALLBACK(&OnDecoderElement), nullptr);
    GstElement* dec = gst_element_factory_make("decodebin", "decoder");
    g_signal_connect(dec, "pad-added", G_CALLBACK(&CLavDecoderBase::OnDecodedPad), this);
    gst_bin_add(GST_BIN(m_bin.get()), dec);
    auto decSink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(dec, "sink"));
    AM_MEDIA_TYPE in = MakeCapsMediaType(kind, std::string());
    m_pIn = AddPin(PINDIR_INPUT, u"In", "in", decSink.get(), in);
    FreeMediaType(in);

    GstRef<GstPad> outTarget;
    if (m_tail) {
        gst_bin_add(GST_BIN(m_bin.get()), m_tail);
        outTarget.reset(gst_element_get_static_pad(m_tail, "src"));
    }
    AM_MEDIA_TYPE out = MakeCapsMediaType(kind, std::string());
    m_pOut = AddPin(PINDIR_OUTPUT, u"Out", "out", outTarget.get(), out);
    FreeMediaType(out);
}

void CLavDecoderBase::OnInputConnected(CGstPin*, const AM_MEDIA_TYPE* pmt) {
    // The picture size and stream layout stay those of the input until samples flow.
    AM_MEDIA_TYPE out = MakeCapsMediaType(m_kind, CapsOfMediaType(*pmt));
    m_pOut->SetMediaType(out);
    FreeMediaType(out);
}

void CLavDecoderBase::OnDecodedPad(GstElement*, GstPad* pad, gpointer data) {
    auto* self = static_cast<CLavDecoderBase*>(data);
    if (!self->m_linked) {
        self->m_linked = true;
        if (self->m_tail) {
            auto sink = GstRef<GstPad>::Adopt(gst_element_get_static_pad(self->m_tail, "sink"));
            gst_pad_link(pad, sink.get());
        } else {
            gst_ghost_pad_set_target(GST_GHOST_PAD(self->m_pOut->GetGstPad()), pad);
        }
        return;
    }
    DropIntoFakeSink(self->m_bin.get(), pad);
}

void CLavDecoderBase::SetTail(GstElement* tail) {
    if (m_tail || m_linked) return;
    m_tail = tail;
    gst_bin_add(GST_BIN(m_bin.get()), m_tail);
    auto src = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_tail, "src"));
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_pOut->GetGstPad()), src.get());
}
