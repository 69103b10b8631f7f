/*
 * Shows the player on the session bus through the MPRIS interfaces, so desktop controls can read
 * and steer it. The callbacks in Glue turn method calls and property writes into calls on the
 * IMprisTarget, and property reads into a fresh GetMprisState. Refresh compares that state with
 * the copy last sent and signals the differences; it runs from a timer and after handled calls and
 * writes. All of it depends on a running GLib main loop, which also delivers the bus connection
 * some time after the constructor.
 */
#include "desktop/MprisServer.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string>

#include "KorvoMimeTypes.h"
#include "desktop/SessionBus.h"

namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kBusName = "org.mpris.MediaPlayer2.korvo";
// The path MPRIS reserves for "no current track"; clients know it and do not take it for a real
// one.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// GDBus answers introspection from this text and turns away calls and types that do not fit it.
// The order of the two interfaces matters: OnBusAcquired picks them by index.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
    <property name="Shuffle" type="b" access="readwrite"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// The interface's names of MprisState::Loop, in its order.
constexpr const char* kLoopNames[] = {"None", "Track", "Playlist"};

const char* StatusText(MprisState::Status s) {
    switch (s) {
        case MprisState::Playing: return "Playing";
        case MprisState::Paused: return "Paused";
        default: return "Stopped";
    }
}

// Names the current track to clients, who send the path back with SetPosition, where it is
// compared with the one of that moment. Track 7 gives "/org/example/korvo/Korvo/track/7"; without
// a title there is no track to name.
std::string TrackPath(const MprisState& s) {
    if (s.title.empty()) return kNoTrack;
    return "/org/example/korvo/Korvo/track/" + std::to_string(s.track);
}

// The track id is always present, the other entries only when they are known. Returns a floating
// reference, which the builder or GDBus that receives it takes over.
GVariant* Metadata(const MprisState& s) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(TrackPath(s).c_str()));
    // g_variant_new_string accepts only UTF-8, so a title in another encoding is left out rather
    // than passed on.
    if (!s.title.empty() && g_utf8_validate(s.title.c_str(), -1, nullptr))
        g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(s.title.c_str()));
    if (!s.url.empty() && g_utf8_validate(s.url.c_str(), -1, nullptr)) {
        // A local path becomes a file URI; a URL stays as it is.
        gchar* uri = s.url[0] == '/' ? g_filename_to_uri(s.url.c_str(), nullptr, nullptr) : g_strdup(s.url.c_str());
        if (uri) g_variant_builder_add(&b, "{sv}", "xesam:url", g_variant_new_string(uri));
        // Null when the path could not be converted; g_free accepts that.
        g_free(uri);
    }
    // A length of zero or less is left out, so a client sees "unknown" and not a track of no
    // length.
    if (s.lengthUs > 0) g_variant_builder_add(&b, "{sv}", "mpris:length", g_variant_new_int64(s.lengthUs));
    return g_variant_builder_end(&b);
}

GVariant* Strings(std::initializer_list<const char*> items) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const char* i : items) g_variant_builder_add(&b, "s", i);
    return g_variant_builder_end(&b);
}

// These values do not change while the program runs, which is why Refresh signals nothing for this
// interface.
GVariant* RootProperty(const char* name) {
    const std::string n = name;
    if (n == "CanQuit" || n == "CanRaise") return g_variant_new_boolean(TRUE);
    if (n == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (n == "Identity") return g_variant_new_string("Korvo");
    if (n == "DesktopEntry") return g_variant_new_string(kDesktopAppId);
    if (n == "SupportedUriSchemes") return Strings({"file", "http", "https", "rtsp", "rtspt"});
    if (n == "SupportedMimeTypes") return Strings({KORVO_MIME_TYPES});
    return nullptr;
}

// The one place that maps a property name to a value, used by OnGet for reads and by Refresh for
// signals, so both tell clients the same. Null means an unknown name: OnGet turns that into an
// error, but Refresh puts the result straight into its message and may only use names listed here.
GVariant* PlayerProperty(const char* name, const MprisState& s) {
    const std::string n = name;
    if (n == "PlaybackStatus") return g_variant_new_string(StatusText(s.status));
    if (n == "Rate") return g_variant_new_double(s.rate);
    if (n == "MinimumRate") return g_variant_new_double(s.minRate);
    if (n == "MaximumRate") return g_variant_new_double(s.maxRate);
    // The enum value is the index. A further Loop value needs a name in kLoopNames and a higher
    // bound in the loop of OnSet.
    if (n == "LoopStatus") return g_variant_new_string(kLoopNames[s.loop]);
    if (n == "Shuffle") return g_variant_new_boolean(s.shuffle);
    if (n == "Metadata") return Metadata(s);
    if (n == "Volume") return g_variant_new_double(s.volume);
    if (n == "Position") return g_variant_new_int64(s.positionUs);
    if (n == "CanGoNext") return g_variant_new_boolean(s.canGoNext);
    if (n == "CanGoPrevious") return g_variant_new_boolean(s.canGoPrevious);
    if (n == "CanPlay") return g_variant_new_boolean(s.canPlay);
    // Derived from the status and not a field of the state, so Refresh has to send it whenever the
    // status changes.
    if (n == "CanPause") return g_variant_new_boolean(s.status != MprisState::Stopped);
    if (n == "CanSeek") return g_variant_new_boolean(s.canSeek);
    if (n == "CanControl") return g_variant_new_boolean(TRUE);
    return nullptr;
}

}  // namespace

