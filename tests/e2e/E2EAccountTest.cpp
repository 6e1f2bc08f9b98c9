// The account around a signed-in listener: update offers, the explicit-content switch,
// an update check that fails while signed in, and signing out from the settings.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVPreferencesImpl.h"
#include "model/OVAccountState.h"
#include "net/OVUpdater.h"
#include "resources/OVCommand.h"
#include "ui/OVViewController.h"

#include <gtest/gtest.h>

namespace {

// The account that signIn caches before launch. The shutdown test expects a later start to sign in
// with it by itself, and the sign-out test types it into the sign-in screen.
constexpr const char* kBasicUser = "basic@orvella.localhost";
constexpr const char* kBasicPassword = "basic123";

// Each test gets its own service process and a driver built on it. The driver is declared after
// the service, so it is constructed after it and destroyed before it.
class E2EAccountTest : public ::testing::Test {
protected:
    // The credentials must be cached before launch, or the program stops at the sign-in screen.
    // settle is called once the signed-in state is reached, before the test reads or taps
    // anything.
    void signIn() {
        driver.setCachedCredentials(kBasicUser, kBasicPassword);
        driver.launch();
        // An ASSERT failure inside this helper returns only from the helper, not from the calling
        // test.
        ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
        driver.settle();
    }
    // The expected stack has settings on top of now-playing and categories, so signIn must have
    // run first.
    void openSettings() {
        ASSERT_TRUE(driver.pressSoftKey("Settings")) << driver.describe();
        ASSERT_TRUE(driver.waitForStack(
            {E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSettings}))
            << driver.stackText();
        driver.settle();
    }

    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

// No credentials are cached, so declining the optional offer must lead on to the sign-in screen,
// not to an exit.
TEST_F(E2EAccountTest, OptionalUpdateOfferedAndNoThanksGoesOnToSignIn) {
    service.configure({{"latestVersion", "1.0.200"}});
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kUpdateAvailable}))
        << driver.stackText();
    driver.settle();
    EXPECT_TRUE(driver.showsText("An update is currently available")) << driver.describe();
    EXPECT_TRUE(driver.showsText("for Orvella Radio. Would you like"));
    EXPECT_TRUE(driver.showsText("to update now?"));
    // This log line shows that the offer view was raised by the update-check notification, not by
    // a command.
    EXPECT_TRUE(driver.logHas(
        "OVAppStateMachine: launching UpdateAvailableView from CheckUpdateNotification"));
    driver.screenshot("update-optional");
    ASSERT_TRUE(driver.tapText("No Thanks"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40028)"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpdateNotification: Success"));
    EXPECT_FALSE(driver.exited());
}

// The installer is replaced by a recorder that keeps each file path and reports success. The test
// waits on that list instead of on a real install.
TEST_F(E2EAccountTest, OptionalUpdateAcceptedDownloadsTheLatestPackage) {
    service.configure({{"latestVersion", "1.0.200"}});
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kUpdateAvailable}));
    std::vector<std::string> installed;
    // This must be set before Update Now is tapped, because the downloaded file goes to whatever
    // installer is set at that point. installed lives until the end of the test body.
    driver.controller()->updater()->setInstaller(
        [&](const std::filesystem::path& file, std::string&) {
            installed.push_back(file.string());
            return true;
        });
    driver.settle();
    ASSERT_TRUE(driver.tapText("Update Now"));
    ASSERT_TRUE(driver.waitForText("Updating Orvella Radio..."));
    ASSERT_TRUE(driver.waitUntil([&] { return !installed.empty(); })) << driver.stackText();
    // The package file name carries the configured latestVersion, 1.0.200.
    EXPECT_TRUE(driver.requested("OrvellaRadio-1.0.200.CAB"));
}

TEST_F(E2EAccountTest, UpdateWithoutAPackageAddressEndsAsAFailedUpdate) {
    service.configure({{"latestVersion", "1.0.200"}});
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kUpdateAvailable}));
    driver.settle();
    // The offer stands, but the address it was made for is gone.
    driver.controller()->accountState()->updateInfo()->clear();
    ASSERT_TRUE(driver.tapText("Update Now"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: update: no package address"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpdateNotification: Failure"));
    // requested matches on part of a request, so ".CAB" stands for any package at all.
    EXPECT_FALSE(driver.requested(".CAB"));
    EXPECT_FALSE(driver.exited());
}

