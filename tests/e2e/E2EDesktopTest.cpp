// The program on a desktop: its media controls and track notifications on a private session
// bus, driven by a D-Bus client as a panel applet or playerctl would, with the real
// controller playing a real station from the service.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "app/OVApplication.h"
#include "app/OVDesktopAdapter.h"
#include "model/OVAccountState.h"
#include "model/OVTrack.h"
#include "platform/desktop/MediaPlayerBus.h"
#include "platform/fs/DeviceRoot.h"
#include "playback/OVMediaPlayer.h"
#include "resources/OVCommand.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/PrivateSessionBus.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"
#include "ui/screens/OVCategoriesViewController.h"
#include "ui/screens/OVStationsViewController.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::MediaPlayerBus;

constexpr const char* kBasicUser = "basic@orvella.localhost";
constexpr const char* kBasicPassword = "basic123";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

std::string narrow(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : std::string();
}

class E2EDesktopFixture : public ::testing::Test {
protected:
    static testsupport::ServiceProcess::Options longTracks() {
        testsupport::ServiceProcess::Options o;
        // Long enough that no track ends by itself while the test acts.
        o.trackSeconds = 30;
        return o;
    }

    void signIn() {
        // No advertisement comes between the tracks: they cannot be skipped.
        service.configure({{"adInterval", 0}});
        driver.setCachedCredentials(kBasicUser, kBasicPassword);
        driver.launch();
        ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
        driver.settle();
    }

    OVAccountState* account() { return driver.controller()->accountState(); }
    size_t newTracks() const {
        return driver.logCount("OVAppStateMachine: handleNewTrackAvailable");
    }

    // A station of the last category, chosen through the two screens; waits for its first
    // track.
    void chooseStation() {
        OVAutoPtr<OVViewController> top;
        ASSERT_TRUE(OVScreenStack::defaultStack()->screenAtDepth(0, top));
        int rows = top->rowCount(OVCategoriesViewController::kListId);
        ASSERT_GT(rows, 1);
        ASSERT_TRUE(driver.selectRow(OVCategoriesViewController::kListId, rows - 1));
        ASSERT_TRUE(driver.waitForStack(
            {E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kStations}))
            << driver.stackText();
        driver.settle();
        size_t tracks = newTracks();
        ASSERT_TRUE(driver.selectRow(OVStationsViewController::kGridId, 0));
        ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
        ASSERT_TRUE(driver.waitUntil([&] { return newTracks() > tracks; }));
    }

    // The private bus (for the tests that have one) outlives the program: the program
    // leaves it when the driver ends.
    std::unique_ptr<testsupport::PrivateSessionBus> bus;
    std::unique_ptr<testsupport::FakeNotificationServer> notifications;
    testsupport::ServiceProcess service{longTracks()};
    E2EDriver driver{service};
};

// The bus comes first: the program finds it in the environment when it starts.
class E2EDesktopTest : public E2EDesktopFixture {
protected:
    void SetUp() override {
        bus = std::make_unique<testsupport::PrivateSessionBus>();
        if (!bus->installed()) {
            GTEST_SKIP() << bus->failure();
        }
        ASSERT_TRUE(bus->running()) << bus->failure();
        notifications = std::make_unique<testsupport::FakeNotificationServer>(bus->address());
        ASSERT_TRUE(notifications->running()) << notifications->failure();
    }

    // The property's value as GVariant text, or the D-Bus error.
    std::string printed(const char* name) {
        GVariant* r = bus->call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath,
                                "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", kPlayer, name));
        if (r == nullptr) {
            return "<error " + bus->error() + ">";
        }
        GVariant* value = nullptr;
        g_variant_get(r, "(v)", &value);
        gchar* text = g_variant_print(value, FALSE);
        std::string out = text;
        g_free(text);
        g_variant_unref(value);
        g_variant_unref(r);
        return out;
    }
    std::string status() { return printed("PlaybackStatus"); }
    // One entry of the metadata as text ("" when absent).
    std::string metadata(const char* key) {
        GVariant* r = bus->call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath,
                                "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", kPlayer, "Metadata"));
        if (r == nullptr) {
            return "";
        }
        GVariant* map = nullptr;
        g_variant_get(r, "(v)", &map);
        g_variant_unref(r);
        GVariant* value = g_variant_lookup_value(map, key, nullptr);
        g_variant_unref(map);
        if (value == nullptr) {
            return "";
        }
        std::string out;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) {
            out = std::to_string(g_variant_get_int64(value));
        } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                   g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
            out = g_variant_get_string(value, nullptr);
        } else {
            gchar* text = g_variant_print(value, FALSE);
            out = text;
            g_free(text);
        }
        g_variant_unref(value);
        return out;
    }
    bool call(const char* method) {
        GVariant* r = bus->call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath, kPlayer,
                                method, nullptr);
        if (r != nullptr) {
            g_variant_unref(r);
        }
        return r != nullptr;
    }
    bool showsTrack(const OVAutoPtr<OVTrack>& track) {
        return track && metadata("xesam:title") == narrow(track->title()) &&
               metadata("mpris:trackid") == MediaPlayerBus::trackObjectPath(narrow(track->tid()));
    }
    const testsupport::FakeNotificationServer::Call* lastNotification() const {
        return notifications->calls().empty() ? nullptr : &notifications->calls().back();
    }
};

