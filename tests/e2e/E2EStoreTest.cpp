// The store and the log upload as a listener meets them: upgrading from the settings in the
// store's web view, reading the subscription and cancelling it, every kind of offers
// answer, failed purchases and cancellations, failed offers requests, and the log upload.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVPreferencesImpl.h"
#include "model/OVAccountState.h"
#include "model/OVUpgradeInfo.h"
#include "net/OVServiceDomains.h"
#include "net/OVWebServices.h"
#include "resources/OVCommand.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/Sanitizer.h"
#include "ui/screens/OVNowPlayingViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Two accounts on the test service, one per tier. A plus account opens "Subscription Information"
// where a basic one opens "Try Orvella Radio Plus".
constexpr const char* kBasicUser = "basic@orvella.localhost";
constexpr const char* kBasicPassword = "basic123";
constexpr const char* kPlusUser = "plus@orvella.localhost";
constexpr const char* kPlusPassword = "plus1234";

using Stack = std::vector<std::string>;
// The settings screen with what it is reached over. The next two stacks add a message or the
// store's web view on top.
const Stack kSettingsStack{E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSettings};
const Stack kMessageOnSettings{E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSettings,
                               E2EDriver::kMessage};
const Stack kStoreOnSettings{E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSettings,
                             E2EDriver::kUpgradeWebView};

// A null string reads as empty, so values that were never set can still be compared.
std::string narrow(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : std::string();
}

// The desktop's web browser is a handler that writes addresses down, declared in a private
// XDG home before anything asks GIO for an application: the store's external page takes
// the real way to it.
testsupport::RecordingBrowser& browser() {
    // Built once on the first call. The home directory sits under ORVELLA_DEVICE_ROOT when that is
    // set, and under the temp directory otherwise.
    static testsupport::RecordingBrowser recorder([] {
        const char* root = std::getenv("ORVELLA_DEVICE_ROOT");
        return (root != nullptr ? std::filesystem::path(root)
                                : std::filesystem::temp_directory_path() / "orvella-e2e-store") /
               "desktop-home";
    }());
    return recorder;
}
// Initialised with the file's statics, so the recorder exists before any test runs. The fixture
// asserts on this value to report why setup failed.
const bool kBrowserReady = browser().failure().empty();

// The radio the store flows switch is a stand-in on a private system bus: the tests see
// every switch, and the machine's own Wi-Fi is never touched.
const auto* const kStopFakeBus =
    ::testing::AddGlobalTestEnvironment(new FakeNetworkManager::Cleanup);

