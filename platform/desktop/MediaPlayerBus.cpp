/*
 * Serves the MPRIS root and player interfaces on one object path through GDBus; state is pushed in
 * from outside and requests go back out through the handlers. publish registers both interfaces
 * from the introspection XML and then asks for the bus name. The Callbacks table answers method
 * calls and property reads from the stored status, track and canGoNext. update compares the new
 * state with the stored one and emits one PropertiesChanged carrying only the properties that
 * differ, read through the same getter clients use. perform filters incoming actions before they
 * reach the handler.
 */
#include "platform/desktop/MediaPlayerBus.h"

#include "platform/desktop/SessionBus.h"

#include <gio/gio.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kTrackPathPrefix = "/org/orvella/radio/track/";

// Both interfaces as the desktop expects them. GDBus checks every call against this, so a
// method called with the wrong arguments gets an InvalidArgs error without reaching us.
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
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// GVariant refuses text that is not UTF-8; what the service sent is shown as well as it can be.
GVariant* text(const std::string& value) {
    // Invalid byte sequences are replaced. g_variant_new_string copies the text, so the repaired
    // buffer can be freed right after.
    gchar* valid = g_utf8_make_valid(value.c_str(), static_cast<gssize>(value.size()));
    GVariant* out = g_variant_new_string(valid);
    g_free(valid);
    return out;
}

// With no track the result is an empty dictionary; otherwise length and artUrl are added only when
// known.
GVariant* metadata(const std::optional<MediaPlayerBus::Track>& track) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (track) {
        const std::string path = MediaPlayerBus::trackObjectPath(track->id);
        g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
                              g_variant_new_object_path(path.c_str()));
        g_variant_builder_add(&builder, "{sv}", "xesam:title", text(track->title));
        // In MPRIS, xesam:artist is a list of strings, so the single artist is wrapped in a
        // one-element array.
        GVariant* artist = text(track->artist);
        g_variant_builder_add(&builder, "{sv}", "xesam:artist",
                              g_variant_new_array(G_VARIANT_TYPE_STRING, &artist, 1));
        g_variant_builder_add(&builder, "{sv}", "xesam:album", text(track->album));
        if (track->lengthMicros > 0) {
            g_variant_builder_add(&builder, "{sv}", "mpris:length",
                                  g_variant_new_int64(track->lengthMicros));
        }
        if (!track->artUrl.empty()) {
            g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", text(track->artUrl));
        }
    }
    return g_variant_builder_end(&builder);
}

GVariant* emptyStrings() {
    return g_variant_new_strv(nullptr, 0);
}

} // namespace

