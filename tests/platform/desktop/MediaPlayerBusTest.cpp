// The media-controls object as a desktop client sees it, on a private session bus: its
// description, its properties, the change signals and the requests that reach the program.
#include "platform/desktop/MediaPlayerBus.h"

#include "tests/platform/desktop/SessionBusFixture.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

using platform::MediaPlayerBus;
using Action = MediaPlayerBus::Action;
using Status = MediaPlayerBus::Status;

// Names of the player interface and the root interface that the published object offers.
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";

// An empty id becomes "_". Any character that is not a letter or digit, "_" included, is written
// as "_" followed by two lowercase hex digits for each byte. So "a-b" becomes "a_2db" while
// "a_2db" becomes "a_5f2db", and the two stay distinct. "/.." becomes "_2f_2e_2e", and é becomes
// its two UTF-8 bytes _c3_a9.
TEST(MediaPlayerBusPathTest, TrackIdsBecomeDistinctValidObjectPaths) {
    struct Case {
        const char* id;
        const char* path;
    } cases[] = {
        {"T123", "/org/orvella/radio/track/T123"},
        {"", "/org/orvella/radio/track/_"},
        {"a-b", "/org/orvella/radio/track/a_2db"},
        {"a_2db", "/org/orvella/radio/track/a_5f2db"},
        {"/..", "/org/orvella/radio/track/_2f_2e_2e"},
        {"\xc3\xa9", "/org/orvella/radio/track/_c3_a9"},
    };
    for (const Case& c : cases) {
        const std::string path = MediaPlayerBus::trackObjectPath(c.id);
        EXPECT_EQ(path, c.path) << c.id;
        // GLib checks that the result is a valid D-Bus object path.
        EXPECT_TRUE(g_variant_is_object_path(path.c_str())) << path;
    }
}

MediaPlayerBus::Track sampleTrack() {
    MediaPlayerBus::Track t;
    t.id = "T42";
    t.title = "Golden Hour";
    t.artist = "The Wavelengths";
    t.album = "Signals";
    // 183 seconds, written in microseconds.
    t.lengthMicros = 183'000'000;
    t.artUrl = "file:///tmp/cover.png";
    return t;
}

