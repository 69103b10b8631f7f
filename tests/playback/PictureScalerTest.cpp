// The picture scaler of the default video path: decoder layouts in, RGB at the sink's size out,
// colours kept (a swapped or misread plane shows as a wrong colour).

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/dshow/PictureScaler.h"

namespace {

// The pad probe fills this in while the pipeline runs, and the test reads it after the pipeline
// has stopped. The zero defaults stay when no buffer reaches the sink, so a broken pipeline also
// shows up as a size of 0 x 0.
struct Picture {
    int width = 0;
    int height = 0;
    std::array<int, 3> centre{};  // R, G, B
};

// Called on the streaming thread for a buffer about to enter the sink. The size is taken from the
// caps negotiated on the pad, so it is what really came out of the scaler, not what the test asked
// for.
GstPadProbeReturn TakePicture(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* picture = static_cast<Picture*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(s, "width", &picture->width);
    gst_structure_get_int(s, "height", &picture->height);
    // The structure belongs to the caps, so the reference is dropped only after both numbers have
    // been read.
    gst_caps_unref(caps);
    GstMapInfo map;
    // At 64 x 48 the centre pixel starts at byte (24 * 64 + 32) * 4 = 6272 of 12288.
    if (picture->width > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // BGRx rows padded to four bytes a pixel: no padding beyond that at these sizes.
        const std::size_t at =
            (static_cast<std::size_t>(picture->height / 2) * picture->width + picture->width / 2) * 4;
        // BGRx stores blue first, so the bytes are taken in reverse to give R, G, B.
        if (at + 2 < map.size) picture->centre = {map.data[at + 2], map.data[at + 1], map.data[at]};
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

/// One test picture through the scaler; the result is what reached the sink.
Picture Scale(const std::string& source, const std::string& output) {
    // The pipeline text refers to the scaler by its element name, so it must be registered before
    // the text is parsed.
    RegisterPictureScaler();
    std::string desc =
        "videotestsrc num-buffers=1 " + source + " ! " + kPictureScalerName + " ! " + output + " ! fakesink name=out";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(desc.c_str(), &error);
    Picture picture;
    if (!pipeline) {
        ADD_FAILURE() << desc << ": " << (error ? error->message : "");
        g_clear_error(&error);
        return picture;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    // The probe must be in place before PLAYING, or the single buffer could pass unseen. It writes
    // through a plain pointer to the local picture, so the pipeline has to reach NULL before this
    // function returns.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &TakePicture, &picture, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits ten seconds at most; a null message means time-out and fails the check below just as
    // an error does. End of stream follows the one buffer, so the probe has run by then.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) << desc;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return picture;
}

// Ten layouts, three colours and two interlace modes make 60 pictures. I420 and YV12, like NV12
// and NV21, differ only in the order of their chroma samples, which red and blue pictures tell
// apart.
TEST(PictureScaler, EveryDecoderLayoutComesOutAsRgbOfTheSizeAskedForInItsColours) {
    gst_init(nullptr, nullptr);
    struct Colour {
        const char* pattern;
        std::array<int, 3> rgb;
    };
    const Colour colours[] = {{"red", {255, 0, 0}}, {"green", {0, 255, 0}}, {"blue", {0, 0, 255}}};
    const char* layouts[] = {"I420", "YV12", "NV12", "NV21", "Y42B", "Y444", "YUY2", "UYVY", "I420_10LE", "Y444_10LE"};
    for (const char* layout : layouts) {
        for (const Colour& c : colours) {
            for (const char* interlace : {"progressive", "interleaved"}) {
                SCOPED_TRACE(std::string(layout) + " " + c.pattern + " " + interlace);
                Picture p = Scale(std::string("pattern=") + c.pattern + " ! video/x-raw,format=" + layout +
                                      ",width=160,height=120,interlace-mode=" + interlace,
                                  "video/x-raw,format=BGRx,width=64,height=48");
                EXPECT_EQ(p.width, 64);
                EXPECT_EQ(p.height, 48);
                // Conversion from YUV rounds, so 231 still passes for 255 and 24 for 0, while
                // swapped colours miss by far more.
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.centre[i], c.rgb[i], 24) << "component " << i;
            }
        }
    }
}

TEST(PictureScaler, WithoutASizeAskedForThePictureKeepsItsOwnWidenedByItsPixelShape) {
    gst_init(nullptr, nullptr);
    Picture same = Scale("pattern=white ! video/x-raw,format=I420,width=160,height=120", "video/x-raw,format=BGRx");
    EXPECT_EQ(same.width, 160);
    EXPECT_EQ(same.height, 120);
    // White at the centre shows that pixels were read, as an untouched picture holds 0.
    EXPECT_GT(same.centre[1], 230);
    // A DVD picture: 720 x 480 with pixels 8/9 wide is shown 640 x 480.
    Picture dvd = Scale("pattern=white ! video/x-raw,format=I420,width=720,height=480,pixel-aspect-ratio=8/9",
                        "video/x-raw,format=BGRx,pixel-aspect-ratio=1/1");
    EXPECT_EQ(dvd.width, 640);
    EXPECT_EQ(dvd.height, 480);
}

}  // namespace