TEST_F(E2EDesktopTest, TheDesktopSeesThePlayingTrackAndControlsPlayback) {
    signIn();
    ASSERT_TRUE(
        driver.logHas("OrvellaApp: MPRIS: published as org.mpris.MediaPlayer2.orvella_radio"));
    EXPECT_EQ(status(), "'Stopped'");
    EXPECT_EQ(printed("Metadata"), "{}");
    // Nothing plays yet: requests do nothing.
    size_t commands = driver.logCount("OVAppStateMachine: handleUICommand (40015)");
    ASSERT_TRUE(call("PlayPause"));
    driver.settle();
    EXPECT_EQ(driver.logCount("OVAppStateMachine: handleUICommand (40015)"), commands);

    chooseStation();
    OVAutoPtr<OVTrack> first = account()->currentTrack();
    ASSERT_TRUE(first);
    ASSERT_TRUE(driver.waitUntil([&] { return status() == "'Playing'" && showsTrack(first); }))
        << status() << " " << printed("Metadata");
    EXPECT_EQ(metadata("xesam:artist"), "['" + narrow(first->artist()) + "']");
    EXPECT_EQ(metadata("xesam:album"), narrow(first->album()));
    EXPECT_EQ(printed("CanGoNext"), "true");
    // The player's length, once known, and the cover as a file under the device root.
    // The player's length once it knows it, in microseconds. (GStreamer's figure for an Ogg
    // stream over HTTP is sometimes its estimate from the bit rate, not the announced length,
    // so the test compares with the player rather than with the service.)
    auto lengthSeconds = [&] {
        std::string text = metadata("mpris:length");
        return text.empty() ? 0.0 : std::stoll(text) / 1e6;
    };
    EXPECT_TRUE(driver.waitUntil([&] {
        return lengthSeconds() > 1.0 &&
               std::abs(lengthSeconds() - OVMediaPlayer::instance()->duration()) < 1e-3;
    })) << lengthSeconds();
    ASSERT_TRUE(driver.waitUntil([&] { return !metadata("mpris:artUrl").empty(); }));
    gchar* coverFile = g_filename_from_uri(metadata("mpris:artUrl").c_str(), nullptr, nullptr);
    ASSERT_NE(coverFile, nullptr);
    std::filesystem::path cover = coverFile;
    g_free(coverFile);
    EXPECT_TRUE(std::filesystem::exists(cover)) << cover;
    EXPECT_EQ(cover.string().rfind(platform::DeviceRoot::path().string(), 0), 0u) << cover;

    // Play/pause from the desktop reaches the controller as the screens' commands.
    ASSERT_TRUE(call("PlayPause"));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40014)"));
    ASSERT_TRUE(driver.waitUntil([&] { return status() == "'Paused'"; })) << status();
    ASSERT_TRUE(call("PlayPause"));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40015)"));
    ASSERT_TRUE(driver.waitUntil([&] { return status() == "'Playing'"; })) << status();

    // Next skips to a new track, which the desktop then shows, and is told about.
    std::vector<std::string> changedTitles;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus->client(), nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        MediaPlayerBus::kObjectPath, kPlayer, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
            GVariant* changed = g_variant_get_child_value(parameters, 1);
            GVariant* map = g_variant_lookup_value(changed, "Metadata", G_VARIANT_TYPE("a{sv}"));
            const gchar* title = nullptr;
            if (map != nullptr && g_variant_lookup(map, "xesam:title", "&s", &title)) {
                static_cast<std::vector<std::string>*>(data)->push_back(title);
            }
            if (map != nullptr) {
                g_variant_unref(map);
            }
            g_variant_unref(changed);
        },
        &changedTitles, nullptr);
    size_t tracks = newTracks();
    ASSERT_TRUE(call("Next"));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40016)"));
    ASSERT_TRUE(driver.waitUntil([&] { return newTracks() > tracks; }));
    OVAutoPtr<OVTrack> second = account()->currentTrack();
    ASSERT_NE(second.get(), first.get());
    ASSERT_TRUE(driver.waitUntil([&] { return showsTrack(second); })) << printed("Metadata");
    EXPECT_TRUE(driver.waitUntil([&] {
        return std::find(changedTitles.begin(), changedTitles.end(), narrow(second->title())) !=
               changedTitles.end();
    }));
    g_dbus_connection_signal_unsubscribe(bus->client(), subscription);
}