class MediaPlayerBusTest : public SessionBusFixture {
protected:
    void SetUp() override {
        SessionBusFixture::SetUp();
        // The base SetUp may skip or fail, for example when there is no bus. Returning early
        // leaves player null and subscription 0, which TearDown handles.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::string why;
        MediaPlayerBus::Handlers handlers;
        handlers.action = [this](Action a) {
            actions.push_back(a);
        };
        // The position handler reads the member when the bus asks for it, so a test can set
        // position before querying properties.
        handlers.position = [this] {
            return position;
        };
        // On failure publish returns null and fills why, which the assertion prints.
        player = MediaPlayerBus::publish(*session, handlers, &why);
        ASSERT_TRUE(player) << why;
        // Subscribes on the client side to PropertiesChanged from the player's path. Each signal's
        // parameters gain a reference and are kept in signals for changedNames; TearDown releases
        // them.
        subscription = g_dbus_connection_signal_subscribe(
            bus.client(), nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            MediaPlayerBus::kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
                static_cast<MediaPlayerBusTest*>(data)->signals.push_back(
                    g_variant_ref(parameters));
            },
            this, nullptr);
        // The name may not be owned yet when publish returns, so the test waits until it is before
        // making calls.
        ASSERT_TRUE(testsupport::PrivateSessionBus::iterateUntil([this] { return nameOwned(); }));
    }
    void TearDown() override {
        // Unsubscribing first stops the callback from adding to signals while they are being
        // released. The player is then dropped before the session it was published on.
        if (subscription != 0) {
            g_dbus_connection_signal_unsubscribe(bus.client(), subscription);
        }
        for (GVariant* s : signals) {
            g_variant_unref(s);
        }
        player.reset();
        session.reset();
    }

    bool nameOwned() {
        // Asks the bus daemon whether the name has an owner. A failed call leaves has as FALSE,
        // which counts as not owned.
        GVariant* r =
            bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "NameHasOwner", g_variant_new("(s)", MediaPlayerBus::kBusName));
        gboolean has = FALSE;
        if (r != nullptr) {
            g_variant_get(r, "(b)", &has);
            g_variant_unref(r);
        }
        return has != FALSE;
    }

    // bus.call returns the reply, or null with the error name available from bus.error().
    GVariant* callPlayer(const char* interface, const char* method, GVariant* args = nullptr) {
        return bus.call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath, interface, method,
                        args);
    }
    // The property's value (owned by the caller), or null.
    GVariant* property(const char* interface, const char* name) {
        // Properties.Get replies with a "(v)" tuple; the inner value is taken out with its own
        // reference and the reply is released.
        GVariant* r = callPlayer("org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", interface, name));
        if (r == nullptr) {
            return nullptr;
        }
        GVariant* value = nullptr;
        g_variant_get(r, "(v)", &value);
        g_variant_unref(r);
        return value;
    }
    std::string stringProperty(const char* interface, const char* name) {
        GVariant* v = property(interface, name);
        std::string out = v != nullptr && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)
                              ? g_variant_get_string(v, nullptr)
                              : "<none>";
        if (v != nullptr) {
            g_variant_unref(v);
        }
        return out;
    }
    std::string printed(const char* interface, const char* name) {
        GVariant* v = property(interface, name);
        if (v == nullptr) {
            return "<error " + bus.error() + ">";
        }
        // Printing with type annotations makes an int64 show as "int64 0" and an empty string
        // array as "@as []", which is the form the tables compare against.
        gchar* text = g_variant_print(v, TRUE);
        std::string out = text;
        g_free(text);
        g_variant_unref(v);
        return out;
    }
    // The names in the n-th PropertiesChanged, after waiting for it.
    std::vector<std::string> changedNames(size_t n) {
        // n counts from zero. If the signal never arrives the EXPECT fails and an empty list is
        // returned.
        EXPECT_TRUE(
            testsupport::PrivateSessionBus::iterateUntil([&] { return signals.size() > n; }));
        std::vector<std::string> names;
        if (signals.size() <= n) {
            return names;
        }
        const gchar* interface = nullptr;
        GVariant* changed = nullptr;
        GVariant* invalidated = nullptr;
        // "&s" borrows the interface string from the signal, while each "@" output is a new
        // reference that is released below.
        g_variant_get(signals[n], "(&s@a{sv}@as)", &interface, &changed, &invalidated);
        EXPECT_STREQ(interface, kPlayer);
        GVariantIter iter;
        g_variant_iter_init(&iter, changed);
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // Keys come out in the order the signal lists them; "{&sv}" gives a new reference to each
        // value, which is released at once.
        while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
            names.push_back(key);
            g_variant_unref(value);
        }
        g_variant_unref(changed);
        g_variant_unref(invalidated);
        return names;
    }

    std::unique_ptr<MediaPlayerBus> player;
    std::vector<Action> actions;
    int64_t position = 0;
    guint subscription = 0;
    std::vector<GVariant*> signals;
};

TEST_F(MediaPlayerBusTest, DescribesBothInterfacesWithTheirMembers) {
    // The object's introspection XML is parsed and the test checks that the methods, the signal
    // and the properties are each declared on the right interface.
    GVariant* r = callPlayer("org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_NE(r, nullptr) << bus.error();
    const gchar* xml = nullptr;
    g_variant_get(r, "(&s)", &xml);
    GError* err = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &err);
    g_variant_unref(r);
    // When parsing fails, err is set and its message is printed.
    ASSERT_NE(node, nullptr) << err->message;
    GDBusInterfaceInfo* root = g_dbus_node_info_lookup_interface(node, kRoot);
    GDBusInterfaceInfo* playerInfo = g_dbus_node_info_lookup_interface(node, kPlayer);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(playerInfo, nullptr);
    for (const char* m : {"Raise", "Quit"}) {
        EXPECT_NE(g_dbus_interface_info_lookup_method(root, m), nullptr) << m;
    }
    for (const char* m : {"Next", "Previous", "Pause", "PlayPause", "Stop", "Play", "Seek",
                          "SetPosition", "OpenUri"}) {
        EXPECT_NE(g_dbus_interface_info_lookup_method(playerInfo, m), nullptr) << m;
    }
    EXPECT_NE(g_dbus_interface_info_lookup_signal(playerInfo, "Seeked"), nullptr);
    for (const char* p :
         {"PlaybackStatus", "Rate", "Metadata", "Volume", "Position", "MinimumRate", "MaximumRate",
          "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"}) {
        EXPECT_NE(g_dbus_interface_info_lookup_property(playerInfo, p), nullptr) << p;
    }
    g_dbus_node_info_unref(node);
}

