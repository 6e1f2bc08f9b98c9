/*
 * Tests the store requests of the web services: how the upgrade-offers query is built from the
 * device identity, how every kind of offers answer is passed on as a success, and how the upgrade
 * and cancel forms are posted and how they fail. The Store fixture starts each test with an empty
 * carrier and phone, and setIdentity can swap in another pair at any point. The offers and upgrade
 * helpers clear received before the call and return only()'s result, so each call is judged on its
 * own notification.
 */
#include "tests/net/EndpointFixture.h"

#include "foundation/OVDeviceIdentity.h"
#include "model/OVCancelUpgradeResponse.h"
#include "model/OVSubscriptionOffers.h"
#include "model/OVUpgradeResponse.h"

#include <map>

namespace endpointtest {
namespace {

class Store : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        setIdentity(u"", u"");
    }
    void TearDown() override {
        EndpointTest::TearDown();
        OVDeviceIdentity::setPropertyReader(nullptr);
    }
    // The carrier and phone number device identity reports (from the properties file).
    static void setIdentity(std::u16string carrier, std::u16string phone) {
        // The lambda captures both strings by value, so the reader keeps working after setIdentity
        // returns. "carrier" and "phonenumber" map to them and every other key reads as empty.
        // With both empty, the offers query carries neither partner nor msisdn, as the first
        // request of the next test shows.
        OVDeviceIdentity::setPropertyReader([=](std::u16string_view key) {
            return key == u"carrier" ? carrier : key == u"phonenumber" ? phone : std::u16string();
        });
    }
    Received offers(bool subscriptionInfo) {
        received.clear();
        services.fetchUpgradeOffers(subscriptionInfo);
        return only();
    }
    Received upgrade(const char16_t* parameters, bool useHttps, bool cancel) {
        received.clear();
        // The second argument is always false here. useHttps and cancel are passed through in the
        // order upgrade takes them.
        services.upgrade(str(parameters).get(), false, useHttps, cancel);
        return only();
    }
};

// Issues three offers requests: one with no identity, one with carrier and phone, and one for
// subscription info. Worked example: carrier "Tel Co" and phone "+15550100" are URL-encoded as
// partner=Tel%20Co and msisdn=%2B15550100, appended after the fixed account, api and client
// parameters.
TEST_F(Store, OffersQueryNamesCarrierAndPhoneOnlyWhenKnown) {
    signInBasic();
    Received plain = offers(false);
    ASSERT_EQ(plain.id, UpgradeOffersSuccess);
    setIdentity(u"Tel Co", u"+15550100");
    ASSERT_EQ(offers(false).id, UpgradeOffersSuccess);
    ASSERT_EQ(offers(true).id, UpgradeOffersSuccess);

    auto sent = requestsTo("store/api/");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["target"],
              "/store/api/UpgradeOffers.do?account=1001&api=embedded&client=winmo");
    EXPECT_EQ(sent[1]["target"],
              "/store/api/UpgradeOffers.do?account=1001&api=embedded&client=winmo"
              "&partner=Tel%20Co&msisdn=%2B15550100");
    EXPECT_EQ(sent[2]["target"].get<std::string>().rfind(
                  "/store/api/SubscriptionInfo.do?account=1001", 0),
              0u);
    // They carry the authorization header: over TLS.
    EXPECT_EQ(sent[0]["scheme"], "https");
    EXPECT_EQ(sent[0]["host"].get<std::string>().rfind("store.orvella.localhost", 0), 0u);
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));
}