TEST_F(E2EDesktopTest, TrackChangesAreNotifiedOnlyWhileTheWindowIsNotInFront) {
    // Shared with the program, which may ask after the test body has ended.
    auto focused = std::make_shared<bool>(false);
    signIn();
    driver.application().desktopAdapter().setFocusQuery([focused] { return *focused; });
    chooseStation();
    OVAutoPtr<OVTrack> first = account()->currentTrack();
    ASSERT_TRUE(first);
    // The first bubble comes with the track; once the cover is here it is shown again in the
    // same place with the cover.
    ASSERT_TRUE(driver.waitUntil([&] {
        auto* last = lastNotification();
        return last != nullptr && !last->imagePath.empty();
    }));
    const auto& calls = notifications->calls();
    for (const auto& c : calls) {
        EXPECT_EQ(c.appName, "Orvella Radio");
        EXPECT_EQ(c.summary, narrow(first->title()));
        EXPECT_EQ(c.body, narrow(first->artist()));
    }
    EXPECT_EQ(calls.front().replacesId, 0u);
    EXPECT_EQ(calls.back().appIcon, calls.back().imagePath);
    EXPECT_TRUE(std::filesystem::exists(calls.back().imagePath)) << calls.back().imagePath;
    const uint32_t bubble = calls.front().id;
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].replacesId, bubble);
    }

    // In front: the next track passes without a bubble.
    *focused = true;
    size_t before = calls.size();
    size_t tracks = newTracks();
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitUntil([&] { return newTracks() > tracks; }));
    OVAutoPtr<OVTrack> unseen = account()->currentTrack();
    ASSERT_TRUE(driver.waitUntil([&] { return showsTrack(unseen); }));

    // Behind again: the following track replaces the first bubble. Calls arrive in the
    // order they were made, so one made for the track passed in front would come first.
    *focused = false;
    tracks = newTracks();
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitUntil([&] { return newTracks() > tracks; }));
    OVAutoPtr<OVTrack> third = account()->currentTrack();
    ASSERT_TRUE(driver.waitUntil([&] { return notifications->calls().size() > before; }));
    EXPECT_EQ(notifications->calls()[before].summary, narrow(third->title()));
    EXPECT_EQ(notifications->calls()[before].replacesId, bubble);
}

TEST_F(E2EDesktopTest, RaiseAndQuitFromTheDesktop) {
    auto raised = std::make_shared<int>(0);
    signIn();
    driver.application().desktopAdapter().setRaiseHandler([raised] { ++*raised; });
    GVariant* r = bus->call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath,
                            "org.mpris.MediaPlayer2", "Raise", nullptr);
    ASSERT_NE(r, nullptr) << bus->error();
    g_variant_unref(r);
    EXPECT_EQ(*raised, 1);
    r = bus->call(MediaPlayerBus::kBusName, MediaPlayerBus::kObjectPath, "org.mpris.MediaPlayer2",
                  "Quit", nullptr);
    ASSERT_NE(r, nullptr) << bus->error();
    g_variant_unref(r);
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40000)"));
    EXPECT_TRUE(driver.waitForExit());
}

// Without a session bus (the test environment's is unreachable) the program plays as
// always and says once why there are no media controls.
TEST_F(E2EDesktopFixture, WithoutASessionBusThePlayerStillPlays) {
    signIn();
    chooseStation();
    size_t said = 0;
    for (const std::string& line : driver.logLines()) {
        said += line.rfind("OrvellaApp: MPRIS: no session bus (", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(said, 1u);
    EXPECT_FALSE(driver.application().desktopAdapter().published());
    driver.postCommand(OVCommand::Pause);
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40014)"));
}

} // namespace