// Both columns are checked with the same position of 61.5 s. While stopped, Position still reads
// int64 0, so the handler only counts with a track playing. CanGoNext follows the third argument
// of update; CanGoPrevious and CanSeek stay false.
TEST_F(MediaPlayerBusTest, PropertiesWithoutAndWithATrack) {
    struct Case {
        const char* interface;
        const char* name;
        const char* idle;
        const char* playing;
    } cases[] = {
        {kRoot, "Identity", "'Orvella Radio'", "'Orvella Radio'"},
        {kRoot, "DesktopEntry", "'orvella-radio'", "'orvella-radio'"},
        {kRoot, "CanRaise", "true", "true"},
        {kRoot, "CanQuit", "true", "true"},
        {kRoot, "HasTrackList", "false", "false"},
        {kRoot, "SupportedUriSchemes", "@as []", "@as []"},
        {kRoot, "SupportedMimeTypes", "@as []", "@as []"},
        {kPlayer, "PlaybackStatus", "'Stopped'", "'Playing'"},
        {kPlayer, "Metadata", "@a{sv} {}",
         "{'mpris:trackid': <objectpath '/org/orvella/radio/track/T42'>, 'xesam:title': "
         "<'Golden Hour'>, 'xesam:artist': <['The Wavelengths']>, 'xesam:album': <'Signals'>, "
         "'mpris:length': <int64 183000000>, 'mpris:artUrl': <'file:///tmp/cover.png'>}"},
        {kPlayer, "Position", "int64 0", "int64 61500000"},
        {kPlayer, "CanGoNext", "false", "true"},
        {kPlayer, "CanGoPrevious", "false", "false"},
        {kPlayer, "CanSeek", "false", "false"},
        {kPlayer, "CanPlay", "true", "true"},
        {kPlayer, "CanPause", "true", "true"},
        {kPlayer, "CanControl", "true", "true"},
        {kPlayer, "Rate", "1.0", "1.0"},
        {kPlayer, "MinimumRate", "1.0", "1.0"},
        {kPlayer, "MaximumRate", "1.0", "1.0"},
        {kPlayer, "Volume", "1.0", "1.0"},
    };
    // Set before the idle pass to show that the idle Position ignores the handler.
    position = 61'500'000;
    for (const Case& c : cases) {
        EXPECT_EQ(printed(c.interface, c.name), c.idle) << c.name;
    }
    player->update(Status::Playing, sampleTrack(), true);
    for (const Case& c : cases) {
        EXPECT_EQ(printed(c.interface, c.name), c.playing) << c.name;
    }
}

TEST_F(MediaPlayerBusTest, LengthAndCoverAreLeftOutUntilKnown) {
    MediaPlayerBus::Track t = sampleTrack();
    t.lengthMicros = 0;
    t.artUrl.clear();
    // A zero length and an empty cover address leave mpris:length and mpris:artUrl out of the
    // metadata rather than sending them empty.
    player->update(Status::Paused, t, false);
    EXPECT_EQ(printed(kPlayer, "Metadata"),
              "{'mpris:trackid': <objectpath '/org/orvella/radio/track/T42'>, 'xesam:title': "
              "<'Golden Hour'>, 'xesam:artist': <['The Wavelengths']>, 'xesam:album': "
              "<'Signals'>}");
    EXPECT_EQ(stringProperty(kPlayer, "PlaybackStatus"), "Paused");
}

