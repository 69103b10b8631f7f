/*
 * Registers a GStreamer source element that plays raw 16-bit stereo PCM out of a byte range of a
 * larger file. PcmRangeUri packs path, offset and length into a URI, and SetUri unpacks it into
 * the element, which has to happen before Start opens the file. Start fits the range to the real
 * file size, DoSeek turns a time into a byte position, and Create reads one chunk from there and
 * moves the position on. Byte counts inside the range are kept at whole frames, so left and right
 * samples never swap.
 */
#include "filters/PcmRangeSource.h"

#include <fcntl.h>
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace {

constexpr guint64 kRate = 44100;
constexpr guint64 kFrameBytes = 4;                         // two 16-bit channels
// Works out at 2205 frames, or 8820 bytes.
constexpr guint64 kChunkBytes = kRate / 20 * kFrameBytes;  // a twentieth of a second
constexpr const char* kScheme = "korvo-pcm";
// Must describe the same format as the pad template below, since GetCaps answers with this string.
constexpr const char* kCaps =
    "audio/x-raw, format=(string)S16LE, layout=(string)interleaved, rate=(int)44100, channels=(int)2, "
    "channel-mask=(bitmask)0x3";

struct KorvoPcmRangeSrc {
    // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent, and the cast macro relies on it.
    GstBaseSrc parent;
    gchar* uri;
    gchar* location;
    guint64 offset;  // the stretch in the file, in bytes
    guint64 length;
    guint64 pos;  // read position inside the stretch; streaming thread only
    int fd;
};
struct KorvoPcmRangeSrcClass {
    GstBaseSrcClass parent_class;
};

GType korvo_pcm_range_src_get_type();
void korvo_pcm_range_src_uri_init(gpointer iface, gpointer);

#define KORVO_PCM_RANGE_SRC(obj) (reinterpret_cast<KorvoPcmRangeSrc*>(obj))

// Besides the type function, the macro defines korvo_pcm_range_src_parent_class, through which
// Query and Finalize chain up, and ties in the functions named with the _init and _class_init
// suffixes.
G_DEFINE_TYPE_WITH_CODE(KorvoPcmRangeSrc, korvo_pcm_range_src, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, korvo_pcm_range_src_uri_init))

GstStaticPadTemplate g_srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format=(string)S16LE, layout=(string)interleaved, rate=(int)44100, "
                    "channels=(int)2, channel-mask=(bitmask)0x3"));

// Partial frames are dropped first. 8820 bytes are 2205 frames, which gives 50,000,000 ns.
guint64 TimeOfBytes(guint64 bytes) { return gst_util_uint64_scale(bytes / kFrameBytes, GST_SECOND, kRate); }
// Multiplying by the frame size after the scaling keeps the result on a frame boundary: 1 ms is
// 44.1 frames, cut to 44, so 176 bytes.
guint64 BytesOfTime(guint64 t) { return gst_util_uint64_scale(t, kRate, GST_SECOND) * kFrameBytes; }

bool ParseNumber(const gchar* text, guint64& out) {
    if (!text || !*text) return false;
    gchar* end = nullptr;
    // The conversion sets errno only when it fails, such as on overflow, so an older value has to
    // be cleared.
    errno = 0;
    out = g_ascii_strtoull(text, &end, 10);
    // Text left over after the digits, as in "12x", is refused. The sign test is needed because
    // the conversion accepts "-1" and wraps it to a huge number.
    return errno == 0 && end && *end == '\0' && text[0] != '-';
}

gboolean SetUri(KorvoPcmRangeSrc* self, const gchar* uri, GError** error) {
    GstUri* parsed = uri ? gst_uri_from_string(uri) : nullptr;
    gchar* path = parsed ? gst_uri_get_path(parsed) : nullptr;  // a copy of its own
    guint64 offset = 0, length = 0;
    const bool ok = parsed && g_strcmp0(gst_uri_get_scheme(parsed), kScheme) == 0 && path &&
                    ParseNumber(gst_uri_get_query_value(parsed, "offset"), offset) &&
                    ParseNumber(gst_uri_get_query_value(parsed, "length"), length) && length > 0;
    // Everything is checked before the element is touched, so a refused URI leaves the previous
    // one in force.
    if (!ok) {
        g_free(path);
        if (parsed) gst_uri_unref(parsed);
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "not a stretch of a file: %s", uri ? uri : "");
        return FALSE;
    }
    GST_OBJECT_LOCK(self);
    g_free(self->uri);
    g_free(self->location);
    self->uri = g_strdup(uri);
    // Ownership of the path passes to the element, so it is not freed here.
    self->location = path;
    self->offset = offset;
    // Cuts a trailing partial frame: 10 bytes become 8.
    self->length = length / kFrameBytes * kFrameBytes;
    GST_OBJECT_UNLOCK(self);
    gst_uri_unref(parsed);
    return TRUE;
}