// Each test starts with the fake radio reset and the recorded addresses cleared. Tests sign in
// with cached credentials and open the settings. They then drive the store, and check the screens,
// the log, the radio and the browser.
class E2EStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeNetworkManager& fake = FakeNetworkManager::shared();
        // GTEST_SKIP ends SetUp here and the test body does not run.
        if (!fake.installed()) {
            GTEST_SKIP() << fake.failure();
        }
        ASSERT_TRUE(fake.running()) << fake.failure();
        // setRequests() and the radio state are per test only because of this reset.
        fake.reset();
        ASSERT_TRUE(kBrowserReady) << browser().failure();
        browser().clear();
    }
    // Restores the property reader of the service domains after each test.
    void TearDown() override { OVServiceDomains::installPropertyReader(); }
    static FakeNetworkManager& radio() { return FakeNetworkManager::shared(); }
    // The controller's switching, as its log tells it, in order.
    std::vector<std::string> wifiLog() const {
        // Keeps each "Turning wifi" line without its tag, that is, the text after the first ": ".
        // The expected lists therefore read like "Turning wifi off from IDM_UPGRADE".
        std::vector<std::string> out;
        for (const std::string& line : driver.logLines()) {
            if (line.find("Turning wifi") != std::string::npos) {
                out.push_back(line.substr(line.find(": ") + 2));
            }
        }
        return out;
    }
    using Lines = std::vector<std::string>;

    // The carrier and phone number the properties file would give.
    static void setIdentity(std::u16string carrier, std::u16string phone) {
        // The reader is captured by value, so the strings outlive this call. Any key other than
        // the two shown reads as empty, and an empty carrier counts as no carrier.
        OVDeviceIdentity::setPropertyReader([=](std::u16string_view key) {
            return key == u"carrier" ? carrier : key == u"phonenumber" ? phone : std::u16string();
        });
    }
    // Signs in from the cache, hands URL launching to the desktop handler, clears the identity,
    // and waits for the settings stack.
    void signInAndOpenSettings(const char* user, const char* password) {
        driver.setCachedCredentials(user, password);
        driver.launch();
        // The desktop's own handler, not the driver's stand-in.
        OVAppStateMachine::setBrowserLauncher(nullptr);
        // Every test starts with no carrier and no phone number. Tests that need them call
        // setIdentity again before opening the store.
        setIdentity(u"", u"");
        ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
        driver.settle();
        ASSERT_TRUE(driver.pressSoftKey("Settings")) << driver.describe();
        ASSERT_TRUE(driver.waitForStack(kSettingsStack)) << driver.stackText();
        driver.settle();
    }
    // The store's web view on the settings, its page loaded.
    void openStore(const char* button) {
        // The button is found by its label on the settings screen.
        ASSERT_TRUE(driver.tapText(button)) << driver.describe();
        ASSERT_TRUE(driver.waitForStack(kStoreOnSettings)) << driver.stackText();
        ASSERT_TRUE(driver.waitForWebPage()) << driver.webViewText();
        driver.settle();
    }
    // Upgrades, cancels and the browser's "Done" each fetch a new token, so tests compare this
    // count before and after.
    size_t tokens() const {
        return driver.logCount("OVAppStateMachine: handleWSTokenFetchNotification: Success");
    }
    // Runs act and waits for the back-navigation it causes to have finished.
    bool poppedBy(const std::function<bool()>& act) {
        // The pop count is taken before act runs, so only a pop that follows it ends the wait.
        // When act fails, nothing is awaited.
        size_t pops = driver.logCount("OVAppStateMachine: handle UIActionPopView");
        return act() && driver.waitUntil([&] {
            return driver.logCount("OVAppStateMachine: handle UIActionPopView") > pops;
        });
    }
    bool back() {
        return poppedBy([this] { return driver.pressSoftKey("Back"); });
    }
    // Back from a message to the settings screen, rebuilt when the tier changed.
    void backToSettings() {
        ASSERT_TRUE(back()) << driver.describe();
        ASSERT_TRUE(driver.waitForStack(kSettingsStack)) << driver.stackText();
        driver.settle();
    }

    // The now-playing screen shows its upgrade button (false also when there is no screen).
    bool upgradeButtonShown() const {
        // The cast yields null both when there is no screen and when it is of another type. The
        // EXPECT records a failure, but the function still returns false.
        auto* nowPlaying =
            dynamic_cast<OVNowPlayingViewController*>(driver.controller()->nowPlayingScreen());
        EXPECT_NE(nowPlaying, nullptr);
        return nowPlaying != nullptr && nowPlaying->upgradeButtonShown();
    }

    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

// Basic listener with a carrier. The offers page loads inside the client, a slow purchase shows
// its progress over the web view, and success replaces both with a message on the settings. The
// tier changes after a new token, and no radio switch happens.
TEST_F(E2EStoreTest, BasicListenerUpgradesInTheStoreAndSeesPlusAtOnce) {
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    EXPECT_TRUE(driver.showsText("BASIC")) << driver.describe();
    // With a carrier, its offers page is shown in the client.
    setIdentity(u"acme", u"");
    openStore("Try Orvella Radio Plus");
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpgradeOffers: Success"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: http://store.orvella.localhost/store/"
                              "offers.html?account=1001&partner=acme"));
    EXPECT_NE(driver.webViewText().find("Orvella Radio Plus"), std::string::npos);
    driver.screenshot("store-offers");

    size_t before = tokens();
    // A slow answer, so that the progress screen over the web view can be seen.
    service.setFault({{"path", "store/api/Upgrade.do"}, {"delayMs", 1500}});
    ASSERT_TRUE(driver.tapLink("Plus monthly"));
    ASSERT_TRUE(driver.waitForText("Upgrading ...")) << driver.describe();
    // Five screens: now playing, categories, settings, web view and progress.
    EXPECT_EQ(driver.stack().size(), 5u) << driver.stackText();
    ASSERT_TRUE(driver.waitForMessage("Upgrade Complete", "The upgrade was completed successfully.",
                                      "Back"))
        << driver.stackText();
    // Both the progress screen and the web view went.
    EXPECT_EQ(driver.stack(), kMessageOnSettings);
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleDoUpgrade"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUpgradeResponse: Success"));
    EXPECT_TRUE(driver.requested("POST store.orvella.localhost /store/api/Upgrade.do?"))
        << testing::PrintToString(driver.requests());
    driver.screenshot("store-upgrade-complete");
    // The tier is read only after the new token has arrived.
    ASSERT_TRUE(driver.waitUntil([&] { return tokens() > before; }));
    EXPECT_EQ(driver.controller()->accountState()->tier(), 5);

    // Back on the settings: rebuilt for the new tier.
    backToSettings();
    EXPECT_TRUE(driver.showsText("PLUS")) << driver.describe();
    EXPECT_TRUE(driver.showsText("Subscription Information"));
    driver.screenshot("store-settings-plus");
    // And the now-playing screen lost its upgrade button.
    ASSERT_TRUE(back()) << driver.describe();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories}));
    driver.settle();
    ASSERT_TRUE(driver.pressSoftKey("Now Playing")) << driver.describe();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    driver.settle();
    EXPECT_FALSE(upgradeButtonShown());
    EXPECT_FALSE(driver.controller()->refreshNowPlayingFlag());
    // With a carrier, and an offer that may use any network, the radio stays on.
    EXPECT_EQ(wifiLog(), Lines{});
    EXPECT_EQ(radio().setRequests(), 0);
}

