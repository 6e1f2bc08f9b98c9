/*
 * Tests the admin interface that test code uses to read and clear the request log, arm faults,
 * change settings, add accounts and reset state, along with the checks on who may call it. Most
 * tests drive it through ServiceProcess helpers and ordinary requests through ServiceTestClient.
 * adminWith sends hand-built curl requests so that the exact headers can be chosen. The
 * AdminAccess tests call AdminHandlers::isOwnOrigin and isLoopback directly, with no service
 * involved.
 */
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
    // An empty "Content-Type:" entry makes curl leave that header out entirely.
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
    // Each logged header is a name and value pair, and the name is stored lowercased, as x-probe
    // shows.
    for (const auto& header : log[0]["headers"]) {
        probe = probe || (header[0] == "x-probe" && header[1] == "one");
    }
    EXPECT_TRUE(probe);
    EXPECT_EQ(log[1]["scheme"], "https");
    EXPECT_EQ(log[1]["target"], "/search/search.do?query=a%20b&maxResults=2");

    // requests(seq) returns only entries after that sequence number, so passing the first entry's
    // seq leaves just the second.
    auto since = service.requests(log[0]["seq"].get<std::uint64_t>());
    EXPECT_EQ(since.size(), 1u);
    service.clearRequests();
    EXPECT_EQ(service.requests().size(), 0u) << "admin requests are never logged";
}

TEST_F(AdminHandlersTest, FaultsAnswerInTheEndpointsOwnForm) {
    ASSERT_EQ(client.signIn("basic@orvella.localhost", "basic123"), "1001");
    const std::string next =
        client.url("www.", "wsv1/session/next2?aid=1001&sid=5101&format=f&client=c", true);
    // The cases: an envelope code replaced in the body; an HTTP 500 whose body still says 200; a
    // body that is not XML, where a leading slash in the path still matches; a literal body; and a
    // delay that answers normally.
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
        // A body that is not XML is compared as "", so no attribute is looked up in it.
        EXPECT_EQ(faulty.xml().empty() ? "" : faulty.attribute("Response", "code"),
                  c.code.empty() ? "" : c.code)
            << c.name << ": " << faulty.body;
        // One-shot: the next request is answered normally.
        EXPECT_EQ(client.get(next, client.auth()).attribute("Response", "code"), "200") << c.name;
    }
}

TEST_F(AdminHandlersTest, DroppedConnectionIsATransportFailure) {
    // Dropping the connection leaves curl with no response, so only curlCode shows the failure.
    service.setFault({{"path", "xslt/stationTreeFull"}, {"drop", true}});
    auto answer = client.get(client.url("www.", "xslt/stationTreeFull?acctId=1"));
    EXPECT_NE(answer.curlCode, CURLE_OK);
}

TEST_F(AdminHandlersTest, StickyFaultsLastUntilClearedAndMatchTheirHost) {
    // The sticky fault answers every login; the second applies only on the images host, to paths
    // under covers/, and only twice, so the third cover request gets 200.
    service.setFault({{"path", "wsv1/auth/login"}, {"status", 403}, {"sticky", true}});
    service.setFault({{"path", "covers/"}, {"host", "images"}, {"status", 503}, {"times", 2}});
    for (int i = 0; i < 3; ++i) {
        auto login = client.get(
            client.url("www.", "wsv1/auth/login?un=basic@orvella.localhost&pw=basic123", true));
        EXPECT_EQ(login.status, 403);
    }
    // The covers fault is still listed because the login requests went to another host and did not
    // use it up.
    EXPECT_EQ(service.admin("GET", "/admin/faults").body.find("covers/") != std::string::npos,
              true);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 503);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 503);
    EXPECT_EQ(client.get("http://images.orvella.localhost/covers/383/30001").status, 200);
    // Clearing removes the sticky fault, and the same login then succeeds.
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
    // skipLimit was not set, so this reads its default.
    EXPECT_EQ(config["skipLimit"], 6);

    // Refused: an unknown key, a negative limit, text that is not JSON, a fault without a path, a
    // host outside the service, numbers too large for their field (4294967296 is 2^32), a
    // fractional delay and a huge negative tier.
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
        {"POST", "/admin/faults", R"({"path": "x", "code": 6000000000000000000000000000})", 400},
        {"POST", "/admin/faults", R"({"path": "x", "delayMs": 1.5})", 400},
        {"POST", "/admin/config", R"({"skipLimit": 1e30})", 400},
        {"POST", "/admin/config", R"({"tokenLifetimeSeconds": 4294967296})", 400},
        {"POST", "/admin/accounts", R"({"username": "a@b.c", "password": "x", "tier": -1e20})",
         400},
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
    // The created account must get an id greater than 1004.
    EXPECT_GT(created["id"].get<long long>(), 1004);
    EXPECT_EQ(
        client.get(client.url("www.", "wsv1/auth/login?un=held@example.com&pw=held1234", true))
            .status,
        403);

    // Reset restores the default config and the four seeded accounts, so the added account no
    // longer exists and its sign-in gives 401.
    service.reset();
    EXPECT_EQ(nlohmann::json::parse(service.admin("GET", "/admin/config").body)["latestVersion"],
              "1.0.154");
    EXPECT_EQ(service.state()["accounts"].size(), 4u);
    EXPECT_EQ(
        client.get(client.url("www.", "wsv1/auth/login?un=held@example.com&pw=held1234", true))
            .status,
        401);
}

