/*
 * Drives the store endpoints of a live service process: upgrade offers, subscription info, the
 * upgrade and cancel form posts, store and terms pages, the update package lookup and log upload.
 * offers() builds a store GET for an account id. upgrade() posts a form with the token appended
 * plus the auth, form-type and msisdn headers. tier() reads the tier from a fresh token answer, so
 * it reflects upgrades and cancels. Tests check XML codes and body fragments, then state() or the
 * admin endpoint to confirm that refused requests stored nothing.
 */
#include "tests/service/ServiceTestClient.h"

#include <gtest/gtest.h>

namespace {

using servicetest::ServiceTestClient;

class StoreHandlersTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    ServiceTestClient client{service};

    // EXPECT rather than ASSERT, so a failed sign-in returns "" and the test goes on.
    std::string signIn(const std::string& user, const std::string& password) {
        std::string id = client.signIn(user, password);
        EXPECT_FALSE(id.empty());
        return id;
    }
    // extra is appended verbatim to the query and must begin with "&".
    ServiceTestClient::Response offers(const std::string& api, const std::string& id,
                                       const std::string& extra = {}) {
        return client.get(client.url("store.", "store/api/" + api + "?account=" + id +
                                                   "&api=embedded&client=winmo" + extra),
                          client.auth());
    }
    // An empty token argument sends the client's current token. Without an auth header, "X-None:
    // 1" takes that slot in the list. The body becomes, for example,
    // "offer=plus-monthly&wstoken=<token>".
    ServiceTestClient::Response upgrade(const std::string& action, const std::string& parameters,
                                        bool https = true, const std::string& token = "") {
        return client.post(client.url("store.", "store/api/" + action + ".do?", https),
                           parameters + "&wstoken=" + (token.empty() ? client.token() : token),
                           {client.auth().empty() ? "X-None: 1" : client.auth()[0],
                            "Content-Type: application/x-www-form-urlencoded",
                            "x-msisdn: 5551234"});
    }
    // Tier "1" is the basic account and "5" is plus, as the upgrade test shows.
    std::string tier() {
        return client.get(client.url("www.", "wsv1/auth/wstoken", true))
            .attribute("Response", "tier");
    }
};

// Each row pairs a request with the store branch it must produce. Without extras, the answer is
// code 200 with an external-browser element. With partner and msisdn, it is 201 with an
// embed-browser URL. With msisdn alone, it is 201 with inline embed-browser text. SubscriptionInfo
// for a basic account gives 404 with an error and a page.
TEST_F(StoreHandlersTest, OffersProduceEveryBranchOfTheStoreFlow) {
    std::string basic = signIn("basic@orvella.localhost", "basic123");
    struct Case {
        const char* name;
        const char* api;
        std::string extra;
        const char* code;
        bool external, embedUrl, embedText, error;
    } cases[] = {
        {"external browser", "UpgradeOffers.do", "", "200", true, false, false, false},
        {"carrier page", "UpgradeOffers.do", "&partner=acme&msisdn=5551234", "201", false, true,
         false, false},
        {"inline offers", "UpgradeOffers.do", "&msisdn=5551234", "201", false, false, true, false},
        {"no subscription, with page", "SubscriptionInfo.do", "", "404", false, false, true, true},
    };
    for (const auto& c : cases) {
        auto answer = offers(c.api, basic, c.extra);
        // at(0) throws on a non-XML body, and the first element must be subscriptionOffers.
        ASSERT_EQ(answer.xml().at(0).name, "subscriptionOffers") << c.name;
        EXPECT_EQ(answer.attribute("subscriptionOffers", "code"), c.code) << c.name;
        EXPECT_EQ(answer.attribute("credentials", "id"), basic) << c.name;
        EXPECT_EQ(answer.body.find("<external-browser") != std::string::npos, c.external) << c.name;
        // The URL form is told from the inline form by "<embed-browser url=" versus a closing
        // "</embed-browser>" tag.
        EXPECT_EQ(answer.body.find("<embed-browser url=") != std::string::npos, c.embedUrl)
            << c.name;
        EXPECT_EQ(answer.body.find("</embed-browser>") != std::string::npos, c.embedText) << c.name;
        EXPECT_EQ(answer.body.find("<error") != std::string::npos, c.error) << c.name;
    }
    auto external = offers("UpgradeOffers.do", basic);
    std::string url = external.attribute("external-browser", "url");
    // The external-browser URL keeps its placeholders unexpanded in the answer.
    for (const char* placeholder : {"$storedomain$", "$username$", "$partnername$", "$wstoken$"}) {
        EXPECT_NE(url.find(placeholder), std::string::npos) << placeholder;
    }
    auto inline_ = offers("UpgradeOffers.do", basic, "&msisdn=5551234");
    EXPECT_NE(inline_.text("embed-browser").find("http://ovua/doUpgrade?offer="),
              std::string::npos);
    // Asking for offers on another account's id gives 403.
    EXPECT_EQ(offers("UpgradeOffers.do", "1002").attribute("subscriptionOffers", "code"), "403");

    // The plus account, 1002, is already subscribed. UpgradeOffers gives 409 with an error and no
    // page, while SubscriptionInfo gives 201 with a page that offers a cancel link.
    ServiceTestClient plus(service);
    plus.signIn("plus@orvella.localhost", "plus1234");
    auto already = plus.get(
        plus.url("store.", "store/api/UpgradeOffers.do?account=1002&api=embedded&client=winmo"),
        plus.auth());
    EXPECT_EQ(already.attribute("subscriptionOffers", "code"), "409");
    EXPECT_EQ(already.body.find("<embed-browser"), std::string::npos) << "an error without a page";
    EXPECT_EQ(already.attribute("error", "icon-location"), "right");
    auto info = plus.get(
        plus.url("store.", "store/api/SubscriptionInfo.do?account=1002&api=embedded&client=winmo"),
        plus.auth());
    EXPECT_EQ(info.attribute("subscriptionOffers", "code"), "201");
    auto page = plus.get(info.attribute("embed-browser", "url"));
    EXPECT_NE(page.body.find("http://ovua/doCancel?"), std::string::npos);
}