// The GDBus entry points; they reach the object's private state.
struct MediaPlayerBus::Callbacks {
    // Only two interfaces are registered, so anything that is not the root interface is the player
    // interface. Previous, Seek and the other ignored methods still get an empty success reply.
    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                     const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                     gpointer data) {
        auto* self = static_cast<MediaPlayerBus*>(data);
        // Answer first: an action may end the program (Quit) or take a while (Raise).
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (g_strcmp0(interface, kRootInterface) == 0) {
            if (g_strcmp0(method, "Raise") == 0) {
                self->perform(Action::Raise);
            } else if (g_strcmp0(method, "Quit") == 0) {
                self->perform(Action::Quit);
            }
            return;
        }
        if (g_strcmp0(method, "Play") == 0) {
            self->perform(Action::Play);
        } else if (g_strcmp0(method, "Pause") == 0) {
            self->perform(Action::Pause);
        } else if (g_strcmp0(method, "PlayPause") == 0) {
            // PlayPause is resolved here against the stored status, so handlers only ever see Play
            // or Pause. Paused and Stopped both lead to Play.
            self->perform(self->status_ == Status::Playing ? Action::Pause : Action::Play);
        } else if (g_strcmp0(method, "Stop") == 0) {
            self->perform(Action::Stop);
        } else if (g_strcmp0(method, "Next") == 0) {
            self->perform(Action::Next);
        }
        // Previous, Seek, SetPosition and OpenUri: nothing the client can do.
    }

    // Used both by GDBus property reads and by emitChanged, which passes null for the connection
    // and the error. An unknown name returns null with UNKNOWN_PROPERTY set.
    static GVariant* get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                         const gchar* name, GError** error, gpointer data) {
        auto* self = static_cast<MediaPlayerBus*>(data);
        auto is = [name](const char* candidate) {
            return g_strcmp0(name, candidate) == 0;
        };
        if (g_strcmp0(interface, kRootInterface) == 0) {
            if (is("CanQuit") || is("CanRaise")) {
                return g_variant_new_boolean(TRUE);
            }
            if (is("HasTrackList")) {
                return g_variant_new_boolean(FALSE);
            }
            if (is("Identity")) {
                return g_variant_new_string("Orvella Radio");
            }
            if (is("DesktopEntry")) {
                return g_variant_new_string("orvella-radio");
            }
            if (is("SupportedUriSchemes") || is("SupportedMimeTypes")) {
                return emptyStrings();
            }
        } else {
            if (is("PlaybackStatus")) {
                return g_variant_new_string(statusName(self->status_));
            }
            if (is("Metadata")) {
                return metadata(self->track_);
            }
            if (is("Position")) {
                int64_t position = 0;
                // Position is 0 when there is no track or no position handler, and a negative
                // reading is clamped to 0.
                if (self->track_ && self->handlers_.position) {
                    position = self->handlers_.position();
                }
                return g_variant_new_int64(position < 0 ? 0 : position);
            }
            // Rate, its bounds and Volume are fixed at 1.0, which matches set accepting and
            // ignoring writes.
            if (is("Rate") || is("MinimumRate") || is("MaximumRate") || is("Volume")) {
                return g_variant_new_double(1.0);
            }
            if (is("CanGoNext")) {
                // True only when there is a track, the same condition perform checks before
                // passing Next on.
                return g_variant_new_boolean(self->track_ && self->canGoNext_ ? TRUE : FALSE);
            }
            if (is("CanGoPrevious") || is("CanSeek")) {
                return g_variant_new_boolean(FALSE);
            }
            if (is("CanPlay") || is("CanPause") || is("CanControl")) {
                return g_variant_new_boolean(TRUE);
            }
        }
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return nullptr;
    }

    // Rate and Volume are writable by the interface's description; the stream plays at one
    // speed and the desktop's mixer owns the volume, so a new value is accepted and ignored.
    static gboolean set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant*, GError**, gpointer) {
        return TRUE;
    }
};

MediaPlayerBus::MediaPlayerBus(SessionBus& bus, Handlers handlers)
    : bus_(bus), handlers_(std::move(handlers)) {}

std::unique_ptr<MediaPlayerBus> MediaPlayerBus::publish(SessionBus& bus, Handlers handlers,
                                                        std::string* error) {
    // One table serves both interfaces; the callbacks tell them apart by interface name.
    static const GDBusInterfaceVTable vtable = {
        &Callbacks::call, &Callbacks::get, &Callbacks::set, {}};
    // Writes "what: message" into error when the caller asked for one, and frees err in either
    // case.
    auto fail = [error](GError*& err, const char* what) {
        if (error != nullptr) {
            *error = std::string(what) + ": " +
                     (err != nullptr && err->message != nullptr ? err->message : "unknown");
        }
        g_clear_error(&err);
    };
    GError* err = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &err);
    if (node == nullptr) {
        fail(err, "bad interface description");
        return nullptr;
    }
    // Created before registration because its address is the user data every callback receives. If
    // publishing fails, the unique_ptr deletes it and the destructor unregisters whatever did
    // register.
    std::unique_ptr<MediaPlayerBus> player(new MediaPlayerBus(bus, std::move(handlers)));
    GDBusConnection* connection = bus.connection();
    player->rootRegistration_ = g_dbus_connection_register_object(
        connection, kObjectPath, g_dbus_node_info_lookup_interface(node, kRootInterface), &vtable,
        player.get(), nullptr, &err);
    // The player interface is tried only if the root one registered, so checking
    // playerRegistration_ alone catches both failures, and err holds the error from whichever step
    // failed.
    if (player->rootRegistration_ != 0) {
        player->playerRegistration_ = g_dbus_connection_register_object(
            connection, kObjectPath, g_dbus_node_info_lookup_interface(node, kPlayerInterface),
            &vtable, player.get(), nullptr, &err);
    }
    // Released on the success path and the failure path alike before returning.
    g_dbus_node_info_unref(node);
    if (player->playerRegistration_ == 0) {
        fail(err, "cannot serve the player object");
        return nullptr;
    }
    // The object is served before the name is asked for, so a client that sees the name
    // finds the object behind it.
    player->nameOwner_ = g_bus_own_name_on_connection(
        connection, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
    // Ownership of the name is not followed up: no name callbacks are given, so the object is
    // returned whether or not the name is won.
    return player;
}