// The service allows one skip and no ads. Skips are posted until the limit dialog shows, and its
// "Upgrade" opens the store in place of the dialog. After buying, skips no longer bring the dialog
// back.
TEST_F(E2EStoreTest, TheSkipLimitDialogLeadsToTheStoreAndPlusSkipsOn) {
    service.configure({{"adInterval", 0}, {"skipLimit", 1}});
    driver.setCachedCredentials(kBasicUser, kBasicPassword);
    driver.launch();
    setIdentity(u"acme", u"");
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
    driver.settle();
    ASSERT_TRUE(driver.chooseStation()) << driver.stackText();
    const std::string arrived = "OVAppStateMachine: handleNewTrackAvailable";
    // The one skip of the hour, then the dialog.
    for (int skip = 0; skip < 3 && driver.stack().back() != E2EDriver::kMessage; ++skip) {
        size_t tracks = driver.logCount(arrived);
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(driver.waitUntil([&] {
            return driver.logCount(arrived) > tracks ||
                   driver.stack().back() == E2EDriver::kMessage;
        }));
    }
    ASSERT_TRUE(driver.waitForText("Skip Limit Reached")) << driver.describe();
    // This flag is set while the dialog shows and cleared once the store replaces it.
    ASSERT_TRUE(driver.controller()->upgradeFromSkipLimit());
    ASSERT_TRUE(driver.tapText("Upgrade"));
    // The dialog is replaced: the store page lies directly on the now-playing screen.
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kUpgradeWebView}))
        << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40029)"));
    EXPECT_FALSE(driver.controller()->upgradeFromSkipLimit());
    ASSERT_TRUE(driver.waitForWebPage()) << driver.webViewText();
    driver.settle();
    size_t before = tokens();
    ASSERT_TRUE(driver.tapLink("Plus monthly"));
    ASSERT_TRUE(driver.waitForMessage("Upgrade Complete", "The upgrade was completed successfully.",
                                      "Back"))
        << driver.stackText();
    // The store page and its progress screen are both gone, leaving the message on now playing.
    EXPECT_EQ(driver.stack(), (Stack{E2EDriver::kNowPlaying, E2EDriver::kMessage}));
    ASSERT_TRUE(driver.waitUntil([&] { return tokens() > before; }));
    EXPECT_EQ(driver.controller()->accountState()->tier(), 5);
    ASSERT_TRUE(back()) << driver.describe();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    driver.settle();
    EXPECT_FALSE(upgradeButtonShown());
    driver.screenshot("store-after-skip-limit-upgrade");
    // Plus skips without a limit.
    for (int skip = 0; skip < 2; ++skip) {
        size_t tracks = driver.logCount(arrived);
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(driver.waitUntil([&] { return driver.logCount(arrived) > tracks; }))
            << driver.stackText();
        // The whole stack is the now-playing screen alone, so no dialog came.
        EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
    }
}

