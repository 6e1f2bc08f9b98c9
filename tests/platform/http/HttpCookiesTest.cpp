/*
 * Tests the shared HttpCookies store through real requests to a loopback server. The connect-to
 * environment variable routes two host names on port 80 to that server. Its routes set a host
 * cookie, set a domain cookie for the parent domain, and echo back the Cookie header they receive.
 * Each fetch uses a new HttpSession, so a cookie sent with a later request must come from the
 * shared store. setCookie and cookieString read and write that store directly by URL.
 */
#include "platform/http/HttpCookies.h"
#include "platform/http/HttpSession.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HttpCookiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the store here and in TearDown keeps each test from seeing another test's
        // cookies.
        platform::HttpCookies::clearAll();
        server_.server().Get("/login", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "A=MTIz; Path=/");
            response.set_content("ok", "text/plain");
        });
        server_.server().Get("/domain", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "D=all; Domain=orvella.localhost; Path=/");
            response.set_content("ok", "text/plain");
        });
        server_.server().Get(
            "/show", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(request.get_header_value("Cookie"), "text/plain");
            });
        ASSERT_TRUE(server_.start());
        std::string port = std::to_string(server_.port());
        // Entries are comma-separated, and each maps a host and port 80 to the loopback address
        // and the server's real port.
        std::string value = "www.orvella.localhost:80:127.0.0.1:" + port +
                            ",store.orvella.localhost:80:127.0.0.1:" + port;
        setenv("ORVELLA_CONNECT_TO", value.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ORVELLA_CONNECT_TO");
        platform::HttpCookies::clearAll();
    }

    std::string fetch(const char* host, const char* path) {
        platform::HttpRequest request;
        request.host = host;
        request.path = path;
        platform::HttpSession session; // a fresh handle: cookies live in the shared store
        auto response = session.perform(request);
        // A failed exchange is reported along with its detail, and the empty body is still
        // returned.
        EXPECT_TRUE(response.received) << response.detail;
        return response.body;
    }

    LoopbackServer server_;
};

// The host cookie and the domain cookie set by two answers both go with the third request, in the
// order A then D.
TEST_F(HttpCookiesTest, CookiesFromOneAnswerGoWithLaterRequests) {
    fetch("www.orvella.localhost", "/login");
    fetch("www.orvella.localhost", "/domain");
    EXPECT_EQ(fetch("www.orvella.localhost", "/show"), "A=MTIz; D=all");
    // The domain cookie reaches the sibling host; the host cookie does not.
    EXPECT_EQ(fetch("store.orvella.localhost", "/show"), "D=all");
    EXPECT_EQ(platform::HttpCookies::cookieString("http://www.orvella.localhost"), "A=MTIz; D=all");
    EXPECT_EQ(platform::HttpCookies::cookieString("http://store.orvella.localhost/x"), "D=all");
    // Text that does not parse as a URL yields no cookies.
    EXPECT_EQ(platform::HttpCookies::cookieString("not a url"), "");
}

TEST_F(HttpCookiesTest, SetCookieWithPastExpiryRemovesIt) {
    fetch("www.orvella.localhost", "/login");
    fetch("www.orvella.localhost", "/domain");
    const char* expired = "; expires=Sat, 01-Jan-2000 00:00:00 GMT";
    // Setting a cookie with a past expiry removes it from the store.
    EXPECT_TRUE(platform::HttpCookies::setCookie("http://www.orvella.localhost", "A", expired));
    EXPECT_EQ(platform::HttpCookies::cookieString("http://www.orvella.localhost"), "D=all");
    // Removing D names its domain attribute, so that it addresses the domain-wide entry;
    // afterwards no cookie is left and none is sent.
    EXPECT_TRUE(platform::HttpCookies::setCookie(
        "http://www.orvella.localhost", "D",
        "; expires=Sat, 01-Jan-2000 00:00:00 GMT; domain=.orvella.localhost"));
    EXPECT_EQ(platform::HttpCookies::cookieString("http://www.orvella.localhost"), "");
    EXPECT_EQ(fetch("www.orvella.localhost", "/show"), "");
}

// A cookie set directly goes with the next request. setCookie returns false for a domain the URL's
// host is not in and for text that is not a URL.
TEST_F(HttpCookiesTest, SetCookieIsSentWithRequests) {
    EXPECT_TRUE(platform::HttpCookies::setCookie("http://www.orvella.localhost", "Z", "1"));
    EXPECT_EQ(fetch("www.orvella.localhost", "/show"), "Z=1");
    EXPECT_FALSE(platform::HttpCookies::setCookie("http://www.orvella.localhost", "Z",
                                                  "1; domain=elsewhere.example"));
    EXPECT_FALSE(platform::HttpCookies::setCookie("nonsense", "Z", "1"));
}

} // namespace
