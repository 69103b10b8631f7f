#pragma once
// Owned GLib handles: GstRef<T> holds one reference to a GObject (GStreamer's elements, pads and
// buses, GIO's mounts and files ...); GPtr<T> and GErrorPtr free GLib memory. How a pointer is
// taken is said once, where it is taken: Adopt (the call handed us a reference), Ref (borrowed:
// add one) or Sink (a new, floating object: take the floating reference). GStreamer's mini
// objects (caps, messages ...) are added by platform/dshow/GstRef.h.

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace gst_ref_detail {

// GObjects: GstObject and its subclasses, and plain GObjects such as discoverer results.
template <class T>
struct Traits {
    static void Unref(T* p) { g_object_unref(p); }
    static T* Ref(T* p) { return static_cast<T*>(g_object_ref(p)); }
    static T* Sink(T* p) { return static_cast<T*>(g_object_ref_sink(p)); }
};

}  // namespace gst_ref_detail

template <class T>
class GstRef {
public:
    using pointer = T*;

    GstRef() = default;
    GstRef(std::nullptr_t) {}
    ~GstRef() { reset(); }
    GstRef(const GstRef& o) : m_p(o.m_p ? gst_ref_detail::Traits<T>::Ref(o.m_p) : nullptr) {}
    GstRef(GstRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    GstRef& operator=(GstRef o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }

    /// Takes over a reference the caller was given (a _new, _get_ or _make call).
    static GstRef Adopt(T* p) { return GstRef(p); }
    /// Adds a reference to a borrowed pointer.
    static GstRef Ref(T* p) { return GstRef(p ? gst_ref_detail::Traits<T>::Ref(p) : nullptr); }
    /// Takes the floating reference of a new object (or adds one if it is not floating).
    static GstRef Sink(T* p) { return GstRef(p ? gst_ref_detail::Traits<T>::Sink(p) : nullptr); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    /// Hands the reference to the caller.
    [[nodiscard]] T* release() { return std::exchange(m_p, nullptr); }
    /// Drops the reference held and adopts p.
    void reset(T* p = nullptr) {
        T* old = std::exchange(m_p, p);
        if (old) gst_ref_detail::Traits<T>::Unref(old);
    }

    friend bool operator==(const GstRef& a, const GstRef& b) { return a.m_p == b.m_p; }

private:
    explicit GstRef(T* p) : m_p(p) {}
    T* m_p = nullptr;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
/// Memory GLib handed us (gchar* from _to_string calls and the like).
template <class T>
using GPtr = std::unique_ptr<T, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

/// An out-argument adapter: f(Out(owned)) lets f write a pointer that owned then adopts.
template <class Owner>
class OutArg {
public:
    explicit OutArg(Owner& owner) : m_owner(owner) {}
    ~OutArg() { m_owner.reset(m_raw); }
    OutArg(const OutArg&) = delete;
    OutArg& operator=(const OutArg&) = delete;
    operator typename Owner::pointer *() { return &m_raw; }

private:
    Owner& m_owner;
    typename Owner::pointer m_raw = nullptr;
};
template <class Owner>
OutArg<Owner> Out(Owner& owner) {
    return OutArg<Owner>(owner);
}

/// The text of a GLib string result, empty for null; frees it.
inline std::string TakeString(gchar* s) {
    GPtr<gchar> owned(s);
    return owned ? std::string(owned.get()) : std::string();
}
