#include "tests/service/ServiceTestClient.h"

#include "service/AdminHandlers.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

using servicetest::ServiceTestClient;

class AdminHandlersTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    ServiceTestClient client{service};
};

TEST_F(AdminHandlersTest, RequestLogHoldsExactlyWhatWasSent) {
    client.post(client.url("www.", "wsv1/player/simplesettings"),
                "<Request><appver>1.0.154</appver></Request>", {"X-Probe: one", "Content-Type:"});
    client.get(client.url("www.", "search/search.do?query=a%20b&maxResults=2", true),
               {"VUZ-Authorization: tok"});
    auto log = service.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["scheme"], "http");
    EXPECT_EQ(log[0]["host"], "www.orvella.localhost");
    EXPECT_EQ(log[0]["target"], "/wsv1/player/simplesettings");
    EXPECT_EQ(log[0]["body"], "<Request><appver>1.0.154</appver></Request>");
    bool probe = false;
    for (const auto& header : log[0]["headers"]) {
        probe = probe || (header[0] == "x-probe" && header[1] == "one");
    }
    EXPECT_TRUE(probe);
    EXPECT_EQ(log[1]["scheme"], "https");
    EXPECT_EQ(log[1]["target"], "/search/search.do?query=a%20b&maxResults=2");

    auto since = service.requests(log[0]["seq"].get<std::uint64_t>());
    EXPECT_EQ(since.size(), 1u);
    service.clearRequests();
    EXPECT_EQ(service.requests().size(), 0u) << "admin requests are never logged";
}

TEST_F(AdminHandlersTest, FaultsAnswerInTheEndpointsOwnForm) {
    ASSERT_EQ(client.signIn("basic@orvella.localhost", "basic123"), "1001");
    const std::string next =
        client.url("www.", "wsv1/session/next2?aid=1001&sid=5101&format=f&client=c", true);
    struct Case {
        const char* name;
        nlohmann::json fault;
        long status;
        std::string code; // envelope code; "" when the body is not XML
    } cases[] = {
        {"envelope code", {{"path", "wsv1/session/next2"}, {"code", 446}}, 200, "446"},
        {"http status", {{"path", "wsv1/session/next2"}, {"status", 500}}, 500, "200"},
        {"malformed", {{"path", "/wsv1/session/next2"}, {"malformed", true}}, 200, ""},
        {"raw body",
         {{"path", "wsv1/session/next2"}, {"body", "<Response status=\"ok\" code=\"299\"/>"}},
         200,
         "299"},
        {"delay", {{"path", "wsv1/session/next2"}, {"delayMs", 50}}, 200, "200"},
    };
    for (const auto& c : cases) {
        service.setFault(c.fault);
        auto faulty = client.get(next, client.auth());
        EXPECT_EQ(faulty.status, c.status) << c.name;
        EXPECT_EQ(faulty.xml().empty() ? "" : faulty.attribute("Response", "code"),
                  c.code.empty() ? "" : c.code)
            << c.name << ": " << faulty.body;
        // One-shot: the next request is answered normally.
        EXPECT_EQ(client.get(next, client.auth()).attribute("Response", "code"), "200") << c.name;
    }
}

TEST_F(AdminHandlersTest, DroppedConnectionIsATransportFailure) {
    service.setFault({{"path", "xslt/stationTreeFull"}, {"drop", true}});
    auto answer = client.get(client.url("www.", "xslt/stationTreeFull?acctId=1"));
    EXPECT_NE(answer.curlCode, CURLE_OK);
}

TEST_F(AdminHandlersTest, StickyFaultsLastUntilClearedAndMatchTheirHost) {
    service.setFault({{"path", "wsv1/auth/login"}, {"status", 403}, {"sticky", true}});
    service.setFault({{"path", "covers/"}, {"host", "images"}, {"status", 503}, {"times", 2}});
    for (int i = 0; i < 3; ++i) {
        auto login = client.get(
            client.url("www.", "wsv1/auth/login?un=basic@orvella.localhost&pw=basic123", true));
        EXPECT_EQ(login.status, 403);
    }
    EXPECT_EQ(service.admin("GET", "/admin/faults").body.find("covers/") != std::string::npos,
              true);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 503);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 503);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 200);
    service.clearFaults();
    EXPECT_EQ(
        client
            .get(client.url("www.", "wsv1/auth/login?un=basic@orvella.localhost&pw=basic123", true))
            .status,
        200);
}

TEST_F(AdminHandlersTest, ConfigurationAndResetRoundTrip) {
    service.configure({{"tokenLifetimeSeconds", 5}, {"latestVersion", "2.0.0"}});
    auto config = nlohmann::json::parse(service.admin("GET", "/admin/config").body);
    EXPECT_EQ(config["tokenLifetimeSeconds"], 5);
    EXPECT_EQ(config["latestVersion"], "2.0.0");
    EXPECT_EQ(config["skipLimit"], 6);

    struct Case {
        std::string method, path, body;
        long status;
    } refused[] = {
        {"POST", "/admin/config", "{\"noSuchSetting\": 1}", 400},
        {"POST", "/admin/config", "{\"freeTrackLimit\": -1}", 400},
        {"POST", "/admin/config", "not json", 400},
        {"POST", "/admin/faults", "{\"status\": 500}", 400},
        {"POST", "/admin/faults", "{\"path\": \"x\", \"host\": \"elsewhere\"}", 400},
        {"GET", "/admin/nothing", "", 404},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(service.admin(c.method, c.path, c.body).status, c.status)
            << c.path << " " << c.body;
    }

    auto created = nlohmann::json::parse(
        service
            .admin("POST", "/admin/accounts",
                   R"({"username":"held@example.com","password":"held1234","onHold":true})")
            .body);
    EXPECT_GT(created["id"].get<long long>(), 1004);
    EXPECT_EQ(
        client.get(client.url("www.", "wsv1/auth/login?un=held@example.com&pw=held1234", true))
            .status,
        403);

    service.reset();
    EXPECT_EQ(nlohmann::json::parse(service.admin("GET", "/admin/config").body)["latestVersion"],
              "1.0.154");
    EXPECT_EQ(service.state()["accounts"].size(), 4u);
    EXPECT_EQ(
        client.get(client.url("www.", "wsv1/auth/login?un=held@example.com&pw=held1234", true))
            .status,
        401);
}

TEST(AdminAccess, OnlyLoopbackPeersAreServed) {
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {{"127.0.0.1", true}, {"::1", true},         {"::ffff:127.0.0.1", true},
                 {"10.0.0.2", false}, {"127.0.0.10", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(service::AdminHandlers::isLoopback(c.address), c.loopback) << c.address;
    }
}

} // namespace
