#pragma once
// A GStreamer source of CD audio kept in a stretch of a file (a track of a BIN or WAVE image):
// 16-bit little-endian stereo at 44.1 kHz, timed from the stretch's start, seekable. It answers
// URIs "korvo-pcm:///file?offset=N&length=N", so a splitter that probes by URI opens it too.

#include <cstdint>
#include <string>

/// Makes the element known to GStreamer once (after gst_init).
void RegisterPcmRangeSource();
/// The element's factory name.
constexpr const char* kPcmRangeSourceFactory = "korvopcmrangesrc";
/// The URI of a stretch of a file.
std::string PcmRangeUri(const std::string& file, std::uint64_t offset, std::uint64_t length);