// Plus listener without a carrier. The subscription page loads with the radio switched off, and a
// slow cancel shows its progress. Success logs in again for a new token, and the settings go back
// to basic with the radio on.
TEST_F(E2EStoreTest, PlusListenerReadsTheSubscriptionAndCancels) {
    signInAndOpenSettings(kPlusUser, kPlusPassword);
    EXPECT_TRUE(driver.showsText("PLUS")) << driver.describe();
    openStore("Subscription Information");
    EXPECT_TRUE(
        driver.requested("/store/api/SubscriptionInfo.do?account=1002&api=embedded&client=winmo"));
    EXPECT_NE(driver.webViewText().find("Your subscription"), std::string::npos);
    // Without a carrier the store is reached over the mobile network only.
    EXPECT_FALSE(radio().enabled());
    // Counted before the cancel, so the wait sees the token fetched after it.
    size_t before = tokens();
    service.setFault({{"path", "store/api/Cancel.do"}, {"delayMs", 1500}});
    ASSERT_TRUE(driver.tapLink("Cancel my subscription"));
    ASSERT_TRUE(driver.waitForText("Cancelling...")) << driver.describe();
    ASSERT_TRUE(driver.waitForMessage("Cancel Complete", "Cancellation Successful!", "Back"))
        << driver.stackText();
    EXPECT_EQ(driver.stack(), kMessageOnSettings);
    EXPECT_TRUE(driver.logHas(
        "OVAppStateMachine: cancel successful!  logging in again to get new credentials!"));
    ASSERT_TRUE(driver.waitUntil([&] { return tokens() > before; }));
    backToSettings();
    EXPECT_TRUE(driver.showsText("BASIC")) << driver.describe();
    EXPECT_TRUE(driver.showsText("Try Orvella Radio Plus"));
    EXPECT_EQ(wifiLog(), (Lines{"Turning wifi off from IDM_SUBSCRIPTION_INFO",
                                "Turning wifi back on from handleCancelUpgradeResponse"}));
    EXPECT_TRUE(radio().enabled());
}

// Without a carrier, the offers send the listener to the desktop browser, with the user, the
// partner from the upgrade info and the token in the address. The log shows the address with the
// token hidden. "Done" returns to the settings and fetches a new token.
TEST_F(E2EStoreTest, WithoutACarrierTheStoreOpensInTheBrowser) {
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    ASSERT_TRUE(driver.tapText("Try Orvella Radio Plus"));
    ASSERT_TRUE(driver.waitForMessage(
        "Unlock Orvella Radio Plus",
        "When you are ready to return to Orvella Radio, click the Done button.", "Done"))
        << driver.stackText();
    // It slid in over the progress screen, which goes once it is in place.
    ASSERT_TRUE(driver.waitForStack(kMessageOnSettings)) << driver.stackText();
    // The partner in the address comes from the account's upgrade info.
    const std::string partner =
        narrow(driver.controller()->accountState()->upgradeInfo()->provisionMethod());
    const std::string token = narrow(OVWebServices::instance()->token());
    ASSERT_FALSE(token.empty());
    const std::string start =
        "https://store.orvella.localhost/store/upgrade.html?user=" + std::string(kBasicUser) +
        "&partner=" + partner;
    // The recorder is written by the desktop handler, so its first address is awaited.
    ASSERT_TRUE(driver.waitUntil([] { return !browser().addresses().empty(); }));
    EXPECT_EQ(browser().addresses(), std::vector<std::string>{start + "&wstoken=" + token});
    // The token stays out of the log.
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: Launching upgrade url: <" + start +
                              "&wstoken=<hidden>>"));
    // Only the controller's own lines are checked for the token.
    for (const std::string& line : driver.logLines()) {
        if (line.rfind("OVAppStateMachine: ", 0) == 0) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }
    driver.screenshot("store-unlock");
    // Done: back to the settings and a new token.
    size_t before = tokens();
    ASSERT_TRUE(driver.tapText("Done"));
    ASSERT_TRUE(driver.waitUntil([&] { return tokens() > before; }));
    ASSERT_TRUE(driver.waitForStack(kSettingsStack)) << driver.stackText();
    // Off for the offers, on again as soon as the browser takes over.
    EXPECT_EQ(wifiLog(), (Lines{"Turning wifi off from IDM_UPGRADE",
                                "Turning wifi back on from handleUpgradeOffers"}));
    EXPECT_TRUE(radio().enabled());
    // Two switches: one off, one on.
    EXPECT_EQ(radio().setRequests(), 2);
}

// With the cache cleared after sign-in, $username$ is left as written in each place. $storedomain$
// is still filled in, and the "&amp;" in the XML reaches the browser as "&".
TEST_F(E2EStoreTest, WithoutCachedCredentialsTheUserNameStaysAPlaceholder) {
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    OVPreferencesImpl::instance()->clearCredentials();
    service.setFault({{"path", "store/api/UpgradeOffers.do"},
                      {"body", "<subscriptionOffers code=\"0\"><external-browser "
                               "url=\"http://$storedomain$/buy?u=$username$&amp;u2=$username$\"/>"
                               "</subscriptionOffers>"}});
    ASSERT_TRUE(driver.tapText("Try Orvella Radio Plus"));
    ASSERT_TRUE(driver.waitForText("Done")) << driver.describe();
    ASSERT_TRUE(driver.waitUntil([] { return !browser().addresses().empty(); }));
    EXPECT_EQ(
        browser().addresses(),
        std::vector<std::string>{"http://store.orvella.localhost/buy?u=$username$&u2=$username$"});
}