GstURIType UriType(GType) { return GST_URI_SRC; }
const gchar* const* UriProtocols(GType) {
    static const gchar* protocols[] = {kScheme, nullptr};
    return protocols;
}
gchar* UriGet(GstURIHandler* handler) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(handler);
    GST_OBJECT_LOCK(self);
    // Copied under the lock because SetUri may free the string from another thread; the caller
    // frees the copy.
    gchar* uri = g_strdup(self->uri);
    GST_OBJECT_UNLOCK(self);
    return uri;
}
gboolean UriSet(GstURIHandler* handler, const gchar* uri, GError** error) {
    return SetUri(KORVO_PCM_RANGE_SRC(handler), uri, error);
}

void korvo_pcm_range_src_uri_init(gpointer iface, gpointer) {
    auto* uri = static_cast<GstURIHandlerInterface*>(iface);
    uri->get_type = UriType;
    uri->get_protocols = UriProtocols;
    uri->get_uri = UriGet;
    uri->set_uri = UriSet;
}

gboolean Start(GstBaseSrc* base) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(base);
    if (!self->location) {
        GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("No file to read."), (nullptr));
        return FALSE;
    }
    self->fd = ::open(self->location, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (self->fd < 0 || ::fstat(self->fd, &st) != 0) {
        // Reported before the close, which could overwrite the errno that the message quotes.
        GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Could not open \"%s\".", self->location), GST_ERROR_SYSTEM);
        if (self->fd >= 0) ::close(self->fd);
        self->fd = -1;
        return FALSE;
    }
    // A file that shrank since the sheet was read ends the stretch early.
    const guint64 size = static_cast<guint64>(st.st_size);
    // Testing this first also keeps the subtraction below from wrapping. With offset 1000, length
    // 800 and a file of 1503 bytes, 503 bytes remain and the length becomes 500. A length of 0
    // makes the first Create report the end of the stream.
    if (self->offset >= size)
        self->length = 0;
    else if (self->offset + self->length > size)
        self->length = (size - self->offset) / kFrameBytes * kFrameBytes;
    self->pos = 0;
    return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(base);
    if (self->fd >= 0) ::close(self->fd);
    self->fd = -1;
    return TRUE;
}