// The address is swapped for a plain-http one on the same host. The updater refuses it and takes
// the same failed-update path as a missing address.
TEST_F(E2EAccountTest, UpdateFromAPlainHttpAddressEndsAsAFailedUpdate) {
    service.configure({{"latestVersion", "1.0.200"}});
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kUpdateAvailable}));
    driver.settle();
    // The same package, offered over plain HTTP: whoever sits on the network could swap it.
    driver.controller()->accountState()->updateInfo()->setLatest(
        OVString::copy(u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.200.CAB"));
    ASSERT_TRUE(driver.tapText("Update Now"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(
        driver.logHas("OVUpdater: update: refused package address (not https on a service "
                      "host): http://www.orvella.localhost/downloads/OrvellaRadio-1.0.200.CAB"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpdateNotification: Failure"));
    EXPECT_FALSE(driver.requested(".CAB"));
    EXPECT_FALSE(driver.exited());
}

TEST_F(E2EAccountTest, MandatoryUpdateRefusedEndsTheProgram) {
    // A mandatoryVersion equal to the offered one switches the view to the mandatory wording, and
    // refusing ends the program.
    service.configure({{"latestVersion", "1.0.200"}, {"mandatoryVersion", "1.0.200"}});
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kUpdateAvailable}))
        << driver.stackText();
    driver.settle();
    EXPECT_TRUE(driver.showsText("A mandatory update is")) << driver.describe();
    EXPECT_TRUE(driver.showsText("required to use Orvella Radio."));
    driver.screenshot("update-mandatory");
    ASSERT_TRUE(driver.tapText("No Thanks"));
    ASSERT_TRUE(driver.waitForExit()) << driver.stackText();
    // The check itself still logs Success; the exit follows from the refusal as a command.
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpdateNotification: Success"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40000)"));
}

TEST_F(E2EAccountTest, FailedUpdateCheckWhileSignedInOnlyPops) {
    signIn();
    // The fault is set after sign-in, so only the update check's settings request is dropped.
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"drop", true}});
    driver.postCommand(OVCommand::CheckForUpdates);
    ASSERT_TRUE(
        driver.waitForLog("OVAppStateMachine: handleCheckUpdateNotification: FailureNetwork"));
    // Waiting for the signed-in state again confirms the failed check only popped its screen.
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
    driver.settle();
    EXPECT_FALSE(driver.logHas("OVAppStateMachine: sending IDM_EXIT from CheckUpdateNotification"));
    EXPECT_FALSE(driver.exited());
}

TEST_F(E2EAccountTest, ExplicitContentSwitchesOnAndOffFromTheSettings) {
    signIn();
    openSettings();
    driver.screenshot("settings");
    // Each step pairs the visible choice with the command number it should log and the query the
    // account request should carry.
    struct Step {
        const char* choice;
        int command;
        const char* query;
    };
    // On comes before Off, so each step changes the setting. The run ends with explicit content
    // off.
    for (const Step& step : {Step{"On", OVCommand::ExplicitOn, "explicit=true"},
                             Step{"Off", OVCommand::ExplicitOff, "explicit=false"}}) {
        SCOPED_TRACE(step.choice);
        // Counting Success lines before the tap, then waiting for a higher count, separates this
        // step's notification from the one left by the step before.
        size_t before =
            driver.logCount("OVAppStateMachine: handleSetExplicitNotification: Success");
        ASSERT_TRUE(driver.tapText(step.choice)) << driver.describe();
        ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (" +
                                      std::to_string(step.command) + ")"))
            << driver.describe();
        ASSERT_TRUE(driver.waitUntil([&] {
            return driver.logCount("OVAppStateMachine: handleSetExplicitNotification: Success") >
                   before;
        }));
        ASSERT_TRUE(driver.waitForStack(
            {E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSettings}))
            << driver.stackText();
        // The account request must carry this step's query.
        EXPECT_TRUE(driver.requested(std::string("wsv1/account/1001?") + step.query));
        driver.settle();
    }
}

