// Signing in as a listener does it: the first start, a returning listener, and every way
// sign-in, the token and the station list can fail on the way.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVPreferencesImpl.h"

#include <gtest/gtest.h>

namespace {

// Account that the test service accepts together with kBasicPassword; the first test also compares
// the cached user name against this exact string.
constexpr const char* kBasicUser = "basic@orvella.localhost";
// The first test's log check spells this password out after "pw=", so a new password here needs
// the same change there.
constexpr const char* kBasicPassword = "basic123";

// Each test gets a fresh service process and driver. Members initialise in declaration order, so
// service must stay declared above driver, which is built with a reference to it.
class E2ESignInTest : public ::testing::Test {
protected:
    // Reads the credentials store held by the preferences singleton and reports whether anything
    // is cached. The user name is copied out only when credentials exist and a pointer was passed;
    // the password is read and then dropped.
    static bool credentialsCached(std::string* userName = nullptr) {
        OVAutoPtr<OVString> user;
        OVAutoPtr<OVString> password;
        // user is dereferenced only when this returns true, so a store with nothing cached never
        // touches the empty pointers.
        bool cached = OVPreferencesImpl::instance()->loadCredentials(user, password);
        if (cached && userName != nullptr) {
            *userName = user->utf8();
        }
        return cached;
    }

    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

// A first start with nothing cached: the sign-in form sits on the intro, and typed credentials
// lead to the signed-in screens. Afterwards the user name is cached, each handler has logged its
// success, and the requests came in their expected order.
TEST_F(E2ESignInTest, FirstStartTypedCredentialsEndOnNowPlayingWithCategoriesOnTop) {
    driver.launch();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    // A start with a cache skips the form, as the next test shows, so this precondition keeps the
    // form path under test.
    EXPECT_FALSE(credentialsCached());
    driver.screenshot("sign-in");
    ASSERT_TRUE(driver.signInAs(kBasicUser, kBasicPassword));
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
    driver.settle();
    driver.screenshot("signed-in-categories");

    std::string user;
    ASSERT_TRUE(credentialsCached(&user));
    EXPECT_EQ(user, kBasicUser);
    // Only presence is checked here, not order; order is checked on the requests below.
    for (const char* line : {
             "OVAppStateMachine: handleUICommand (40003)",
             "OVAppStateMachine: handleCheckUpdateNotification: Success",
             "OVAppStateMachine: launching SignInView from CheckUpdateNotification",
             "OVAppStateMachine: handleSignInNotification: Success",
             "OVAppStateMachine: handleWSTokenFetchNotification: Success",
             "OVAppStateMachine: handleStationListFetchNotification: Success",
         }) {
        EXPECT_TRUE(driver.logHas(line)) << line;
    }
    // The requests of the way in, in their order.
    std::vector<std::string> wanted = {"simplesettings", "wsv1/auth/login", "wsv1/auth/wstoken",
                                       "xslt/stationTree"};
    // next walks through wanted as an ordered subsequence, and requests in between are ignored.
    // For simplesettings, login, wstoken, stationTree it reaches 4. For simplesettings, wstoken,
    // login, stationTree it stops at 2, because wstoken and stationTree arrive while an earlier
    // entry is still awaited.
    size_t next = 0;
    for (const std::string& request : driver.requests()) {
        // A substring match, so query strings and host prefixes around each path do not matter.
        if (next < wanted.size() && request.find(wanted[next]) != std::string::npos) {
            ++next;
        }
    }
    EXPECT_EQ(next, wanted.size());
    // The password never reaches the log.
    for (const std::string& line : driver.logLines()) {
        // Every line is checked, including lines logged by components other than the state
        // machine.
        EXPECT_EQ(line.find("pw=basic123"), std::string::npos) << line;
    }
}

// With credentials cached before launch, the app signs in on its own: login is still requested,
// but no form is shown.
TEST_F(E2ESignInTest, ReturningListenerIsSignedInFromTheCacheWithoutTyping) {
    // This must come before launch, because the cache is read during start-up.
    driver.setCachedCredentials(kBasicUser, kBasicPassword);
    driver.launch();
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
    EXPECT_TRUE(driver.requested("wsv1/auth/login"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleStationListFetchNotification: Success"));
    // The now-playing screen already exists after sign-in, even though other screens lie on top of
    // it.
    EXPECT_NE(driver.controller()->nowPlayingScreen(), nullptr);
    // "Now Playing" goes back to the screen at the bottom.
    driver.settle();
    ASSERT_TRUE(driver.pressSoftKey("Now Playing")) << driver.describe();
    // Only the now-playing screen is left, so every screen above it was popped in one step.
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handle UIActionPopView"));
    driver.settle();
    // Nothing has been chosen yet, so the now-playing screen shows its empty text.
    EXPECT_TRUE(driver.showsText("Nothing Playing")) << driver.describe();
    driver.screenshot("now-playing");
}

// One row of the failure table. fault is handed to the test service as it stands. logged is a full
// log line that must appear, and title and text are the message box that must show.
struct FailureCase {
    const char* name;
    const char* user;
    const char* password;
    // A null fault covers refusals that the service makes on its own, for a wrong password or an
    // account on hold.
    nlohmann::json fault; // null: none
    const char* logged;
    const char* title;
    const char* text;
};

// Test names show the case's name rather than its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class E2ESignInFailureTest : public E2ESignInTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// Each case ends on a message with a "Back" key, placed directly over the form. The case's log
// line is written, nothing is cached, and "Back" removes only the message.
TEST_P(E2ESignInFailureTest, ShowsItsMessageAndBackReturnsToTheForm) {
    const FailureCase& c = GetParam();
    // The fault is set before launch so that it is in place for the first matching request.
    if (!c.fault.is_null()) {
        service.setFault(c.fault);
    }
    driver.launch();
    ASSERT_TRUE(driver.signInAs(c.user, c.password));
    ASSERT_TRUE(driver.waitForMessage(c.title, c.text, "Back")) << driver.stackText() << "\n"
                                                                << driver.describe();
    // An exact stack: no progress screen is left between the form and the message.
    EXPECT_EQ(driver.stack(), (std::vector<std::string>{E2EDriver::kIntro, E2EDriver::kSignIn,
                                                        E2EDriver::kMessage}));
    EXPECT_TRUE(driver.logHas(c.logged)) << c.logged;
    driver.screenshot(std::string("sign-in-failure-") + c.name);
    // Nothing is cached by a failed sign-in.
    EXPECT_FALSE(credentialsCached());

    ASSERT_TRUE(driver.pressSoftKey("Back"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(driver.waitForLog("OVAppStateMachine: handle UIActionPopView"));
}

// kNetworkText must stay declared above the instantiation. Namespace-scope objects in one file
// initialise in declaration order, and the cases store its c_str().
const std::string kNetworkText = "Sign in failed due to a problem with the network connection. "
                                 "Check your network connection and try again.";

// The name generator returns the case name unchanged, so case names may use only letters, digits
// and underscores. Three cases need no fault; the others drop or fail login, wstoken or
// stationTree in turn. All three dropped connections show the same network text.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, E2ESignInFailureTest,
    ::testing::Values(
        FailureCase{"bad_password", kBasicUser, "wrong999", nullptr,
                    "OVAppStateMachine: handleSignInNotification: Failure", "Sign In Failed",
                    "Check your email and password."},
        FailureCase{"on_hold", "onhold@orvella.localhost", "onhold12", nullptr,
                    "OVAppStateMachine: handleSignInNotification: FailureRevoked", "Sign In Failed",
                    "Visit www.orvella.localhost in a browser and sign in to clear the hold on "
                    "your account."},
        FailureCase{"network",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "wsv1/auth/login"}, {"drop", true}},
                    "OVAppStateMachine: handleSignInNotification: FailureNetwork",
                    "Sign In Failed",
                    kNetworkText.c_str()},
        FailureCase{"token_401",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "wsv1/auth/wstoken"}, {"code", 401}},
                    "OVAppStateMachine: WSToken 401: Sign in again (bad cookies)",
                    "Your Session Has Expired",
                    "Please sign in again to continue using Orvella Radio."},
        FailureCase{"token_403",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "wsv1/auth/wstoken"}, {"code", 403}},
                    "OVAppStateMachine: WSToken 403: Account is locked",
                    "Account Is Locked",
                    "Your account has been flagged by our system for excessive traffic. Visit "
                    "www.orvella.localhost in a browser and sign in to unlock it."},
        FailureCase{"token_500",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "wsv1/auth/wstoken"}, {"code", 500}},
                    "OVAppStateMachine: An unknown error (token 500) has occurred. Please sign "
                    "in again.",
                    "Sign In Failed",
                    "An unknown error (token 500) has occurred. Please sign in again."},
        FailureCase{"token_network",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "wsv1/auth/wstoken"}, {"drop", true}},
                    "OVAppStateMachine: handleWSTokenFetchNotification: FailureNetwork",
                    "Sign In Failed",
                    kNetworkText.c_str()},
        FailureCase{"station_list",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "xslt/stationTree"}, {"malformed", true}},
                    "OVAppStateMachine: handleStationListFetchNotification: Failure",
                    "Sign In Failed",
                    "There was a problem retrieving your station list. Please try signing in "
                    "again."},
        FailureCase{"station_list_network",
                    kBasicUser,
                    kBasicPassword,
                    {{"path", "xslt/stationTree"}, {"drop", true}},
                    "OVAppStateMachine: handleStationListFetchNotification: FailureNetwork",
                    "Sign In Failed",
                    kNetworkText.c_str()}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

} // namespace