// Four store links are each ignored: a query key without a value, an empty pair between "&"s, an
// unknown command, and an upper-case host. None buys, requests or leaves the page. "Back" still
// leaves, and the radio ends on.
TEST_F(E2EStoreTest, MalformedStoreLinksDoNothingAndTheListenerCanLeave) {
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    service.setFault(
        {{"path", "store/api/UpgradeOffers.do"},
         {"body", "<subscriptionOffers code=\"201\"><embed-browser>&lt;p&gt;Offers&lt;/p&gt;"
                  "&lt;p&gt;&lt;a href=\"http://ovua/doUpgrade?otaOnly\"&gt;No value&lt;/a&gt;"
                  "&lt;/p&gt;&lt;p&gt;&lt;a href=\"http://ovua/doUpgrade?sku=1&amp;amp;&amp;amp;x"
                  "\"&gt;Empty pair&lt;/a&gt;&lt;/p&gt;&lt;p&gt;&lt;a "
                  "href=\"http://ovua/doRefund?sku=1\"&gt;Unknown command&lt;/a&gt;&lt;/p&gt;"
                  "&lt;p&gt;&lt;a href=\"http://OVUA/doUpgrade?sku=1\"&gt;Other case&lt;/a&gt;"
                  "&lt;/p&gt;</embed-browser></subscriptionOffers>"}});
    openStore("Try Orvella Radio Plus");
    // Requests before the taps, so any request a link made would show in the count.
    const size_t requests = driver.requests().size();
    for (const char* link : {"No value", "Empty pair", "Unknown command", "Other case"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(driver.tapLink(link)) << driver.webViewText();
        driver.settle();
        // Nothing is bought, nothing is sent, the page stays.
        EXPECT_EQ(driver.stack(), kStoreOnSettings) << driver.stackText();
        EXPECT_FALSE(driver.logHas("OVAppStateMachine: handleDoUpgrade"));
        EXPECT_NE(driver.webViewText().find("Offers"), std::string::npos);
    }
    EXPECT_EQ(driver.requests().size(), requests) << testing::PrintToString(driver.requests());
    ASSERT_TRUE(back()) << driver.describe();
    ASSERT_TRUE(driver.waitForStack(kSettingsStack)) << driver.stackText();
    EXPECT_TRUE(radio().enabled());
    EXPECT_FALSE(driver.controller()->wlanSwitchedOff());
}

// An exit while the subscription page holds the radio off switches it back on before quitting.
TEST_F(E2EStoreTest, ExitWhileTheStoreIsOpenSwitchesTheRadioBackOn) {
    signInAndOpenSettings(kPlusUser, kPlusPassword);
    openStore("Subscription Information");
    ASSERT_FALSE(radio().enabled());
    // The controller's own flag agrees with the fake radio.
    ASSERT_TRUE(driver.controller()->wlanSwitchedOff());
    driver.postCommand(OVCommand::Exit);
    ASSERT_TRUE(driver.waitForExit()) << driver.stackText();
    EXPECT_EQ(wifiLog(), (Lines{"Turning wifi off from IDM_SUBSCRIPTION_INFO",
                                "Turning wifi back on from IDM_EXIT"}));
    EXPECT_TRUE(radio().enabled());
}

// A radio already off is neither switched nor requested, and it stays off afterwards.
TEST_F(E2EStoreTest, ARadioAlreadyOffIsLeftAlone) {
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    radio().setEnabled(false);
    ASSERT_TRUE(driver.tapText("Try Orvella Radio Plus"));
    ASSERT_TRUE(driver.waitForText("Done")) << driver.describe();
    driver.settle();
    EXPECT_EQ(wifiLog(), Lines{});
    EXPECT_EQ(radio().setRequests(), 0);
    EXPECT_FALSE(radio().enabled());
}

// A test name from a case's name (gtest takes letters, digits and underscores).
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& test) {
    // "no-subscription" becomes "no_subscription". No other character is replaced, so case names
    // must use only letters, digits and hyphens.
    std::string name = test.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// --- the offers answers, one listener each ---

struct OffersCase {
    const char* name;
    const char* user;
    const char* password;
    // Posted straight to the controller instead of tapping a settings button.
    int command;
    const char16_t* phone;
    nlohmann::json fault; // null: none
    // With both title and text empty, no page and no message are expected.
    const char* title;    // empty: the store's web view shows pageText
    const char* text;
};

void PrintTo(const OffersCase& c, std::ostream* out) {
    *out << c.name;
}

class E2EStoreOffersTest : public E2EStoreTest, public ::testing::WithParamInterface<OffersCase> {};

// Each offers answer ends one of three ways: straight back, a page in the web view closed by its
// own link, or a message closed with "Back". All of them return to the settings, open no browser
// and leave the radio on.
TEST_P(E2EStoreOffersTest, EndsInThePageOrTheMessage) {
    const OffersCase& c = GetParam();
    signInAndOpenSettings(c.user, c.password);
    // The carrier is always empty here, so every case switches the radio off and then back on,
    // which gives the two log lines below.
    setIdentity(u"", c.phone);
    if (!c.fault.is_null()) {
        service.setFault(c.fault);
    }
    driver.postCommand(c.command);
    if (std::string(c.title).empty() && std::string(c.text).empty()) {
        // No page to show: straight back to where the listener asked.
        ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handle UIActionPopView"));
        // No message with "Back" was left on top.
        EXPECT_FALSE(driver.showsText("Back") && driver.stack().back() == E2EDriver::kMessage);
    } else if (std::string(c.title).empty()) {
        ASSERT_TRUE(driver.waitForStack(kStoreOnSettings)) << driver.stackText();
        ASSERT_TRUE(driver.waitForWebPage());
        EXPECT_NE(driver.webViewText().find(c.text), std::string::npos) << driver.webViewText();
        driver.screenshot(std::string("store-page-") + c.name);
        // The page's own close link goes back to the settings.
        ASSERT_TRUE(poppedBy([&] {
            // The close link's text depends on the command, so each page body used here must carry
            // the matching link, as "error-with-page" does.
            return driver.tapLink(c.command == OVCommand::Upgrade ? "No thanks"
                                                                  : "Back to the radio");
        }));
    } else {
        ASSERT_TRUE(driver.waitForMessage(c.title, c.text, "Back")) << driver.describe();
        // No progress screen is left behind the message.
        EXPECT_EQ(driver.stack(), kMessageOnSettings);
        driver.screenshot(std::string("store-message-") + c.name);
        ASSERT_TRUE(back());
    }
    ASSERT_TRUE(driver.waitForStack(kSettingsStack)) << driver.stackText();
    EXPECT_TRUE(browser().addresses().empty());
    // Whichever way the store ended, the radio is on again (no carrier: it was switched off).
    EXPECT_EQ(wifiLog().size(), 2u);
    EXPECT_TRUE(radio().enabled());
    EXPECT_FALSE(driver.controller()->wlanSwitchedOff());
}

// The page wins whenever there is one, even over an error code or an external-browser address. A
// plus account asking to upgrade, a store error, an unreadable answer and an unreachable store
// each end in a message with the store's code or a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Answers, E2EStoreOffersTest,
    ::testing::Values(
        // A known phone number without a carrier: the offers come as a page text.
        OffersCase{"inline", kBasicUser, kBasicPassword, OVCommand::Upgrade, u"5550100", nullptr,
                   "", "Plus monthly: $3.99 a month"},
        // An error with a page: the page wins over the error.
        OffersCase{"no-subscription", kBasicUser, kBasicPassword, OVCommand::SubscriptionInfo, u"",
                   nullptr, "", "You are listening to Orvella Basic Radio, which is free."},
        // A page answer never opens the browser, even with a browser address in it.
        OffersCase{"page-and-browser-address",
                   kBasicUser,
                   kBasicPassword,
                   OVCommand::Upgrade,
                   u"",
                   {{"path", "store/api/UpgradeOffers.do"},
                    {"body", "<subscriptionOffers code=\"201\"><external-browser "
                             "url=\"http://store.orvella.localhost/elsewhere\"/><embed-browser "
                             "url=\"http://store.orvella.localhost/store/"
                             "offers.html?account=1001\"/></subscriptionOffers>"}},
                   "",
                   "Plus monthly: $3.99 a month"},
        // An error code with a page text: the page, not the error.
        OffersCase{"error-with-page",
                   kBasicUser,
                   kBasicPassword,
                   OVCommand::Upgrade,
                   u"",
                   {{"path", "store/api/UpgradeOffers.do"},
                    {"body", "<subscriptionOffers code=\"500\"><error>Broken</error><embed-browser>"
                             "&lt;p&gt;Try later&lt;/p&gt;&lt;a "
                             "href=\"http://ovua/doClose\"&gt;No thanks&lt;/a&gt;</embed-browser>"
                             "</subscriptionOffers>"}},
                   "",
                   "Try later"},
        // A page answer without a page.
        OffersCase{"no-page",
                   kBasicUser,
                   kBasicPassword,
                   OVCommand::Upgrade,
                   u"",
                   {{"path", "store/api/UpgradeOffers.do"},
                    {"body", "<subscriptionOffers code=\"201\"/>"}},
                   "",
                   ""},
        OffersCase{"already-upgraded", kPlusUser, kPlusPassword, OVCommand::Upgrade, u"", nullptr,
                   "Upgrade Failed", "Your account is already upgraded. [409]"},
        OffersCase{"store-error",
                   kBasicUser,
                   kBasicPassword,
                   OVCommand::Upgrade,
                   u"",
                   {{"path", "store/api/UpgradeOffers.do"}, {"code", 500}},
                   "Upgrade Failed",
                   "Injected failure [500]"},
        OffersCase{"unreadable",
                   kBasicUser,
                   kBasicPassword,
                   OVCommand::Upgrade,
                   u"",
                   {{"path", "store/api/UpgradeOffers.do"}, {"malformed", true}},
                   "Store Unavailable",
                   "The store sent an answer that could not be read. Please try again later."},
        OffersCase{"unreachable",
                   kPlusUser,
                   kPlusPassword,
                   OVCommand::SubscriptionInfo,
                   u"",
                   {{"path", "store/api/SubscriptionInfo.do"}, {"drop", true}},
                   "Store Unavailable",
                   "The store could not be reached. Verify your internet connection and try "
                   "again."}),
    caseName<OffersCase>);