// Store pages are fetched without signing in. An unknown account id such as 77 gives 404.
TEST_F(StoreHandlersTest, StorePagesUseOvuaLinks) {
    auto page = client.get(client.url("store.", "store/upgrade.html?account=1001"));
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    for (const char* link : {"http://ovua/doUpgrade?offer=plus-monthly", "otaOnly=1",
                             "useHttps=", "http://ovua/doClose"}) {
        EXPECT_NE(page.body.find(link), std::string::npos) << link;
    }
    EXPECT_EQ(client.get(client.url("store.", "store/subscription.html?account=77")).status, 404);
}

// The tier goes from 1 to 5 on upgrade and back to 1 on cancel. A second cancel finds no
// subscription and gives 404.
TEST_F(StoreHandlersTest, UpgradeRaisesTheTierAndCancelLowersIt) {
    std::string id = signIn("basic@orvella.localhost", "basic123");
    EXPECT_EQ(tier(), "1");
    auto upgraded = upgrade("Upgrade", "offer=plus-monthly&account=" + id);
    ASSERT_EQ(upgraded.xml().at(0).name, "upgradeResponse");
    EXPECT_EQ(upgraded.attribute("upgradeResponse", "code"), "0") << upgraded.body;
    EXPECT_EQ(upgraded.body.find("embed-browser"), std::string::npos);
    EXPECT_EQ(tier(), "5") << "a following token shows the new tier";

    // Upgrading again while plus gives 409 with error text. This request is sent over plain HTTP.
    auto again = upgrade("Upgrade", "offer=plus-monthly", false);
    EXPECT_EQ(again.attribute("upgradeResponse", "code"), "409");
    EXPECT_FALSE(again.text("error").empty());

    auto cancelled = upgrade("Cancel", "subscription=plus");
    ASSERT_EQ(cancelled.xml().at(0).name, "cancelResponse");
    EXPECT_EQ(cancelled.attribute("cancelResponse", "code"), "0");
    EXPECT_EQ(tier(), "1");
    EXPECT_EQ(upgrade("Cancel", "subscription=plus").attribute("cancelResponse", "code"), "404");

    auto yearly = upgrade("Upgrade", "offer=plus-yearly");
    EXPECT_EQ(yearly.attribute("upgradeResponse", "code"), "0");
    // The yearly upgrade answers with a page holding a close link, while the monthly one had none.
    EXPECT_NE(yearly.text("embed-browser").find("http://ovua/doClose"), std::string::npos);

    // Only the three successful actions are kept: upgrade, cancel and upgrade.
    auto actions = service.state()["store_actions"];
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0]["action"], "upgrade");
    // The stored parameters no longer hold wstoken, and the msisdn from the x-msisdn header is
    // added.
    EXPECT_EQ(actions[0]["parameters"], "offer=plus-monthly&account=1001&msisdn=5551234");
    EXPECT_EQ(actions[1]["action"], "cancel");
}

// Each row must leave the tier and store_actions unchanged. A wrong token gives 401 in both HTTP
// status and code. A bad percent escape gives 400. An unknown offer gives HTTP 200 but code 404.
TEST_F(StoreHandlersTest, BadStoreRequestsChangeNothing) {
    signIn("basic@orvella.localhost", "basic123");
    struct Case {
        const char* name;
        std::string action, parameters, token;
        long status;
        const char* code;
    } cases[] = {
        {"wrong token", "Upgrade", "offer=plus-monthly", "not-a-token", 401, "401"},
        {"malformed form", "Upgrade", "offer=%zz", "", 400, "400"},
        {"unknown offer", "Upgrade", "offer=gold", "", 200, "404"},
        {"cancel without token", "Cancel", "subscription=plus", "bad", 401, "401"},
    };
    for (const auto& c : cases) {
        auto answer = upgrade(c.action, c.parameters, true, c.token);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(
            answer.attribute(c.action == "Cancel" ? "cancelResponse" : "upgradeResponse", "code"),
            c.code)
            << c.name << ": " << answer.body;
    }
    // A post with neither a token nor headers gets code 401.
    auto missing = client.post(client.url("store.", "store/api/Upgrade.do?"), "offer=plus-monthly");
    EXPECT_EQ(missing.attribute("upgradeResponse", "code"), "401");
    // A declined payment gives 402, the tier stays at 1, and nothing is recorded.
    service.configure({{"paymentDeclined", true}});
    EXPECT_EQ(upgrade("Upgrade", "offer=plus-monthly").attribute("upgradeResponse", "code"), "402");
    EXPECT_EQ(tier(), "1");
    EXPECT_EQ(service.state()["store_actions"].size(), 0u);
}