// Everything the GLib callbacks need, passed to them as their data pointer. An id of zero means
// that the step behind it has not happened, and the destructor and Refresh go by that.
struct CMprisServer::Glue {
    CMprisServer* owner = nullptr;
    guint nameId = 0;
    guint timer = 0;
    GDBusConnection* bus = nullptr;  // own reference while the objects are registered
    GDBusNodeInfo* node = nullptr;
    guint rootId = 0;
    guint playerId = 0;
    // Set once the name with the process id has been asked for, so losing that one too does not
    // start another try.
    bool triedInstanceName = false;
    // False until the first Refresh with registered objects; until then the comparison with `sent`
    // means nothing and every property goes out.
    bool haveSent = false;
    MprisState sent;  // what the bus was last told

    // Serves both interfaces. Whatever the call did, the caller gets an empty reply, except for a
    // bad URI; a position that is ignored is no error either.
    static void OnMethod(GDBusConnection*, const char*, const char*, const char* iface, const char* method,
                         GVariant* params, GDBusMethodInvocation* call, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        IMprisTarget& t = glue->owner->m_target;
        const std::string m = method;
        if (g_strcmp0(iface, kRootInterface) == 0) {
            if (m == "Raise") t.MprisRaise();
            if (m == "Quit") t.MprisQuit();
        } else if (m == "Play") {
            t.MprisPlay();
        } else if (m == "Pause") {
            t.MprisPause();
        } else if (m == "PlayPause") {
            t.MprisPlayPause();
        } else if (m == "Stop") {
            t.MprisStop();
        } else if (m == "Next") {
            t.MprisNext();
        } else if (m == "Previous") {
            t.MprisPrevious();
        } else if (m == "Seek" || m == "SetPosition") {
            // Taken once, so the position, the length and the track id belong to the same moment.
            MprisState s = t.GetMprisState();
            gint64 target = 0;
            bool ok = s.canSeek;
            if (m == "Seek") {
                gint64 offset = 0;
                g_variant_get(params, "(x)", &offset);
                // Seek is relative, in microseconds: at 5000000 an offset of -8000000 gives
                // -3000000, which the next line turns into the start of the track.
                target = s.positionUs + offset;
                if (target < 0) target = 0;
            } else {
                const char* track = nullptr;
                // "&o" lends the path from the message without a copy; it is only used while
                // params is alive.
                g_variant_get(params, "(&ox)", &track, &target);
                // A position for another track, or outside this one, is ignored.
                ok = ok && TrackPath(s) == track && target >= 0;
            }
            if (ok && target <= s.lengthUs) t.MprisSetPosition(target);
        } else if (m == "OpenUri") {
            const char* uri = nullptr;
            g_variant_get(params, "(&s)", &uri);
            if (!uri || !*uri || !g_utf8_validate(uri, -1, nullptr)) {
                g_dbus_method_invocation_return_error_literal(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                              "OpenUri takes a URI");
                // The error already answered the call, and nothing changed that Refresh could
                // report.
                return;
            }
            t.MprisOpenUri(uri);
        }
        g_dbus_method_invocation_return_value(call, nullptr);
        // Signals the effect of the call at once instead of at the next timer tick, up to 250 ms
        // later.
        glue->owner->Refresh();
    }