// --- failed purchases and cancellations, from the store's web view ---

struct PurchaseCase {
    // One purchase or cancel started from a link in the store's web view.
    const char* name;
    const char* user;
    const char* password;
    const char* link;
    nlohmann::json fault;  // null: none
    // Passed to service.configure, which changes how the service answers rather than injecting a
    // fault.
    nlohmann::json config; // null: default settings
    const char* title;     // empty: back on the web view or the settings
    const char* text;
    // Awaited before the stack is checked, so the answer has been handled by then.
    const char* log;
    // True when the answer is a page shown in the same web view; text is then searched for on that
    // page.
    bool webViewStays;
};

void PrintTo(const PurchaseCase& c, std::ostream* out) {
    *out << c.name;
}

class E2EStorePurchaseTest : public E2EStoreTest,
                             public ::testing::WithParamInterface<PurchaseCase> {};

// With carrier acme, each link's answer ends on a page, on the settings, or on a message over
// them.
TEST_P(E2EStorePurchaseTest, EndsAsTheStoreAnswered) {
    const PurchaseCase& c = GetParam();
    signInAndOpenSettings(c.user, c.password);
    setIdentity(u"acme", u"");
    // A plus account has no "Try" button, so it opens the subscription page instead.
    openStore(std::string(c.user) == kPlusUser ? "Subscription Information"
                                               : "Try Orvella Radio Plus");
    // Set after the store has opened, so the offers request itself is answered normally.
    if (!c.fault.is_null()) {
        service.setFault(c.fault);
    }
    if (!c.config.is_null()) {
        service.configure(c.config);
    }
    ASSERT_TRUE(driver.tapLink(c.link));
    ASSERT_TRUE(driver.waitForLog(c.log)) << driver.stackText();
    if (std::string(c.title).empty()) {
        ASSERT_TRUE(driver.waitForStack(c.webViewStays ? kStoreOnSettings : kSettingsStack))
            << driver.stackText();
    } else {
        ASSERT_TRUE(driver.waitForMessage(c.title, c.text, "Back")) << driver.describe();
        EXPECT_EQ(driver.stack(), kMessageOnSettings);
        driver.screenshot(std::string("store-purchase-") + c.name);
    }
    // A carrier is set: only an offer for the mobile network switches the radio, and the
    // answer switches it on again.
    if (std::string(c.link) == "Plus yearly") {
        EXPECT_EQ(wifiLog(), (Lines{"Turning wifi off from handleDoUpgrade",
                                    "Turning wifi back on from handleUpgradeResponse"}));
    } else {
        EXPECT_EQ(wifiLog(), Lines{});
    }
    EXPECT_TRUE(radio().enabled());
    if (c.webViewStays) {
        ASSERT_TRUE(driver.waitForWebPage());
        EXPECT_NE(driver.webViewText().find(c.text), std::string::npos) << driver.webViewText();
        driver.screenshot(std::string("store-purchase-") + c.name);
    }
}

