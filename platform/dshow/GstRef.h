#pragma once
// GstRef for GStreamer's mini objects (caps, messages, queries, events, buffers ...), which
// are counted apart from GObjects and are never floating.

#include <gst/gst.h>

#include "platform/core/GRef.h"

namespace gst_ref_detail {

template <class T>
struct MiniTraits {
    static void Unref(T* p) { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
    static T* Ref(T* p) { return reinterpret_cast<T*>(gst_mini_object_ref(GST_MINI_OBJECT_CAST(p))); }
    static T* Sink(T* p) { return p; }  // mini objects are never floating
};

template <>
struct Traits<GstCaps> : MiniTraits<GstCaps> {};
template <>
struct Traits<GstMessage> : MiniTraits<GstMessage> {};
template <>
struct Traits<GstQuery> : MiniTraits<GstQuery> {};
template <>
struct Traits<GstEvent> : MiniTraits<GstEvent> {};
template <>
struct Traits<GstBuffer> : MiniTraits<GstBuffer> {};
template <>
struct Traits<GstSample> : MiniTraits<GstSample> {};
template <>
struct Traits<GstTagList> : MiniTraits<GstTagList> {};

}  // namespace gst_ref_detail