    static GVariant* OnGet(GDBusConnection*, const char*, const char*, const char* iface, const char* name,
                           GError** error, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        // Reads ask the player each time and do not use `sent`: the position moves on without any
        // signal, so a stored one would be stale.
        GVariant* v = g_strcmp0(iface, kRootInterface) == 0
                          ? RootProperty(name)
                          : PlayerProperty(name, glue->owner->m_target.GetMprisState());
        if (!v) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return v;
    }

    // A branch that accepts the value returns TRUE. Whatever is refused, be it an unknown loop
    // name or a rate out of range, falls through to the one error at the end.
    static gboolean OnSet(GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* value,
                          GError** error, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        if (g_strcmp0(name, "Volume") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
            double v = g_variant_get_double(value);
            // Clamped rather than refused: 1.4 is set as 1 and -0.2 as 0.
            glue->owner->m_target.MprisSetVolume(v < 0 ? 0 : v > 1 ? 1 : v);
            glue->owner->Refresh();
            return TRUE;
        }
        IMprisTarget& t = glue->owner->m_target;
        if (g_strcmp0(name, "Rate") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
            // outside the range the player offers, or where it cannot change, it is refused
            const MprisState s = t.GetMprisState();
            const double v = g_variant_get_double(value);
            // Writing the present rate succeeds without asking the player, so a client that writes
            // back what it read gets no error even where the rate is fixed. The range is tested
            // before MprisSetRate, which therefore sees only rates between minRate and maxRate.
            if (v == s.rate || (v >= s.minRate && v <= s.maxRate && t.MprisSetRate(v))) {
                glue->owner->Refresh();
                return TRUE;
            }
        }
        if (g_strcmp0(name, "LoopStatus") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
            const char* loop = g_variant_get_string(value, nullptr);
            for (int i = 0; i < 3; ++i)
                if (g_strcmp0(loop, kLoopNames[i]) == 0) {
                    // The position in kLoopNames is the enum value: "Playlist" is found at 2 and
                    // becomes Loop 2.
                    t.MprisSetLoop(static_cast<MprisState::Loop>(i));
                    glue->owner->Refresh();
                    return TRUE;
                }
        }
        if (g_strcmp0(name, "Shuffle") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
            t.MprisSetShuffle(g_variant_get_boolean(value) != FALSE);
            glue->owner->Refresh();
            return TRUE;
        }
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "Property %s cannot be set so", name);
        return FALSE;
    }

    // GLib calls this when the connection is there but before it asks for the name, so a client
    // that sees the name appear finds the objects already in place.
    static void OnBusAcquired(GDBusConnection* bus, const char*, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        if (glue->rootId) return;  // a second name on the same connection
        static const GDBusInterfaceVTable vtable = {&Glue::OnMethod, &Glue::OnGet, &Glue::OnSet, {}};
        glue->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        if (!glue->node) return;
        // The connection passed in belongs to the caller; Refresh, Seeked and the destructor use
        // it later, hence a reference of its own.
        glue->bus = G_DBUS_CONNECTION(g_object_ref(bus));
        // Index 0 is the root interface and 1 the player, as in kIntrospection. Both share the
        // path and the callbacks, which tell them apart by the interface name.
        glue->rootId = g_dbus_connection_register_object(bus, kObjectPath, glue->node->interfaces[0], &vtable, glue,
                                                         nullptr, nullptr);
        glue->playerId = g_dbus_connection_register_object(bus, kObjectPath, glue->node->interfaces[1], &vtable, glue,
                                                           nullptr, nullptr);
    }

    // Also called when the name could not be had in the first place. A null bus means there is no
    // connection, so another name would not help.
    static void OnNameLost(GDBusConnection* bus, const char*, gpointer data) {
        auto* glue = static_cast<Glue*>(data);
        // Another Korvo has the plain name: the interface's rule for a second instance.
        if (!bus || glue->triedInstanceName) return;
        glue->triedInstanceName = true;
        // Process 4711 asks for "org.mpris.MediaPlayer2.korvo.instance4711". The word before the
        // number is needed because no part of a bus name may begin with a digit.
        std::string name = std::string(kBusName) + ".instance" + std::to_string(::getpid());
        // nameId holds a single id and the destructor gives up only that one, so the old claim
        // ends before its id is overwritten. The objects stay registered on the connection and are
        // reached under the new name.
        g_bus_unown_name(glue->nameId);
        glue->nameId = g_bus_own_name_on_connection(bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                    &Glue::OnNameLost, glue, nullptr);
    }

    static gboolean OnTimer(gpointer data) {
        static_cast<Glue*>(data)->owner->Refresh();
        return G_SOURCE_CONTINUE;
    }
};

