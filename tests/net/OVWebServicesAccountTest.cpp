/*
 * Drives the web-services account calls against the fixture's local service and checks what they
 * send and store. Each test makes one call on services, waits for the outcome notification
 * (through waitForNotifications or only()), then inspects the requests recorded for a path, the
 * headers they carried and the account state. Failure cases are table-driven: a JSON fault set on
 * a path shapes the answer (status, code, body, malformed text or a dropped connection) before the
 * call runs. Calls that need a token depend on a prior sign-in, so most tests begin with
 * signInBasic or signInPlus.
 */
#include "tests/net/EndpointFixture.h"

namespace endpointtest {
namespace {

using Account = EndpointTest;

// Runs sign-in and then two token fetches in that order. The first token request goes out without
// an authorization header, and the second must carry the token the first one stored.
TEST_F(Account, SignInStoresTheAccountIdAndTheTokenAuthorizesLaterRequests) {
    services.signIn(str(u"basic@orvella.localhost").get(), str(u"basic123").get());
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(received[0].id, SignInSuccess);
    EXPECT_EQ(received[0].argument, nullptr);
    EXPECT_EQ(u8(services.accountId()), "1001");

    auto login = requestsTo("wsv1/auth/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0]["method"], "GET");
    EXPECT_EQ(login[0]["scheme"], "https");
    // The user name's '@' is percent-encoded as %40, and al=1 follows the credentials.
    EXPECT_EQ(login[0]["target"], "/wsv1/auth/login?un=basic%40orvella.localhost&pw=basic123&al=1");
    EXPECT_FALSE(hasHeader(login[0], "vuz-authorization"));

    services.fetchWSToken();
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_EQ(received[1].id, WSTokenFetchSuccess);
    EXPECT_EQ(received[1].argument, nullptr);
    EXPECT_EQ(state->tier(), 1);
    EXPECT_FALSE(state->isExplicit());
    std::string token = u8(services.token());
    // The stored header is the complete header line, "VUZ-Authorization: " plus the token plus
    // CRLF, and not the bare token.
    EXPECT_EQ(u8(services.authHeader()), "VUZ-Authorization: " + token + "\r\n");
    auto first = requestsTo("wsv1/auth/wstoken");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["scheme"], "https");
    EXPECT_FALSE(hasHeader(first[0], "vuz-authorization"));

    services.fetchWSToken();
    ASSERT_TRUE(waitForNotifications(3));
    auto second = requestsTo("wsv1/auth/wstoken");
    ASSERT_EQ(second.size(), 2u);
    // Proves that a token, once held, is attached to later requests.
    EXPECT_EQ(header(second[1], "vuz-authorization"), token);
}

TEST_F(Account, PlusAccountTokenCarriesTierAndExplicit) {
    signInPlus();
    EXPECT_EQ(u8(services.accountId()), "1002");
    EXPECT_EQ(state->tier(), 5);
    EXPECT_TRUE(state->isExplicit());
}

// The expected outcomes show that the login status alone does not decide success. A 500 answer
// still counts as SignInSuccess, while a 200 answer with a plain ok body counts as SignInFailure.
TEST_F(Account, SignInOutcomes) {
    struct Case {
        const char* name;
        const char16_t* user;
        const char16_t* password;
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {"bad password", u"basic@orvella.localhost", u"wrong", nullptr, SignInFailure},
        {"on hold", u"onhold@orvella.localhost", u"onhold12", nullptr, SignInFailureRevoked},
        {"401 despite a cookie",
         u"basic@orvella.localhost",
         u"basic123",
         {{"path", "wsv1/auth/login"}, {"status", 401}},
         SignInFailure},
        {"500 with a cookie",
         u"basic@orvella.localhost",
         u"basic123",
         {{"path", "wsv1/auth/login"}, {"status", 500}},
         SignInSuccess},
        {"200 without a cookie",
         u"basic@orvella.localhost",
         u"basic123",
         {{"path", "wsv1/auth/login"}, {"body", "<Response status=\"ok\"/>"}},
         SignInFailure},
        {"dropped",
         u"basic@orvella.localhost",
         u"basic123",
         {{"path", "wsv1/auth/login"}, {"drop", true}},
         SignInFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Received notifications, cookies and faults are all cleared at the start of each case.
        // This stops a cookie or fault left by an earlier case from changing the next outcome.
        received.clear();
        services.clearCookies();
        service().clearFaults();
        if (!c.fault.is_null()) {
            fault(c.fault);
        }
        services.signIn(str(c.user).get(), str(c.password).get());
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        // Only the network failure carries an argument, a nonzero code; every other outcome has a
        // null argument.
        if (c.id == SignInFailureNetwork) {
            EXPECT_NE(outcome.code(), 0);
        } else {
            EXPECT_EQ(outcome.argument, nullptr);
        }
    }
}

// The header captured right after sign-in must survive every failing fetch unchanged. The code
// column comes from the fault's code (401, 403), is 0 for a malformed answer, and is 200 from the
// body when WSToken is empty.
TEST_F(Account, TokenFailuresKeepThePreviousHeader) {
    signInBasic();
    OVAutoPtr<OVString> header = services.authHeader();
    struct Case {
        nlohmann::json fault;
        uint32_t id;
        int32_t code;
    } cases[] = {
        {{{"path", "wsv1/auth/wstoken"}, {"code", 401}}, WSTokenFetchFailure, 401},
        {{{"path", "wsv1/auth/wstoken"}, {"code", 403}}, WSTokenFetchFailure, 403},
        {{{"path", "wsv1/auth/wstoken"}, {"malformed", true}}, WSTokenFetchFailure, 0},
        {{{"path", "wsv1/auth/wstoken"},
          {"body", "<Response status=\"ok\" code=\"200\"><WSToken></WSToken></Response>"}},
         WSTokenFetchFailure,
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        received.clear();
        fault(c.fault);
        services.fetchWSToken();
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.code(), c.code);
        EXPECT_EQ(u8(services.authHeader()), u8(header));
    }
    // The dropped connection is checked outside the table because its code is only known to be
    // nonzero.
    received.clear();
    fault({{"path", "wsv1/auth/wstoken"}, {"drop", true}});
    services.fetchWSToken();
    Received dropped = only();
    EXPECT_EQ(dropped.id, WSTokenFetchFailureNetwork);
    EXPECT_NE(dropped.code(), 0);
}

// With no sign-in, the token fetch fails with code 401 and no header is ever set.
TEST_F(Account, TokenWithoutSignInIsRefused) {
    services.fetchWSToken();
    Received outcome = only();
    EXPECT_EQ(outcome.id, WSTokenFetchFailure);
    EXPECT_EQ(outcome.code(), 401);
    EXPECT_EQ(services.authHeader(), nullptr);
}

// Fields are added in the order they must appear in the query string. Passing false for withTerms
// omits termsVersion, and the table below expects code 405 in that case. The "?" value is sent as
// %3F.
OVAutoPtr<OVArguments> signUpFields(const char16_t* user, const char16_t* password,
                                    bool withTerms = true) {
    auto fields = OVMake<OVArguments>();
    fields->add(u"username", user);
    fields->add(u"password", password);
    fields->add(u"birthYear", u"1980");
    fields->add(u"newsletter", u"N");
    if (withTerms) {
        fields->add(u"termsVersion", u"?");
    }
    fields->add(u"postalCode", u"12345");
    fields->add(u"gender", u"F");
    fields->add(u"explicit", u"0");
    fields->add(u"partner", u"windowsmobile");
    return fields;
}

TEST_F(Account, SignUpSendsTheFieldsInOrderOverHttpsToTheStore) {
    services.signUp(signUpFields(u"new.user@example.com", u"secret99").get());
    Received outcome = only();
    EXPECT_EQ(outcome.id, SignUpSuccess);
    EXPECT_EQ(outcome.argument, nullptr);
    auto sent = requestsTo("register/api/Register.do");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["scheme"], "https");
    // Using rfind with position 0 makes this a prefix test, so a host that carries a port still
    // matches.
    EXPECT_EQ(sent[0]["host"].get<std::string>().rfind("store.orvella.localhost", 0), 0u);
    EXPECT_EQ(sent[0]["target"],
              "/register/api/Register.do?username=new.user%40example.com&password=secret99"
              "&birthYear=1980&newsletter=N&termsVersion=%3F&postalCode=12345&gender=F"
              "&explicit=0&partner=windowsmobile");
}

// Codes 401 to 405 come from the service checking the fields themselves, with no fault set. Codes
// 400 and 406 are forced by a fault, and a malformed answer yields 0. Every case reports
// SignUpFailure.
TEST_F(Account, SignUpFailureCodes) {
    struct Case {
        const char* name;
        const char16_t* user;
        const char16_t* password;
        bool withTerms;
        nlohmann::json setup;
        nlohmann::json fault;
        int32_t code;
    } cases[] = {
        {"generic",
         u"a@example.com",
         u"secret99",
         true,
         nullptr,
         {{"path", "register/api/Register.do"}, {"code", 400}},
         400},
        {"user name", u"not-an-address", u"secret99", true, nullptr, nullptr, 401},
        {"password", u"b@example.com", u"x", true, nullptr, nullptr, 402},
        {"blocked", u"c@example.com", u"secret99", true, {{"signUpBlocked", true}}, nullptr, 403},
        {"taken", u"basic@orvella.localhost", u"secret99", true, nullptr, nullptr, 404},
        {"no terms", u"d@example.com", u"secret99", false, nullptr, nullptr, 405},
        {"unknown code",
         u"e@example.com",
         u"secret99",
         true,
         nullptr,
         {{"path", "register/api/Register.do"}, {"code", 406}},
         406},
        {"not XML",
         u"f@example.com",
         u"secret99",
         true,
         nullptr,
         {{"path", "register/api/Register.do"}, {"malformed", true}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the service each time keeps the signUpBlocked setup of the blocked case, and
        // the taken name, from leaking into the cases that follow.
        service().reset();
        received.clear();
        if (!c.setup.is_null()) {
            service().configure(c.setup);
        }
        if (!c.fault.is_null()) {
            fault(c.fault);
        }
        services.signUp(signUpFields(c.user, c.password, c.withTerms).get());
        Received outcome = only();
        EXPECT_EQ(outcome.id, SignUpFailure);
        EXPECT_EQ(outcome.code(), c.code);
    }
    received.clear();
    fault({{"path", "register/api/Register.do"}, {"drop", true}});
    services.signUp(signUpFields(u"g@example.com", u"secret99").get());
    Received dropped = only();
    EXPECT_EQ(dropped.id, SignUpFailureNetwork);
    EXPECT_NE(dropped.code(), 0);
}

// These are the exact request bodies, compared byte for byte including the spacing. The settings
// body differs only by accountid 1001, the id of the basic account.
const char kUpdateBody[] = "<Request> <deviceprofile>  <apptype>player</apptype>  "
                           "<appver>1.0.154</appver>  <os>winmo</os>  "
                           "<devicetype>winmo</devicetype> </deviceprofile></Request>";
const char kSettingsBody[] =
    "<Request> <deviceprofile>  <apptype>player</apptype>  <appver>1.0.154</appver>  "
    "<os>winmo</os>  <devicetype>winmo</devicetype>  <accountid>1001</accountid> "
    "</deviceprofile></Request>";

// Here latest is configured as 1.0.200 and mandatory as 1.0.180, yet the test expects both stored
// texts to name the 1.0.200 package. The request is a POST over http and carries no authorization
// header.
TEST_F(Account, UpdateCheckPostsTheDeviceProfileWithoutAuthorization) {
    signInBasic();
    service().configure({{"latestVersion", "1.0.200"}, {"mandatoryVersion", "1.0.180"}});
    services.fetchUpdateInfo();
    Received outcome = only();
    EXPECT_EQ(outcome.id, CheckUpdateSuccess);
    EXPECT_EQ(outcome.argument, nullptr);
    EXPECT_NE(u8(state->updateInfo()->mandatory()).find("OrvellaRadio-1.0.200.CAB"),
              std::string::npos);
    EXPECT_NE(u8(state->updateInfo()->latest()).find("OrvellaRadio-1.0.200.CAB"),
              std::string::npos);

    auto sent = requestsTo("wsv1/player/simplesettings");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["scheme"], "http");
    EXPECT_EQ(sent[0]["body"], kUpdateBody);
    EXPECT_FALSE(hasHeader(sent[0], "vuz-authorization"));
}

TEST_F(Account, SettingsFetchSendsTheAccountIdAndStoresUpgradeInformation) {
    signInBasic();
    services.fetchSettings();
    Received outcome = only();
    EXPECT_EQ(outcome.id, FetchSettingsSuccess);
    auto sent = requestsTo("wsv1/player/simplesettings");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"], kSettingsBody);
    EXPECT_FALSE(hasHeader(sent[0], "vuz-authorization"));
    // A successful settings fetch must leave a provision method in the upgrade information.
    EXPECT_FALSE(u8(state->upgradeInfo()->provisionMethod()).empty());
    // The current version is the latest: nothing to update to.
    EXPECT_EQ(u8(state->updateInfo()->mandatory()), "");
}

// Latest is set to "stale" first, so a reset to "" is visible. The cases show that an answer that
// cannot be read still reports success for both calls, while a dropped connection reports the
// network failure of whichever call was made.
TEST_F(Account, SettingsAnswersThatCannotBeReadStillSucceedWithEmptyTexts) {
    signInBasic();
    state->updateInfo()->setLatest(str(u"stale"));
    struct Case {
        nlohmann::json fault;
        bool settings;
        uint32_t id;
    } cases[] = {
        {{{"path", "wsv1/player/simplesettings"},
          {"body", "<Settings><SoftwareUpdate><Latest>x</Latest></SoftwareUpdate></Settings>"}},
         false,
         CheckUpdateSuccess},
        {{{"path", "wsv1/player/simplesettings"}, {"malformed", true}}, true, FetchSettingsSuccess},
        {{{"path", "wsv1/player/simplesettings"}, {"drop", true}},
         false,
         CheckUpdateFailureNetwork},
        {{{"path", "wsv1/player/simplesettings"}, {"drop", true}},
         true,
         FetchSettingsFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        received.clear();
        fault(c.fault);
        // c.settings chooses between the settings call and the update check, so both calls run
        // through the same fault cases.
        c.settings ? services.fetchSettings() : services.fetchUpdateInfo();
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.argument, nullptr);
        EXPECT_EQ(u8(state->updateInfo()->latest()), "");
        EXPECT_EQ(u8(state->updateInfo()->mandatory()), "");
    }
}

TEST_F(Account, ExplicitSettingChangesTheAccountStateOnlyOnSuccess) {
    signInPlus();
    ASSERT_TRUE(state->isExplicit());
    services.setExplicit(false);
    Received off = only();
    EXPECT_EQ(off.id, SetExplicitSuccess);
    EXPECT_FALSE(state->isExplicit());
    auto sent = requestsTo("wsv1/account/");
    ASSERT_EQ(sent.size(), 1u);
    // The path ends in 1002, the plus account's id, and the setting is passed as explicit=false.
    EXPECT_EQ(sent[0]["target"], "/wsv1/account/1002?explicit=false");
    // It carries the authorization header: over TLS.
    EXPECT_EQ(sent[0]["scheme"], "https");
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));

    struct Case {
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {{{"path", "wsv1/account/"}, {"code", 500}}, SetExplicitFailure},
        {{{"path", "wsv1/account/"}, {"malformed", true}}, SetExplicitFailure},
        {{{"path", "wsv1/account/"}, {"drop", true}}, SetExplicitFailureNetwork},
    };
    // Every failing case asks for true, yet the state must stay false. This shows the flag is
    // changed only on a successful answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        received.clear();
        fault(c.fault);
        services.setExplicit(true);
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.argument, nullptr);
        EXPECT_FALSE(state->isExplicit());
    }
    // One more call, made without setting a new fault, turns the flag back on.
    received.clear();
    services.setExplicit(true);
    EXPECT_EQ(only().id, SetExplicitSuccess);
    EXPECT_TRUE(state->isExplicit());
}

} // namespace
} // namespace endpointtest