// curl's write callback: returning size * count tells curl every byte was taken; any smaller value
// would make it abort the transfer.
size_t collectText(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// An admin request with exactly the given headers, the way a browser or a script might
// send it; returns the HTTP status (0 when the request failed).
long adminWith(const testsupport::ServiceProcess& service, const std::string& method,
               const std::string& path, const std::string& body,
               const std::vector<std::string>& headers) {
    CURL* curl = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(service.httpPort()) + path;
    std::string answer;
    curl_slist* list = nullptr;
    for (const auto& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // For GET only the verb is set; POST also gets the body below.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectText);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // The timeout is in seconds, so a hung service fails the case instead of stalling the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        // The size is passed explicitly, so curl sends body.size() bytes instead of measuring the
        // string.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    long status = 0;
    // status stays 0 when the transfer itself failed.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    }
    // The header list is freed only after the transfer, since curl reads it while sending.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return status;
}

TEST_F(AdminHandlersTest, DeeplyNestedBodiesAreRefusedWithoutHarm) {
    // Nesting 100000 levels deep must be refused with 400 and must not stop the service.
    const std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    std::string deepObject;
    for (int i = 0; i < 100000; ++i) {
        deepObject += "{\"a\":";
    }
    deepObject += "1" + std::string(100000, '}');
    const std::string fault = R"({"path":"x","status":500})";
    // 1000 '[' characters inside a JSON string are text, not nesting, so that body is accepted.
    struct Case {
        const char* name;
        std::string path, body;
        long status;
    } cases[] = {
        {"faults, deep array", "/admin/faults", deepArray, 400},
        {"faults, deep object", "/admin/faults", deepObject, 400},
        {"faults, list of one deep item", "/admin/faults", "[" + deepArray + "]", 400},
        {"config, deep array", "/admin/config", deepArray, 400},
        {"accounts, deep object", "/admin/accounts", deepObject, 400},
        {"brackets inside strings do not count", "/admin/faults",
         R"({"path":"x","body":")" + std::string(1000, '[') + R"(","times":1})", 200},
        {"a list of faults", "/admin/faults", "[" + fault + "," + fault + "]", 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service.admin("POST", c.path, c.body).status, c.status) << c.name;
    }
    auto faults = nlohmann::json::parse(service.admin("GET", "/admin/faults").body);
    // The string-body fault and the two from the list make three.
    EXPECT_EQ(faults.size(), 3u) << "only the readable bodies armed faults";
    EXPECT_EQ(service.stop(), 0) << "the service is still running and stops cleanly";
}

TEST_F(AdminHandlersTest, OnlyJsonBodiesAndNoForeignWebPagesAreServed) {
    const std::string json = "Content-Type: application/json";
    // Non-JSON or missing content types give 415; an Origin that is not loopback gives 403;
    // "Application/JSON; charset=utf-8" passing shows the type is matched case-insensitively and
    // ignores parameters; a request with no Origin is allowed.
    struct Case {
        const char* name;
        std::string method, path, body;
        std::vector<std::string> headers;
        long status;
    } cases[] = {
        {"plain text form post", "POST", "/admin/reset", "", {"Content-Type: text/plain"}, 415},
        {"no content type", "POST", "/admin/requests/clear", "", {"Content-Type:"}, 415},
        {"url-encoded form",
         "POST",
         "/admin/config",
         R"({"maintenance":true})",
         {"Content-Type: application/x-www-form-urlencoded"},
         415},
        {"foreign page, GET", "GET", "/admin/state", "", {"Origin: http://evil.example"}, 403},
        {"foreign page, POST",
         "POST",
         "/admin/config",
         R"({"maintenance":true})",
         {json, "Origin: http://evil.example"},
         403},
        {"lookalike origin",
         "POST",
         "/admin/config",
         R"({"maintenance":true})",
         {json, "Origin: http://127.0.0.1.evil.example"},
         403},
        {"opaque origin", "GET", "/admin/config", "", {"Origin: null"}, 403},
        {"json with charset",
         "POST",
         "/admin/config",
         R"({"skipLimit":7})",
         {"Content-Type: Application/JSON; charset=utf-8"},
         200},
        {"own loopback page",
         "POST",
         "/admin/config",
         R"({"adInterval":5})",
         {json, "Origin: http://127.0.0.1:8080"},
         200},
        {"script without origin", "GET", "/admin/config", "", {}, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adminWith(service, c.method, c.path, c.body, c.headers), c.status) << c.name;
    }
    auto config = nlohmann::json::parse(service.admin("GET", "/admin/config").body);
    // maintenance stays false because each request that tried to set it was refused.
    EXPECT_EQ(config["maintenance"], false) << "no refused request changed a setting";
    EXPECT_EQ(config["skipLimit"], 7);
    EXPECT_EQ(config["adInterval"], 5);
}

TEST(AdminAccess, OnlyLoopbackOriginsAreOwnPages) {
    struct Case {
        const char* origin;
        bool own;
    } cases[] = {{"http://127.0.0.1", true},
                 {"http://127.0.0.1:41235", true},
                 {"https://LOCALHOST:8443", true},
                 {"http://[::1]:80", true},
                 {"http://evil.example", false},
                 {"http://127.0.0.1.evil.example", false},
                 {"http://127.0.0.1@evil.example", false},
                 {"http://[::1", false},
                 {"file://127.0.0.1", false},
                 {"null", false},
                 {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(service::AdminHandlers::isOwnOrigin(c.origin), c.own) << c.origin;
    }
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