// A declined payment and a refused cancel still log Success, yet end in a message with the code.
// Unreadable or unreachable answers, and the odd code 300, end back on the settings with no
// message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, E2EStorePurchaseTest,
    ::testing::Values(
        // A receipt page: shown in the same web view, the progress screen gone.
        PurchaseCase{"receipt", kBasicUser, kBasicPassword, "Plus yearly", nullptr, nullptr, "",
                     "Your plus-yearly subscription is active.",
                     "OVAppStateMachine: handleUpgradeResponse: Success", true},
        PurchaseCase{"declined",
                     kBasicUser,
                     kBasicPassword,
                     "Plus monthly",
                     nullptr,
                     {{"paymentDeclined", true}},
                     "Upgrade Failed",
                     "Your payment was declined. [402]",
                     "OVAppStateMachine: handleUpgradeResponse: Success",
                     false},
        PurchaseCase{"upgrade-unreadable",
                     kBasicUser,
                     kBasicPassword,
                     "Plus monthly",
                     {{"path", "store/api/Upgrade.do"}, {"malformed", true}},
                     nullptr,
                     "",
                     "",
                     "OVAppStateMachine: handleUpgradeResponse: Failure",
                     false},
        PurchaseCase{"upgrade-unreachable",
                     kBasicUser,
                     kBasicPassword,
                     "Plus monthly",
                     {{"path", "store/api/Upgrade.do"}, {"drop", true}},
                     nullptr,
                     "",
                     "",
                     "OVAppStateMachine: handleUpgradeResponse: FailureNetwork",
                     false},
        PurchaseCase{"cancel-refused",
                     kPlusUser,
                     kPlusPassword,
                     "Cancel my subscription",
                     {{"path", "store/api/Cancel.do"}, {"code", 404}},
                     nullptr,
                     "Cancel Failed",
                     "Injected failure [404]",
                     "OVAppStateMachine: handleCancelUpgradeResponse: Success",
                     false},
        // A code that is neither success nor error: back to the settings.
        PurchaseCase{"cancel-odd-code",
                     kPlusUser,
                     kPlusPassword,
                     "Cancel my subscription",
                     {{"path", "store/api/Cancel.do"}, {"code", 300}},
                     nullptr,
                     "",
                     "",
                     "OVAppStateMachine: handleCancelUpgradeResponse: Success",
                     false},
        PurchaseCase{"cancel-unreachable",
                     kPlusUser,
                     kPlusPassword,
                     "Cancel my subscription",
                     {{"path", "store/api/Cancel.do"}, {"drop", true}},
                     nullptr,
                     "",
                     "",
                     "OVAppStateMachine: handleCancelUpgradeResponse: FailureNetwork",
                     false}),
    caseName<PurchaseCase>);

