/*
 * Scales video frames and turns them into RGB with libswscale, as a GStreamer video filter. During
 * negotiation TransformCaps offers the other pad any size in that pad's formats, and FixateCaps
 * picks one. SetInfo then builds the libswscale contexts for the agreed pair of formats, and
 * TransformFrame runs them on each frame, directly or through an intermediate 4:2:0 picture. The
 * contexts and that picture live in the element instance, are rebuilt on each SetInfo and are
 * freed in Finalize. RegisterPictureScaler must run before the element can be created by name.
 */
#include "platform/dshow/PictureScaler.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <cstdint>
#include <mutex>
#include <tuple>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Two GStreamer formats may share one libswscale format: I420 and YV12 both map to YUV420P,
// because TransformFrame hands over the planes by component and so evens out their different plane
// order.
struct FormatPair {
    GstVideoFormat gst;
    AVPixelFormat av;
};

// What decoders hand out. No RGB layout: were the sink's own layout among them, the elements
// before this one would be offered the sink's size and scale the picture themselves.
constexpr FormatPair kInputs[] = {
    {GST_VIDEO_FORMAT_I420, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_YV12, AV_PIX_FMT_YUV420P},
    {GST_VIDEO_FORMAT_NV12, AV_PIX_FMT_NV12},
    {GST_VIDEO_FORMAT_NV21, AV_PIX_FMT_NV21},
    {GST_VIDEO_FORMAT_Y42B, AV_PIX_FMT_YUV422P},
    {GST_VIDEO_FORMAT_Y444, AV_PIX_FMT_YUV444P},
    {GST_VIDEO_FORMAT_Y41B, AV_PIX_FMT_YUV411P},
    {GST_VIDEO_FORMAT_I420_10LE, AV_PIX_FMT_YUV420P10LE},
    {GST_VIDEO_FORMAT_I422_10LE, AV_PIX_FMT_YUV422P10LE},
    {GST_VIDEO_FORMAT_Y444_10LE, AV_PIX_FMT_YUV444P10LE},
    {GST_VIDEO_FORMAT_I420_12LE, AV_PIX_FMT_YUV420P12LE},
    {GST_VIDEO_FORMAT_I422_12LE, AV_PIX_FMT_YUV422P12LE},
    {GST_VIDEO_FORMAT_Y444_12LE, AV_PIX_FMT_YUV444P12LE},
    {GST_VIDEO_FORMAT_YUY2, AV_PIX_FMT_YUYV422},
    {GST_VIDEO_FORMAT_UYVY, AV_PIX_FMT_UYVY422},
    {GST_VIDEO_FORMAT_GRAY8, AV_PIX_FMT_GRAY8},
};

// What X servers take.
constexpr FormatPair kOutputs[] = {
    {GST_VIDEO_FORMAT_BGRx, AV_PIX_FMT_BGR0},      {GST_VIDEO_FORMAT_RGBx, AV_PIX_FMT_RGB0},
    {GST_VIDEO_FORMAT_xRGB, AV_PIX_FMT_0RGB},      {GST_VIDEO_FORMAT_xBGR, AV_PIX_FMT_0BGR},
    {GST_VIDEO_FORMAT_BGRA, AV_PIX_FMT_BGRA},      {GST_VIDEO_FORMAT_RGBA, AV_PIX_FMT_RGBA},
    {GST_VIDEO_FORMAT_ARGB, AV_PIX_FMT_ARGB},      {GST_VIDEO_FORMAT_ABGR, AV_PIX_FMT_ABGR},
    {GST_VIDEO_FORMAT_RGB, AV_PIX_FMT_RGB24},      {GST_VIDEO_FORMAT_BGR, AV_PIX_FMT_BGR24},
    {GST_VIDEO_FORMAT_RGB16, AV_PIX_FMT_RGB565LE},
};

// Gives AV_PIX_FMT_NONE for a format outside the table, which SetInfo takes as a reason to refuse
// the caps.
template <std::size_t N>
AVPixelFormat AvFormat(const FormatPair (&table)[N], GstVideoFormat f) {
    for (const FormatPair& p : table)
        if (p.gst == f) return p.av;
    return AV_PIX_FMT_NONE;
}