TEST_F(MediaPlayerBusTest, EveryChangeIsAnnouncedWithWhatChanged) {
    MediaPlayerBus::Track t = sampleTrack();
    player->update(Status::Playing, t, true);
    // The names are listed in the order the signal gives them.
    EXPECT_EQ(changedNames(0),
              (std::vector<std::string>{"PlaybackStatus", "Metadata", "CanGoNext"}));
    // The same state again says nothing: the next signal is about the pause alone.
    player->update(Status::Playing, t, true);
    player->update(Status::Paused, t, true);
    EXPECT_EQ(changedNames(1), (std::vector<std::string>{"PlaybackStatus"}));
    // A new track that cannot be skipped.
    t.id = "T43";
    t.title = "Second";
    player->update(Status::Paused, t, false);
    // CanGoNext is listed because it changes from true to false along with the track.
    EXPECT_EQ(changedNames(2), (std::vector<std::string>{"Metadata", "CanGoNext"}));
    // The length arriving changes the metadata.
    t.lengthMicros = 5;
    player->update(Status::Paused, t, false);
    EXPECT_EQ(changedNames(3), (std::vector<std::string>{"Metadata"}));
    // With no track the metadata empties. CanGoNext was already false, so it is not listed.
    player->update(Status::Stopped, std::nullopt, false);
    EXPECT_EQ(changedNames(4), (std::vector<std::string>{"PlaybackStatus", "Metadata"}));
    // The value sent is the new one.
    GVariant* changed = nullptr;
    // Passing nullptr for the outputs that are not needed skips them, so only changed has to be
    // released.
    g_variant_get(signals[4], "(&s@a{sv}@as)", nullptr, &changed, nullptr);
    const gchar* status = nullptr;
    EXPECT_TRUE(g_variant_lookup(changed, "PlaybackStatus", "&s", &status));
    EXPECT_STREQ(status, "Stopped");
    g_variant_unref(changed);
}

// From the table: PlayPause pauses when Playing and otherwise plays. Play, PlayPause and Next do
// nothing without a track, and Next also needs canGoNext. Previous never reaches the program,
// while Raise and Quit always do.
TEST_F(MediaPlayerBusTest, RequestsReachTheProgramOnlyWhenTheyCanDoSomething) {
    struct Case {
        Status status;
        bool track;
        bool canGoNext;
        const char* interface;
        const char* method;
        std::optional<Action> expected;
    } cases[] = {
        {Status::Playing, true, true, kPlayer, "PlayPause", Action::Pause},
        {Status::Paused, true, true, kPlayer, "PlayPause", Action::Play},
        {Status::Stopped, true, true, kPlayer, "PlayPause", Action::Play},
        {Status::Paused, true, true, kPlayer, "Play", Action::Play},
        {Status::Playing, true, true, kPlayer, "Pause", Action::Pause},
        {Status::Playing, true, true, kPlayer, "Stop", Action::Stop},
        {Status::Playing, true, true, kPlayer, "Next", Action::Next},
        {Status::Playing, true, false, kPlayer, "Next", std::nullopt},
        {Status::Playing, true, true, kPlayer, "Previous", std::nullopt},
        {Status::Stopped, false, false, kPlayer, "PlayPause", std::nullopt},
        {Status::Stopped, false, false, kPlayer, "Play", std::nullopt},
        {Status::Stopped, false, false, kPlayer, "Next", std::nullopt},
        {Status::Stopped, false, false, kRoot, "Raise", Action::Raise},
        {Status::Stopped, false, false, kRoot, "Quit", Action::Quit},
    };
    for (const Case& c : cases) {
        std::optional<MediaPlayerBus::Track> track;
        if (c.track) {
            track = sampleTrack();
        }
        player->update(c.status, track, c.canGoNext);
        // Cleared after update so that only the call below counts.
        actions.clear();
        GVariant* r = callPlayer(c.interface, c.method);
        // Every call gets a reply, including the ones the program ignores.
        ASSERT_NE(r, nullptr) << c.method << ": " << bus.error();
        g_variant_unref(r);
        std::vector<Action> want;
        if (c.expected) {
            want.push_back(*c.expected);
        }
        EXPECT_EQ(actions, want) << c.method << " status " << MediaPlayerBus::statusName(c.status)
                                 << " track " << c.track;
    }
}