// Each case resets the service and signs in at the given tier, so carrier, phone and faults do not
// leak between rows. Every answer, including a 409 and a store 500, arrives as
// UpgradeOffersSuccess with the code inside. externalPage and embeddedPage say which browser
// address or text the answer must carry. Example: "carrier offers" on a basic account with carrier
// "Tel Co" expects code 201 and an embedded page only.
TEST_F(Store, EveryKindOfOffersAnswerIsDeliveredForTheStoreFlowToJudge) {
    struct Case {
        const char* name;
        bool plus;
        std::u16string carrier;
        std::u16string phone;
        bool subscriptionInfo;
        nlohmann::json fault;
        int32_t code;
        bool externalPage;
        bool embeddedPage;
    } cases[] = {
        {"offers", false, u"", u"", false, nullptr, 200, true, false},
        {"carrier offers", false, u"Tel Co", u"", false, nullptr, 201, false, true},
        {"inline offers", false, u"", u"+15550100", false, nullptr, 201, false, true},
        {"already upgraded", true, u"", u"", false, nullptr, 409, false, false},
        {"subscription", true, u"", u"", true, nullptr, 201, false, true},
        {"no subscription", false, u"", u"", true, nullptr, 404, false, true},
        {"store error",
         false,
         u"",
         u"",
         false,
         {{"path", "store/api/UpgradeOffers.do"}, {"code", 500}},
         500,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().reset();
        c.plus ? signInPlus() : signInBasic();
        setIdentity(c.carrier, c.phone);
        if (!c.fault.is_null()) {
            fault(c.fault);
        }
        Received outcome = offers(c.subscriptionInfo);
        ASSERT_EQ(outcome.id, UpgradeOffersSuccess);
        auto answer = outcome.argument.dynamicCast<OVSubscriptionOffers>();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->code(), c.code);
        EXPECT_EQ(!u8(answer->externalBrowserURL()).empty(), c.externalPage);
        EXPECT_EQ(!u8(answer->embedBrowserURL()).empty() || !u8(answer->embedBrowserText()).empty(),
                  c.embeddedPage);
    }

    struct Failure {
        nlohmann::json fault;
        uint32_t id;
    } failures[] = {
        {{{"path", "store/api/UpgradeOffers.do"}, {"malformed", true}}, UpgradeOffersFailure},
        {{{"path", "store/api/UpgradeOffers.do"}, {"drop", true}}, UpgradeOffersFailureNetwork},
    };
    // Only answers the client cannot use change the id: a malformed body gives
    // UpgradeOffersFailure and a dropped connection UpgradeOffersFailureNetwork, both with a null
    // argument.
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.fault.dump());
        fault(f.fault);
        Received outcome = offers(false);
        EXPECT_EQ(outcome.id, f.id);
        EXPECT_EQ(outcome.argument, nullptr);
    }
}

// The upgrade form body is the given parameters followed by wstoken and the current token. It is
// posted over https to a target with an empty query, and the phone number travels in the x-msisdn
// header.
TEST_F(Store, UpgradeAndCancelPostTheFormWithTheToken) {
    signInBasic();
    setIdentity(u"", u"+15550100");
    Received upgraded = upgrade(u"offer=plus-monthly", true, false);
    ASSERT_EQ(upgraded.id, UpgradeResponseSuccess);
    auto answer = upgraded.argument.dynamicCast<OVUpgradeResponse>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code(), 0);

    auto sent = requestsTo("store/api/Upgrade.do");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["scheme"], "https");
    EXPECT_EQ(sent[0]["target"], "/store/api/Upgrade.do?");
    EXPECT_EQ(sent[0]["body"], "offer=plus-monthly&wstoken=" + u8(services.token()));
    EXPECT_EQ(header(sent[0], "content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header(sent[0], "x-msisdn"), "+15550100");
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));

    // The upgrade shows in the next token; then cancel without a phone. Asked for plain
    // HTTP, the form still goes over TLS: it carries the token.
    services.fetchWSToken();
    // The token fetch must yield two notifications before the tier is read.
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_EQ(state->tier(), 5);
    setIdentity(u"", u"");
    // Clearing the recorded requests lets the cancel checks see only the requests made after this
    // point.
    service().clearRequests();
    Received cancelled = upgrade(u"reason=none", false, true);
    ASSERT_EQ(cancelled.id, CancelUpgradeResponseSuccess);
    auto cancelAnswer = cancelled.argument.dynamicCast<OVCancelUpgradeResponse>();
    ASSERT_TRUE(cancelAnswer);
    EXPECT_EQ(cancelAnswer->code(), 0);
    auto cancel = requestsTo("store/api/Cancel.do");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0]["scheme"], "https");
    EXPECT_EQ(cancel[0]["target"], "/store/api/Cancel.do?");
    EXPECT_FALSE(hasHeader(cancel[0], "x-msisdn"));

    // An answer with an error code is still an answer: the store flow judges it.
    Received nothing = upgrade(u"reason=none", false, true);
    // The same cancel sent a second time is answered with code 404, yet it is still delivered as
    // CancelUpgradeResponseSuccess.
    ASSERT_EQ(nothing.id, CancelUpgradeResponseSuccess);
    EXPECT_EQ(nothing.argument.dynamicCast<OVCancelUpgradeResponse>()->code(), 404);
}

// Each fault targets the path of the request being made. A malformed body maps to the plain
// failure id and a dropped connection to the network failure id, always with a null argument.
// HTTPS is not requested in these calls.
TEST_F(Store, UpgradeAndCancelFailures) {
    signInBasic();
    struct Case {
        bool cancel;
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {false, {{"path", "store/api/Upgrade.do"}, {"malformed", true}}, UpgradeResponseFailure},
        {false, {{"path", "store/api/Upgrade.do"}, {"drop", true}}, UpgradeResponseFailureNetwork},
        {true,
         {{"path", "store/api/Cancel.do"}, {"malformed", true}},
         CancelUpgradeResponseFailure},
        {true,
         {{"path", "store/api/Cancel.do"}, {"drop", true}},
         CancelUpgradeResponseFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        fault(c.fault);
        Received outcome = upgrade(u"offer=plus-monthly", false, c.cancel);
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.argument, nullptr);
    }
}

} // namespace
} // namespace endpointtest