// setFault forces the code of the given path: 500 with error text for offers, and 450 for Cancel.
TEST_F(StoreHandlersTest, FaultsCanForceStoreCodes) {
    signIn("basic@orvella.localhost", "basic123");
    service.setFault({{"path", "store/api/UpgradeOffers.do"}, {"code", 500}});
    auto answer = offers("UpgradeOffers.do", "1001");
    EXPECT_EQ(answer.attribute("subscriptionOffers", "code"), "500");
    EXPECT_FALSE(answer.text("error").empty());
    service.setFault({{"path", "store/api/Cancel.do"}, {"code", 450}});
    EXPECT_EQ(upgrade("Cancel", "subscription=plus").attribute("cancelResponse", "code"), "450");
}

// The terms page exists only under the m. prefix, with its image inlined as a PNG data URI.
TEST_F(StoreHandlersTest, TermsPageAndUpdatePackage) {
    auto terms = client.get(client.url("m.", "company/terms/"));
    ASSERT_EQ(terms.status, 200);
    EXPECT_EQ(terms.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(terms.body.find("<img"), std::string::npos);
    EXPECT_NE(terms.body.find("src=\"data:image/png;base64,"), std::string::npos);
    EXPECT_EQ(client.get(client.url("www.", "company/terms/")).status, 404);

    // A newer latestVersion than the reported appver 1.0.154 makes the settings answer name a
    // package URL. The download starts with "MSCF", the cabinet archive signature, and an unknown
    // package gives 404.
    service.configure({{"latestVersion", "1.0.200"}});
    std::string body = "<Request> <deviceprofile>  <apptype>player</apptype>  "
                       "<appver>1.0.154</appver></deviceprofile></Request>";
    auto settings = client.post(client.url("www.", "wsv1/player/simplesettings"), body);
    std::string package = settings.text("latest");
    ASSERT_FALSE(package.empty());
    auto download = client.get(package);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body.substr(0, 4), "MSCF");
    EXPECT_EQ(client.get(client.url("www.", "downloads/OrvellaRadio-0.9.CAB")).status, 404);
}

TEST_F(StoreHandlersTest, LogUploadKeepsDeviceAndLogAndRefusesBadForms) {
    // D is a boundary delimiter with its leading CRLF, and E is the closing delimiter. Parts are
    // joined as D + headers + blank line + content.
    const std::string D = "\r\n--AaB03x\r\n";
    const std::string E = "\r\n--AaB03x--";
    const std::string log =
        "BACK LOGFILE\n--------------------old\n\nMAIN LOGFILE\n--------------------new"
        "\n\nLOG END\n--------------------";
    const std::string good =
        D + "Content-Disposition: form-data; name=\"deviceId\"\r\n\r\nDEV42" + D +
        "Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nwinmo" + D +
        "Content-Disposition: form-data; name=\"deviceLog\"; filename=\"device.log\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        log + E;
    const std::string type = "Content-Type: multipart/form-data; boundary=AaB03x";
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
        long status;
    } cases[] = {
        {"other boundary", good, "Content-Type: multipart/form-data; boundary=Other1", 400},
        {"unterminated part", good.substr(0, good.size() - E.size()), type, 400},
        {"missing device id",
         D + "Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nwinmo" + E, type, 400},
        {"not multipart", "deviceId=1", "Content-Type: application/x-www-form-urlencoded", 400},
        {"good", good, type, 200},
    };
    // Four malformed forms give 400: a mismatched boundary, an unterminated part, a missing
    // deviceId and a non-multipart body. Only the good form gives 200.
    for (const auto& c : cases) {
        auto answer =
            client.post(client.url("www.", "wsv1/vombel/logupload"), c.body, {c.contentType});
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
    }
    // The admin list must hold exactly the good upload, with its log unchanged byte for byte.
    auto uploads = nlohmann::json::parse(service.admin("GET", "/admin/uploads").body);
    ASSERT_EQ(uploads.size(), 1u) << "nothing of a refused upload is kept";
    EXPECT_EQ(uploads[0]["device_id"], "DEV42");
    EXPECT_EQ(uploads[0]["device_type"], "winmo");
    EXPECT_EQ(uploads[0]["log"], log);
}

} // namespace