/// The formats of a table as a list value for a caps field.
template <std::size_t N>
void SetFormats(GstStructure* s, const FormatPair (&table)[N]) {
    GValue list = G_VALUE_INIT;
    gst_value_list_init(&list, N);
    // Table order becomes list order, and caps negotiation reads a list as most preferred first,
    // so moving a row can change which format is chosen.
    for (const FormatPair& p : table) {
        GValue v = G_VALUE_INIT;
        g_value_init(&v, G_TYPE_STRING);
        g_value_set_string(&v, gst_video_format_to_string(p.gst));
        // The list takes over the string held in v, so v must not be unset here; the structure
        // takes over the list in the same way below.
        gst_value_list_append_and_take_value(&list, &v);
    }
    gst_structure_take_value(s, "format", &list);
}

// Builds the fixed caps of one pad: any size from 1x1 up and any frame rate, with the table's
// formats. The caller owns the returned caps.
template <std::size_t N>
GstCaps* TemplateCaps(const FormatPair (&table)[N]) {
    GstStructure* s =
        gst_structure_new("video/x-raw", "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1,
                          G_MAXINT, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT, 1, nullptr);
    SetFormats(s, table);
    GstCaps* caps = gst_caps_new_empty();
    gst_caps_append_structure(caps, s);
    return caps;
}

/// A picture in the middle of the way: 8-bit 4:2:0 at the output size.
struct Intermediate {
    // Owns the storage that planes points into, so it must not be resized or copied elsewhere once
    // the planes are set.
    std::vector<uint8_t> bytes;
    // Y, U and V; the fourth entry stays null because libswscale takes arrays of four.
    uint8_t* planes[4] = {};
    int strides[4] = {};
};

// The parent instance has to be the first member, since GObject casts between the two by address
// alone.
struct KorvoScale {
    GstVideoFilter parent;
    // Scaling with libswscale is fast into planar YUV and converting to RGB is fast without
    // scaling, but scaling into RGB is not: a scaled picture goes through 4:2:0 first.
    SwsContext* scale;    // input to the intermediate picture; null when the size stays
    SwsContext* convert;  // the intermediate picture (or the input) to the output
    // Set together with scale and null without it. It is allocated once per SetInfo and
    // overwritten by each frame.
    Intermediate* middle;
    bool byField;  // interlaced pictures: each field scaled on its own, so the fields stay apart
};

struct KorvoScaleClass {
    GstVideoFilterClass parent_class;
};

GType korvo_scale_get_type();
// The macro defines korvo_scale_get_type and korvo_scale_parent_class, and expects functions named
// korvo_scale_class_init and korvo_scale_init, so those names must stay in step with it.
G_DEFINE_TYPE(KorvoScale, korvo_scale, GST_TYPE_VIDEO_FILTER)

KorvoScale* Self(gpointer p) { return reinterpret_cast<KorvoScale*>(p); }