GstCaps* GetCaps(GstBaseSrc*, GstCaps* filter) {
    GstCaps* caps = gst_caps_from_string(kCaps);
    if (filter) {
        // The filter goes first so that its order of preference is kept.
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

gboolean IsSeekable(GstBaseSrc*) { return TRUE; }

gboolean DoSeek(GstBaseSrc* base, GstSegment* segment) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(base);
    if (segment->format != GST_FORMAT_TIME) return FALSE;
    // A start beyond the range lands on its end, and the next Create reports end of stream. One
    // second gives byte 176400.
    self->pos = std::min(BytesOfTime(segment->start), self->length);
    segment->time = segment->start;
    return TRUE;
}

GstFlowReturn Create(GstBaseSrc* base, guint64, guint, GstBuffer** out) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(base);
    guint64 end = self->length;
    // A stop of -1 means the segment has no end of its own.
    if (base->segment.stop != static_cast<guint64>(-1)) end = std::min(end, BytesOfTime(base->segment.stop));
    if (self->pos >= end) return GST_FLOW_EOS;
    const guint64 n = std::min(kChunkBytes, end - self->pos);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, n, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    guint64 got = 0;
    // A read may return fewer bytes than asked, so it repeats until the chunk is full, the file
    // ends or an error occurs. Bytes already read are still delivered.
    while (got < n) {
        const ssize_t r =
            ::pread(self->fd, map.data + got, n - got, static_cast<off_t>(self->offset + self->pos + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<guint64>(r);
    }
    gst_buffer_unmap(buffer, &map);
    // Bytes of an incomplete frame are dropped and read again next time, because the position
    // advances only by what is delivered: 10 bytes read deliver 8.
    got = got / kFrameBytes * kFrameBytes;
    if (got == 0) {
        gst_buffer_unref(buffer);
        GST_ELEMENT_ERROR(self, RESOURCE, READ, ("Could not read \"%s\".", self->location), GST_ERROR_SYSTEM);
        return GST_FLOW_ERROR;
    }
    gst_buffer_set_size(buffer, static_cast<gssize>(got));
    GST_BUFFER_PTS(buffer) = TimeOfBytes(self->pos);
    // The difference of two rounded times, so each buffer ends exactly where the next begins and
    // rounding errors do not add up.
    GST_BUFFER_DURATION(buffer) = TimeOfBytes(self->pos + got) - TimeOfBytes(self->pos);
    // Offsets are counted in frames, not bytes.
    GST_BUFFER_OFFSET(buffer) = self->pos / kFrameBytes;
    GST_BUFFER_OFFSET_END(buffer) = (self->pos + got) / kFrameBytes;
    self->pos += got;
    *out = buffer;
    return GST_FLOW_OK;
}

gboolean Query(GstBaseSrc* base, GstQuery* query) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(base);
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format;
        gst_query_parse_duration(query, &format, nullptr);
        if (format == GST_FORMAT_TIME) {
            GST_OBJECT_LOCK(self);
            const guint64 length = self->length;
            GST_OBJECT_UNLOCK(self);
            gst_query_set_duration(query, GST_FORMAT_TIME, static_cast<gint64>(TimeOfBytes(length)));
            return TRUE;
        }
    }
    // Other queries, and durations in other formats, go to the base class.
    return GST_BASE_SRC_CLASS(korvo_pcm_range_src_parent_class)->query(base, query);
}

void Finalize(GObject* object) {
    KorvoPcmRangeSrc* self = KORVO_PCM_RANGE_SRC(object);
    g_free(self->uri);
    g_free(self->location);
    // Chains up last, since the parent's finalize ends the life of the instance.
    G_OBJECT_CLASS(korvo_pcm_range_src_parent_class)->finalize(object);
}

void korvo_pcm_range_src_class_init(KorvoPcmRangeSrcClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    // The base class creates its pad from the template named "src", so it must be there before an
    // instance is made.
    gst_element_class_add_static_pad_template(element, &g_srcTemplate);
    gst_element_class_set_static_metadata(element, "CD image track source", "Source/Audio/File",
                                          "Reads CD audio from a stretch of an image file", "Korvo");
    GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
    base->start = Start;
    base->stop = Stop;
    base->get_caps = GetCaps;
    base->is_seekable = IsSeekable;
    base->do_seek = DoSeek;
    base->create = Create;
    base->query = Query;
}

void korvo_pcm_range_src_init(KorvoPcmRangeSrc* self) {
    self->uri = nullptr;
    self->location = nullptr;
    self->offset = self->length = self->pos = 0;
    // Zero is a valid descriptor, so -1 marks "not open" for Stop.
    self->fd = -1;
    // Makes segments arrive in nanoseconds, as DoSeek and Create expect.
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

}  // namespace

void RegisterPcmRangeSource() {
    static std::once_flag once;
    // Marginal rank: URI lookup passes over elements of no rank.
    std::call_once(once, [] {
        gst_element_register(nullptr, kPcmRangeSourceFactory, GST_RANK_MARGINAL, korvo_pcm_range_src_get_type());
    });
}

std::string PcmRangeUri(const std::string& file, std::uint64_t offset, std::uint64_t length) {
    GstUri* uri = gst_uri_new(kScheme, nullptr, "", GST_URI_NO_PORT, file.c_str(), nullptr, nullptr);
    gst_uri_set_query_value(uri, "offset", std::to_string(offset).c_str());
    gst_uri_set_query_value(uri, "length", std::to_string(length).c_str());
    // Escapes special characters in the path, which parsing in SetUri undoes, so file names with
    // spaces or "?" survive the trip.
    gchar* text = gst_uri_to_string(uri);
    std::string out = text ? text : "";
    g_free(text);
    gst_uri_unref(uri);
    return out;
}