// --- the log upload ---

TEST_F(E2EStoreTest, TheLogUploadTellsTheDeviceIdOrTheFailure) {
    // A successful upload shows the device id in its message, and the service records one upload
    // under that id. A refusal and a dropped connection then show the same error.
    signInAndOpenSettings(kBasicUser, kBasicPassword);
    // The id must not be empty, or the message check would pass on the bare text.
    const std::string id = narrow(OVDeviceIdentity::deviceId());
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(driver.tapText("Upload Log")) << driver.describe();
    ASSERT_TRUE(driver.waitForMessage(
        "Log uploaded", "The log was successfully uploaded to Orvella. ID:" + id, "Back"))
        << driver.describe();
    EXPECT_EQ(driver.stack(), kMessageOnSettings);
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUploadLog: Success"));
    EXPECT_TRUE(driver.requested("POST www.orvella.localhost /wsv1/vombel/logupload"))
        << testing::PrintToString(driver.requests());
    // Asks the test service for the uploads it has stored. Exactly one exists at this point.
    nlohmann::json uploads = nlohmann::json::parse(service.admin("GET", "/admin/uploads").body);
    ASSERT_EQ(uploads.size(), 1u);
    // A missing key reads as empty and fails against the non-empty id.
    EXPECT_EQ(uploads[0].value("device_id", ""), id);
    driver.screenshot("store-log-uploaded");
    backToSettings();

    // A refusal and a broken connection read the same.
    for (const nlohmann::json& fault :
         {nlohmann::json{{"path", "wsv1/vombel/logupload"}, {"status", 500}},
          nlohmann::json{{"path", "wsv1/vombel/logupload"}, {"drop", true}}}) {
        SCOPED_TRACE(fault.dump());
        // Set before each tap; each fault is used for one upload.
        service.setFault(fault);
        ASSERT_TRUE(driver.tapText("Upload Log"));
        ASSERT_TRUE(driver.waitForMessage(
            "Error", "The log failed to upload.  Verify your internet connection and try again.",
            "Back"))
            << driver.describe();
        EXPECT_EQ(driver.stack(), kMessageOnSettings);
        backToSettings();
    }
    // One failure line for each of the two faults.
    EXPECT_EQ(driver.logCount("OVAppStateMachine: handleUploadLog: some failure"), 2u);
    driver.screenshot("store-log-failed");
}

} // namespace