// Without a session bus the glue stays empty, and Refresh, Seeked and the destructor then find
// nothing to do. With one, the timer may tick before the connection is there; Refresh returns
// early until it is.
CMprisServer::CMprisServer(IMprisTarget& target) : m_target(target), m_glue(new Glue) {
    m_glue->owner = this;
    if (!SessionBusAvailable()) return;
    m_glue->nameId = g_bus_own_name(G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE, &Glue::OnBusAcquired,
                                    nullptr, &Glue::OnNameLost, m_glue, nullptr);
    m_glue->timer = g_timeout_add(250, &Glue::OnTimer, m_glue);
}

// The timer, the name and the objects go first, since each of them holds the glue as callback
// data. The node and the glue can be freed only after that. Each step is guarded because the bus
// may never have come.
CMprisServer::~CMprisServer() {
    if (m_glue->timer) g_source_remove(m_glue->timer);
    if (m_glue->nameId) g_bus_unown_name(m_glue->nameId);
    if (m_glue->bus) {
        if (m_glue->rootId) g_dbus_connection_unregister_object(m_glue->bus, m_glue->rootId);
        if (m_glue->playerId) g_dbus_connection_unregister_object(m_glue->bus, m_glue->playerId);
        g_object_unref(m_glue->bus);
    }
    if (m_glue->node) g_dbus_node_info_unref(m_glue->node);
    delete m_glue;
}

void CMprisServer::Refresh() {
    if (!m_glue->bus || !m_glue->playerId) return;
    const MprisState now = m_target.GetMprisState();
    // A reference to the stored copy, not a copy of it: every comparison has to come before `sent`
    // is overwritten below.
    const MprisState& was = m_glue->sent;
    const bool all = !m_glue->haveSent;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    int n = 0;
    // Counts as it adds, so that an empty dictionary can be recognised and not sent.
    auto add = [&](const char* name) {
        g_variant_builder_add(&changed, "{sv}", name, PlayerProperty(name, now));
        ++n;
    };
    if (all || now.status != was.status) {
        add("PlaybackStatus");
        add("CanPause");
    }
    if (all || now.title != was.title || now.url != was.url || now.track != was.track || now.lengthUs != was.lengthUs)
        add("Metadata");
    if (all || now.volume != was.volume) add("Volume");
    if (all || now.canPlay != was.canPlay) add("CanPlay");
    if (all || now.canSeek != was.canSeek) add("CanSeek");
    if (all || now.canGoNext != was.canGoNext) add("CanGoNext");
    if (all || now.canGoPrevious != was.canGoPrevious) add("CanGoPrevious");
    if (all || now.loop != was.loop) add("LoopStatus");
    if (all || now.shuffle != was.shuffle) add("Shuffle");
    if (all || now.rate != was.rate) add("Rate");
    if (all || now.minRate != was.minRate || now.maxRate != was.maxRate) {
        add("MinimumRate");
        add("MaximumRate");
    }
    m_glue->sent = now;
    m_glue->haveSent = true;
    if (n == 0) {
        // A builder is normally emptied by g_variant_new below; on this path nothing takes it
        // over, so it has to be cleared by hand.
        g_variant_builder_clear(&changed);
        return;
    }
    // Stays empty: this list is for properties named without a value, and every change here is
    // sent with its value.
    GVariantBuilder invalidated;
    g_variant_builder_init(&invalidated, G_VARIANT_TYPE("as"));
    g_dbus_connection_emit_signal(m_glue->bus, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, &invalidated), nullptr);
}

// For the player to report a jump in position, which Refresh does not notice because it never
// compares positions.
void CMprisServer::Seeked(std::int64_t positionUs) {
    if (!m_glue->bus || !m_glue->playerId) return;
    // Whatever else changed goes first: a new track's metadata before its position.
    Refresh();
    g_dbus_connection_emit_signal(m_glue->bus, nullptr, kObjectPath, kPlayerInterface, "Seeked",
                                  g_variant_new("(x)", static_cast<gint64>(positionUs)), nullptr);
}