// Reset Account must leave the sign-in screen alone on the stack and drop the stored credentials,
// the station listing, and the now-playing and settings screens. Signing in again with the same
// account must then work.
TEST_F(E2EAccountTest, SignOutFromTheSettingsLeavesTheSignInScreenAlone) {
    signIn();
    openSettings();
    ASSERT_TRUE(driver.tapText("Reset Account")) << driver.describe();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kSignIn})) << driver.stackText();
    driver.settle();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40008)"));
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> password;
    // False here, while the shutdown test expects true: resetting removes the stored account,
    // quitting keeps it.
    EXPECT_FALSE(OVPreferencesImpl::instance()->loadCredentials(user, password));
    EXPECT_FALSE(driver.controller()->accountState()->stationListing());
    EXPECT_EQ(driver.controller()->nowPlayingScreen(), nullptr);
    EXPECT_EQ(driver.controller()->settingsScreen(), nullptr);
    driver.screenshot("signed-out");
    // And back in again with the same account.
    ASSERT_TRUE(driver.signInAs(kBasicUser, kBasicPassword));
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
}

TEST_F(E2EAccountTest, TokenRefreshRebuildsTheSettingsScreenOnTop) {
    signIn();
    openSettings();
    // This pointer is kept only to compare identity with the rebuilt screen; it is never
    // dereferenced afterwards.
    OVViewController* before = driver.controller()->settingsScreen();
    ASSERT_NE(before, nullptr);
    driver.postCommand(OVCommand::RefreshToken);
    ASSERT_TRUE(driver.waitUntil([&] {
        // Two Success lines are expected: one from sign-in and one from this refresh.
        return driver.logCount("OVAppStateMachine: handleWSTokenFetchNotification: Success") == 2;
    }));
    // The new settings screen is told apart from the old one by its address.
    ASSERT_TRUE(driver.waitUntil([&] {
        return driver.controller()->settingsScreen() != nullptr &&
               driver.controller()->settingsScreen() != before;
    }));
    EXPECT_EQ(driver.stack(),
              (std::vector<std::string>{E2EDriver::kNowPlaying, E2EDriver::kCategories,
                                        E2EDriver::kSettings}));
    // Once the rebuild is done, both the reauthentication state and the settings refresh flag must
    // be cleared.
    EXPECT_FALSE(driver.controller()->reauthenticating());
    EXPECT_FALSE(driver.controller()->refreshSettingsFlag());
    // The now-playing screen is not on top: it stays marked for its refresh.
    EXPECT_TRUE(driver.controller()->refreshNowPlayingFlag());
    // Only the token was asked for, not the station list again.
    size_t lists = 0;
    // Every recorded request naming the station tree is counted. Exactly one is expected, the one
    // made at sign-in.
    for (const std::string& request : driver.requests()) {
        lists += request.find("xslt/stationTree") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lists, 1u);
}

// No station was chosen, so there is no current track. Each track command must be received and
// then leave the stack and the ratings service untouched.
TEST_F(E2EAccountTest, TrackCommandsDoNothingWithoutATrack) {
    signIn();
    std::vector<std::string> before = driver.stack();
    for (int command : {OVCommand::ShowBan, OVCommand::RefreshRating, OVCommand::ShowTrackInfo,
                        OVCommand::Pause, OVCommand::Resume, OVCommand::Skip, OVCommand::Like,
                        OVCommand::BanTrack, OVCommand::BanArtist}) {
        driver.postCommand(command);
        // Waiting for each command's log line shows that the controller received it before the
        // stack is compared.
        ASSERT_TRUE(driver.waitForLog("handleUICommand (" + std::to_string(command) + ")"));
    }
    driver.settle();
    // The whole stack is compared with the copy taken before the commands, so a pushed or popped
    // screen would show.
    EXPECT_EQ(driver.stack(), before);
    EXPECT_FALSE(driver.requested("wsv1/ratings"));
}

// Shutting down from the settings must end the process while keeping the stored credentials for
// the next start.
TEST_F(E2EAccountTest, ShutDownFromTheSettingsEndsTheProgram) {
    signIn();
    openSettings();
    ASSERT_TRUE(driver.tapText("Shut Down Orvella Radio"));
    ASSERT_TRUE(driver.waitForExit());
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40000)"));
    // Quitting keeps the account: the next start signs in by itself.
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> password;
    EXPECT_TRUE(OVPreferencesImpl::instance()->loadCredentials(user, password));
}

} // namespace