// Answers what the opposite pad could carry, given caps on the pad named by direction. Fields not
// touched here, such as framerate and interlace-mode, pass through unchanged, which keeps both
// sides equal in them.
GstCaps* TransformCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        GstCapsFeatures* features = gst_caps_get_features(caps, i);
        // Only frames in system memory can be read through plain pointers, so structures that
        // demand another kind of memory are left out.
        if (features && !gst_caps_features_is_any(features) &&
            !gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue;
        GstStructure* s = gst_structure_copy(gst_caps_get_structure(caps, i));
        gst_structure_set(s, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1, G_MAXINT,
                          nullptr);
        if (gst_structure_has_field(s, "pixel-aspect-ratio"))
            gst_structure_set(s, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, G_MAXINT, G_MAXINT, 1, nullptr);
        // Colorimetry and chroma siting describe the YUV side and would not hold for the RGB side,
        // so they must not tie the two pads together.
        gst_structure_remove_fields(s, "format", "colorimetry", "chroma-site", nullptr);
        if (direction == GST_PAD_SINK)
            SetFormats(s, kOutputs);
        else
            SetFormats(s, kInputs);
        // Merging takes ownership of s and drops it if the result already covers it, so input
        // structures that differed only in size or format collapse into one.
        result = gst_caps_merge_structure(result, s);
    }
    if (filter) {
        // Intersecting with the filter first keeps the filter's order of preference.
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

/// Without a size asked for, the picture keeps its size (non-square pixels widened).
GstCaps* FixateCaps(GstBaseTransform*, GstPadDirection direction, GstCaps* caps, GstCaps* othercaps) {
    // Only the first, most preferred structure is kept; both calls consume the reference passed
    // in, so the old pointer must not be used afterwards.
    othercaps = gst_caps_truncate(gst_caps_make_writable(othercaps));
    GstStructure* s = gst_caps_get_structure(othercaps, 0);
    GstVideoInfo info;
    if (gst_video_info_from_caps(&info, caps)) {
        gint width = info.width;
        // Widening by the pixel aspect ratio lets the output use square pixels: 720 pixels at
        // 16/15 become 720 * 16 / 15 = 768. The height stays as it is.
        if (direction == GST_PAD_SINK && info.par_n > 0 && info.par_d > 0)
            width = static_cast<gint>(gst_util_uint64_scale_int(width, info.par_n, info.par_d));
        // Nearest means a size already fixed by the sink wins, and a range takes the value closest
        // to the source's.
        gst_structure_fixate_field_nearest_int(s, "width", width);
        gst_structure_fixate_field_nearest_int(s, "height", info.height);
    }
    if (gst_structure_has_field(s, "pixel-aspect-ratio"))
        gst_structure_fixate_field_nearest_fraction(s, "pixel-aspect-ratio", 1, 1);
    return gst_caps_fixate(othercaps);
}

// A matrix not listed, including an unknown one, falls back to the BT.601 coefficients.
int SwsColourSpace(GstVideoColorMatrix matrix) {
    switch (matrix) {
        case GST_VIDEO_COLOR_MATRIX_BT709: return SWS_CS_ITU709;
        case GST_VIDEO_COLOR_MATRIX_SMPTE240M: return SWS_CS_SMPTE240M;
        case GST_VIDEO_COLOR_MATRIX_BT2020: return SWS_CS_BT2020;
        case GST_VIDEO_COLOR_MATRIX_FCC: return SWS_CS_FCC;
        default: return SWS_CS_ITU601;
    }
}

// Lays three planes out in one block, with strides rounded up to 64 bytes. For 853x480 the chroma
// planes are 427x240, the strides 896 and 448, and the block 896 * 480 + 2 * 448 * 240 + 64 =
// 645184 bytes. Chroma sizes round up so that an odd last column or row has its sample.
Intermediate* NewIntermediate(int width, int height) {
    auto* middle = new Intermediate;
    const int chromaW = (width + 1) / 2, chromaH = (height + 1) / 2;
    const int lumaStride = (width + 63) & ~63, chromaStride = (chromaW + 63) & ~63;
    middle->bytes.resize(static_cast<std::size_t>(lumaStride) * height +
                         2 * static_cast<std::size_t>(chromaStride) * chromaH + 64);
    uint8_t* base = middle->bytes.data();
    // Moves the start to the next multiple of 64, by at most 63 bytes; the 64 spare bytes in the
    // size make room for this.
    base += (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64;
    middle->planes[0] = base;
    middle->planes[1] = base + static_cast<std::size_t>(lumaStride) * height;
    middle->planes[2] = middle->planes[1] + static_cast<std::size_t>(chromaStride) * chromaH;
    middle->strides[0] = lumaStride;
    middle->strides[1] = middle->strides[2] = chromaStride;
    return middle;
}

// Works on a partly built or already emptied element, since freeing null does nothing and the
// pointers are cleared. SetInfo relies on this for both renegotiation and failure.
void FreeContexts(KorvoScale* self) {
    sws_freeContext(self->scale);
    sws_freeContext(self->convert);
    self->scale = self->convert = nullptr;
    delete self->middle;
    self->middle = nullptr;
}

// Prepares everything that depends on format and size, so that TransformFrame only has to run the
// contexts. On failure no context is left behind, and TransformFrame then reports that nothing is
// negotiated.
gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    KorvoScale* self = Self(filter);
    FreeContexts(self);
    const AVPixelFormat from = AvFormat(kInputs, GST_VIDEO_INFO_FORMAT(in));
    const AVPixelFormat to = AvFormat(kOutputs, GST_VIDEO_INFO_FORMAT(out));
    if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE) return FALSE;
    const int inW = GST_VIDEO_INFO_WIDTH(in), inH = GST_VIDEO_INFO_HEIGHT(in);
    const int outW = GST_VIDEO_INFO_WIDTH(out), outH = GST_VIDEO_INFO_HEIGHT(out);
    const bool scaled = inW != outW || inH != outH;
    // Each field must have an even number of lines so that its 4:2:0 chroma splits evenly: 480
    // lines give fields of 240 with 120 chroma lines each. A height such as 486 fails the test,
    // and the picture is scaled whole.
    self->byField = scaled && GST_VIDEO_INFO_INTERLACE_MODE(in) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE &&
                    inH % 4 == 0 && outH % 4 == 0;
    // The contexts are made for one field's height, and TransformFrame has to divide the heights
    // by the same number.
    const int div = self->byField ? 2 : 1;
    const int fullRange = in->colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? 1 : 0;
    if (scaled) {
        // Two taps a direction, as videoscale's default, on libswscale's fast path, into 8-bit
        // 4:2:0; libswscale picks its code from libavutil's view of the processor.
        self->scale = sws_getContext(inW, inH / div, from, outW, outH / div, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR,
                                     nullptr, nullptr, nullptr);
        if (self->scale) {
            const int* table = sws_getCoefficients(SwsColourSpace(in->colorimetry.matrix));
            // Source and destination get the same matrix and range, so this step changes size and
            // layout but not colour; the conversion to RGB happens in the second context. The last
            // three numbers are neutral brightness, contrast and saturation, where 1 << 16 stands
            // for 1.0.
            sws_setColorspaceDetails(self->scale, table, fullRange, table, fullRange, 0, 1 << 16, 1 << 16);
            self->middle = NewIntermediate(outW, outH);
            self->convert = sws_getContext(outW, outH / div, AV_PIX_FMT_YUV420P, outW, outH / div, to,
                                           SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        }
    } else {
        self->convert = sws_getContext(inW, inH, from, outW, outH, to, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    }
    // Also catches a failed scale context, because convert is then never created.
    if (!self->convert) {
        FreeContexts(self);
        GST_ELEMENT_ERROR(filter, CORE, NEGOTIATION, (nullptr),
                          ("cannot scale %dx%d %s to %dx%d %s", inW, inH, GST_VIDEO_INFO_NAME(in), outW, outH,
                           GST_VIDEO_INFO_NAME(out)));
        return FALSE;
    }
    // The input's matrix and range still apply when the source is the intermediate picture, since
    // scaling kept them. The 1 after the second table asks for full-range RGB.
    if (GST_VIDEO_INFO_IS_YUV(in))
        sws_setColorspaceDetails(self->convert, sws_getCoefficients(SwsColourSpace(in->colorimetry.matrix)), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    return TRUE;
}

// Pointers are const so that one type serves sources and destinations; TransformFrame casts the
// const away where libswscale writes.
struct Planes {
    const uint8_t* data[4] = {};
    int strides[4] = {};
};

/// The planes of one field (0 top, 1 bottom) of an interleaved picture, or the whole picture.
Planes Field(const Planes& p, int field, bool byField) {
    if (!byField) return p;
    Planes f;
    for (int i = 0; i < 4; ++i) {
        // The bottom field starts one line down, and doubled strides skip the other field's lines:
        // with a stride of 896 it starts at byte 896 and steps by 1792. Nothing is copied.
        if (p.data[i]) f.data[i] = p.data[i] + field * p.strides[i];
        f.strides[i] = p.strides[i] * 2;
    }
    return f;
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    KorvoScale* self = Self(filter);
    if (!self->convert) return GST_FLOW_NOT_NEGOTIATED;
    Planes src, dst, middle;
    // Planar YUV in the order libswscale wants it: Y, U, V (YV12 keeps V first).
    const bool planar = GST_VIDEO_FRAME_N_PLANES(in) == 3;
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(in) && i < 4; ++i) {
        // In YV12 plane 1 holds V but component 1 is U, so going by component gives the right
        // order. Formats with one or two planes interleave components, so there the plane's start
        // is what libswscale needs.
        src.data[i] =
            static_cast<const uint8_t*>(planar ? GST_VIDEO_FRAME_COMP_DATA(in, i) : GST_VIDEO_FRAME_PLANE_DATA(in, i));
        src.strides[i] = planar ? GST_VIDEO_FRAME_COMP_STRIDE(in, i) : GST_VIDEO_FRAME_PLANE_STRIDE(in, i);
    }
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(out) && i < 4; ++i) {
        dst.data[i] = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, i));
        dst.strides[i] = GST_VIDEO_FRAME_PLANE_STRIDE(out, i);
    }
    if (self->middle) {
        for (int i = 0; i < 3; ++i) {
            middle.data[i] = self->middle->planes[i];
            middle.strides[i] = self->middle->strides[i];
        }
    }
    const int fields = self->byField ? 2 : 1;
    const int inH = GST_VIDEO_FRAME_HEIGHT(in) / fields, outH = GST_VIDEO_FRAME_HEIGHT(out) / fields;
    for (int field = 0; field < fields; ++field) {
        const Planes s = Field(src, field, self->byField), d = Field(dst, field, self->byField);
        if (self->scale) {
            const Planes m = Field(middle, field, self->byField);
            sws_scale(self->scale, s.data, s.strides, 0, inH, const_cast<uint8_t* const*>(m.data), m.strides);
            sws_scale(self->convert, m.data, m.strides, 0, outH, const_cast<uint8_t* const*>(d.data), d.strides);
        } else {
            sws_scale(self->convert, s.data, s.strides, 0, inH, const_cast<uint8_t* const*>(d.data), d.strides);
        }
    }
    return GST_FLOW_OK;
}