// Seek, SetPosition and OpenUri are answered without error and reach no handler. Setting Volume is
// accepted as well, but the property still reads 1.0 afterwards.
TEST_F(MediaPlayerBusTest, WhatTheClientCannotDoIsAcceptedAndIgnored) {
    player->update(Status::Playing, sampleTrack(), true);
    struct Case {
        const char* method;
        GVariant* (*args)();
    } cases[] = {
        {"Seek",
         [] {
             return g_variant_new("(x)", gint64(5'000'000));
         }},
        {"SetPosition",
         [] {
             return g_variant_new("(ox)", "/org/orvella/radio/track/T42", gint64(0));
         }},
        {"OpenUri",
         [] {
             return g_variant_new("(s)", "http://example.invalid/x.ogg");
         }},
    };
    for (const Case& c : cases) {
        GVariant* r = callPlayer(kPlayer, c.method, c.args());
        ASSERT_NE(r, nullptr) << c.method << ": " << bus.error();
        g_variant_unref(r);
    }
    GVariant* set =
        callPlayer("org.freedesktop.DBus.Properties", "Set",
                   g_variant_new("(ssv)", kPlayer, "Volume", g_variant_new_double(0.25)));
    ASSERT_NE(set, nullptr) << bus.error();
    g_variant_unref(set);
    EXPECT_EQ(printed(kPlayer, "Volume"), "1.0");
    EXPECT_TRUE(actions.empty());
}

// From the table: a wrong argument signature and a Get of an unknown property are answered with
// InvalidArgs, and an unknown method with UnknownMethod.
TEST_F(MediaPlayerBusTest, WrongArgumentsAreRefusedWithADBusError) {
    player->update(Status::Playing, sampleTrack(), true);
    struct Case {
        const char* interface;
        const char* method;
        GVariant* (*args)();
        const char* error;
    } cases[] = {
        {kPlayer, "Seek", [] { return g_variant_new("(s)", "far"); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {kPlayer, "PlayPause", [] { return g_variant_new("(i)", 1); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {kPlayer, "SetPosition", [] { return g_variant_new("(x)", gint64(1)); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {kPlayer, "Rewind", [] { return static_cast<GVariant*>(nullptr); },
         "org.freedesktop.DBus.Error.UnknownMethod"},
        {"org.freedesktop.DBus.Properties", "Get",
         [] { return g_variant_new("(ss)", kPlayer, "Shuffle"); },
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.freedesktop.DBus.Properties", "Set",
         [] {
             return g_variant_new("(ssv)", kPlayer, "PlaybackStatus", g_variant_new_string("x"));
         },
         // GDBus answers a write to a read-only property as an invalid argument.
         "org.freedesktop.DBus.Error.InvalidArgs"},
    };
    for (const Case& c : cases) {
        GVariant* r = callPlayer(c.interface, c.method, c.args());
        EXPECT_EQ(r, nullptr) << c.method;
        if (r != nullptr) {
            g_variant_unref(r);
        }
        // bus.error() holds the D-Bus error name of the failed call.
        EXPECT_EQ(bus.error(), c.error) << c.method;
    }
    // None of the refused calls reached the program's handler.
    EXPECT_TRUE(actions.empty());
}

TEST_F(MediaPlayerBusTest, LeavingTheBusGivesUpTheName) {
    // Destroying the player gives up the bus name; the wait checks that NameHasOwner becomes
    // false.
    player.reset();
    EXPECT_TRUE(testsupport::PrivateSessionBus::iterateUntil([this] { return !nameOwned(); }));
}

} // namespace
