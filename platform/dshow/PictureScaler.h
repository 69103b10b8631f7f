#pragma once
// A video element that brings a decoded picture to the size and RGB layout its sink asks for in
// one pass (libswscale), for sinks that cannot scale (ximagesink): scaling and converting in two
// GStreamer elements costs more than decoding the picture did.

/// The element's factory name.
constexpr const char* kPictureScalerName = "korvoscale";

/// Makes the element known to this process (once; later calls do nothing).
void RegisterPictureScaler();