// The contexts go first, because the parent's finalize ends the life of the instance that holds
// them.
void Finalize(GObject* object) {
    FreeContexts(Self(object));
    G_OBJECT_CLASS(korvo_scale_parent_class)->finalize(object);
}

void korvo_scale_class_init(KorvoScaleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = &Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Korvo picture scaler", "Filter/Converter/Video/Scaler",
                                          "Scales a picture and converts it to RGB in one pass", "Korvo");
    for (auto [name, direction, caps] : {std::tuple{"sink", GST_PAD_SINK, TemplateCaps(kInputs)},
                                         std::tuple{"src", GST_PAD_SRC, TemplateCaps(kOutputs)}}) {
        // The template takes its own reference to the caps, so the one from TemplateCaps is
        // released afterwards.
        gst_element_class_add_pad_template(element, gst_pad_template_new(name, direction, GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
    }
    GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = &TransformCaps;
    transform->fixate_caps = &FixateCaps;
    GstVideoFilterClass* video = GST_VIDEO_FILTER_CLASS(klass);
    video->set_info = &SetInfo;
    video->transform_frame = &TransformFrame;
}

// Null pointers let Finalize and the first SetInfo call FreeContexts on an element that was never
// negotiated.
void korvo_scale_init(KorvoScale* self) {
    self->scale = self->convert = nullptr;
    self->middle = nullptr;
    self->byField = false;
}

}  // namespace

// Registers without a plugin, for this process only, and GStreamer must be initialised by then.
// Rank none keeps automatic element selection from picking the scaler, so it has to be created by
// its name.
void RegisterPictureScaler() {
    static std::once_flag once;
    std::call_once(once,
                   [] { gst_element_register(nullptr, kPictureScalerName, GST_RANK_NONE, korvo_scale_get_type()); });
}