// Gives up the name before unregistering, the reverse of publish's order.
MediaPlayerBus::~MediaPlayerBus() {
    if (nameOwner_ != 0) {
        g_bus_unown_name(nameOwner_);
    }
    GDBusConnection* connection = bus_.connection();
    if (playerRegistration_ != 0) {
        g_dbus_connection_unregister_object(connection, playerRegistration_);
    }
    if (rootRegistration_ != 0) {
        g_dbus_connection_unregister_object(connection, rootRegistration_);
    }
}

// Example: going from Playing with a track and canGoNext true to Stopped with no track emits
// PlaybackStatus, Metadata and CanGoNext in one signal. Calling again with the same state emits
// nothing.
void MediaPlayerBus::update(Status status, const std::optional<Track>& track, bool canGoNext) {
    std::vector<const char*> changed;
    if (status != status_) {
        changed.push_back("PlaybackStatus");
    }
    if (track != track_) {
        changed.push_back("Metadata");
    }
    // What clients read for CanGoNext also depends on whether there is a track.
    if ((track_ && canGoNext_) != (track && canGoNext)) {
        changed.push_back("CanGoNext");
    }
    // The new state is stored before emitting, because emitChanged reads the values back through
    // the property getter.
    status_ = status;
    track_ = track;
    canGoNext_ = canGoNext;
    if (!changed.empty()) {
        // The null entry ends the list for the loop in emitChanged.
        changed.push_back(nullptr);
        emitChanged(changed.data());
    }
}

// Puts each named property's current value into a single signal sent with no destination. The list
// of invalidated properties is empty because every value is sent in full.
void MediaPlayerBus::emitChanged(const char* const* names) {
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
    for (const char* const* name = names; *name != nullptr; ++name) {
        GVariant* value =
            Callbacks::get(nullptr, nullptr, nullptr, kPlayerInterface, *name, nullptr, this);
        g_variant_builder_add(&values, "{sv}", *name, value);
    }
    GError* err = nullptr;
    // A failure means the bus connection has closed; there is nobody left to tell.
    if (!g_dbus_connection_emit_signal(
            bus_.connection(), nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
            "PropertiesChanged", g_variant_new("(sa{sv}as)", kPlayerInterface, &values, nullptr),
            &err)) {
        g_clear_error(&err);
    }
}

// Raise and Quit always pass. The other actions are dropped while there is no track, Next is also
// dropped while canGoNext is false, and nothing is passed on without an action handler.
void MediaPlayerBus::perform(Action action) {
    const bool needsTrack = action != Action::Raise && action != Action::Quit;
    if (needsTrack && !track_) {
        return;
    }
    if (action == Action::Next && !canGoNext_) {
        return;
    }
    if (handlers_.action) {
        handlers_.action(action);
    }
}

// Stopped, and any value outside the enum, give "Stopped".
const char* MediaPlayerBus::statusName(Status status) {
    switch (status) {
    case Status::Playing:
        return "Playing";
    case Status::Paused:
        return "Paused";
    case Status::Stopped:
        break;
    }
    return "Stopped";
}

// Example: the id "a b" gives the prefix plus "a_20b", because the space byte 0x20 is escaped. "_"
// itself becomes "_5f", so every "_" in the result starts an escape.
std::string MediaPlayerBus::trackObjectPath(std::string_view id) {
    static const char kHex[] = "0123456789abcdef";
    std::string path = kTrackPathPrefix;
    if (id.empty()) {
        // No escape ever yields a lone "_", so this cannot be taken by a real id.
        return path + "_";
    }
    // Bytes are read as unsigned so that the high and low nibbles index kHex with values from 0 to
    // 15.
    for (unsigned char c : id) {
        if (g_ascii_isalnum(c)) {
            path += static_cast<char>(c);
        } else {
            path += '_';
            path += kHex[c >> 4];
            path += kHex[c & 0xf];
        }
    }
    return path;
}

} // namespace platform
