/*
 * Tests the web-service request layer: building and percent-escaping queries, assembling URLs,
 * choosing between plain HTTP and TLS, the authorization header, clearing cookies, the overTls
 * rewrite and reading the XML response envelope. The pure helpers are checked with case tables.
 * The fixture starts two loopback servers, one plain and one TLS with a certificate authority made
 * for that test. The environment variables set in SetUp route the test host to those servers, so
 * requests from a ProbeServices endpoint really travel over a socket. Requests finish on the main
 * loop, so a test starts them and then pumps the loop through waitFor until enough success or
 * error callbacks are recorded.
 */
#include "net/OVWebServices.h"
#include "model/OVBaseXMLParser.h"
#include "net/OVServiceDomains.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/loop/MainLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Null prints as "<null>" so that a null result can be told apart from the empty string that
// buildURL and overTls return on failure.
std::string u8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : "<null>";
}

// The query always begins with "?", even with no pairs or null arguments. Keys keep insertion
// order, a repeated key appears once per add, and only values are escaped: "," becomes %2C, "@"
// %40, "&" %26, "=" %3D, space %20 and "+" %2B.
TEST(OVWebServicesQueryTest, BuildQuery) {
    struct Case {
        std::vector<std::pair<std::u16string, std::u16string>> pairs;
        const char* expected;
    } cases[] = {
        {{{u"query", u"abba"}, {u"searchFor", u"artist,song,station"}, {u"maxResults", u"200"}},
         "?query=abba&searchFor=artist%2Csong%2Cstation&maxResults=200"},
        {{}, "?"},
        {{{u"a", u""}}, "?a="},
        {{{u"un", u"me@x.com"}, {u"pw", u"p&ss=w rd+"}}, "?un=me%40x.com&pw=p%26ss%3Dw%20rd%2B"},
        {{{u"k", u"a b"}, {u"k", u"c"}}, "?k=a%20b&k=c"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh argument list, filled in the order its pairs are listed.
        auto arguments = OVMake<OVArguments>();
        for (const auto& [key, value] : c.pairs) {
            arguments->add(key, value);
        }
        EXPECT_EQ(u8(OVWebServices::buildQuery(arguments.get())), c.expected);
    }
    EXPECT_EQ(u8(OVWebServices::buildQuery(nullptr)), "?");
    auto numbers = OVMake<OVArguments>();
    // A non-string value is written as its decimal text, the same as the string "200" in the first
    // case.
    numbers->add(u"maxResults", OVMake<OVInteger>(200));
    EXPECT_EQ(u8(OVWebServices::buildQuery(numbers.get())), "?maxResults=200");
}

// Letters, digits and -_.~ stay as they are, and so do !*'() in the last table row. Other ASCII
// becomes %XX in uppercase hex. Non-ASCII text is encoded to UTF-8 first and then each byte is
// escaped: é (U+00E9) becomes C3 A9, giving "%C3%A9". A literal "%" becomes "%25", so text that
// already holds escapes is escaped again. Null and empty input both give "".
TEST(OVWebServicesQueryTest, EscapeQueryText) {
    struct Case {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"abc-_.~XYZ019", "abc-_.~XYZ019"},
        {u":;=?@/#$&+,", "%3A%3B%3D%3F%40%2F%23%24%26%2B%2C"},
        {u"a b", "a%20b"},
        {u"\"<>{}|\\^`", "%22%3C%3E%7B%7D%7C%5C%5E%60"},
        {u"caf\u00e9 \u263a", "caf%C3%A9%20%E2%98%BA"},
        {u"100%", "100%25"},
        {u"line\r\nbreak", "line%0D%0Abreak"},
        {u"!*'()", "!*'()"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        // The char16_t literal is copied into an OVString because escapeQueryText takes that type;
        // the temporary lives until the end of the full expression.
        EXPECT_EQ(u8(OVWebServices::escapeQueryText(OVString::copy(c.text).get())), c.expected);
    }
    EXPECT_EQ(u8(OVWebServices::escapeQueryText(nullptr)), "");
}

// In the expected URLs a first argument of 4 gives https and 3 gives http. The path is escaped
// (space to %20) but its "/" separators are kept. An empty host, or one containing a space and a
// slash, gives an empty string instead of a URL.
TEST(OVWebServicesQueryTest, BuildURL) {
    auto host = OVString::copy(u"www.orvella.localhost");
    EXPECT_EQ(u8(OVWebServices::buildURL(4, host.get(), OVString::copy(u"wsv1/auth/login").get(),
                                         nullptr)),
              "https://www.orvella.localhost/wsv1/auth/login");
    EXPECT_EQ(
        u8(OVWebServices::buildURL(3, host.get(), OVString::copy(u"wsv1/x y").get(), nullptr)),
        "http://www.orvella.localhost/wsv1/x%20y");
    EXPECT_EQ(u8(OVWebServices::buildURL(3, OVString::copy(u"").get(), OVString::copy(u"x").get(),
                                         nullptr)),
              "");
    EXPECT_EQ(u8(OVWebServices::buildURL(3, OVString::copy(u"bad host/x").get(),
                                         OVString::copy(u"x").get(), nullptr)),
              "");
}

// An endpoint written the way every endpoint is, to check the shared request path.
class ProbeServices : public OVWebServices {
public:
    using OVWebServices::OVWebServices;
    // Success bodies are stored in the order the callbacks run, which for concurrent requests is
    // not the order they were started.
    std::vector<std::string> texts;
    std::vector<uint32_t> errors;
    // The trailing arguments of both callbacks are ignored; only the body or the error code is
    // kept.
    void onProbeSuccess(std::string_view body, uint32_t, OVObject*) { texts.emplace_back(body); }
    void onProbeError(uint32_t error, OVObject*) { errors.push_back(error); }
    // The scheme is left at the Request default, so schemeFor alone decides it. The return value
    // only says whether the request was started; the outcome arrives later through one of the two
    // callbacks.
    bool probe(bool withAuth, OVAutoPtr<OVArguments> query) {
        Request request;
        request.path = u"wsv1/probe";
        request.query = std::move(query);
        request.withAuth = withAuth;
        return startTextBody(request, OVURLConnection::callback(&ProbeServices::onProbeSuccess),
                             OVURLConnection::callback(&ProbeServices::onProbeError));
    }
};

// The probe answers over HTTP and over HTTPS (a throwaway authority the connection
// trusts), naming the scheme it was reached by.
class OVWebServicesTest : public ::testing::Test {
protected:
    // The order of steps matters. The certificates must exist before the TLS server is built from
    // their files. Routes must be registered before start(). The route variable can only be
    // written once both ports are known.
    void SetUp() override {
        // A folder per test: the tests of this program may run side by side.
        std::string folder = std::string("\\Temp\\certs-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Makes a certificate for the test host inside the per-test folder under the device root.
        // Its authority file is exported further down so the connection accepts the TLS server.
        ASSERT_TRUE(TestCertificates::create(platform::DeviceRoot::resolve(folder),
                                             {{"www.orvella.localhost"}, {}, false}, certs_));
        // server_ is built by default as the plain server. The TLS server sits behind a pointer
        // because its constructor needs the certificate and key files made in the line above.
        secure_ = std::make_unique<LoopbackServer>(certs_.certificateFile, certs_.keyFile);
        for (const auto& entry : {std::pair{&server_, "http"}, {secure_.get(), "https"}}) {
            LoopbackServer* server = entry.first;
            const char* scheme = entry.second;
            // The probe echoes back the scheme it was reached by, the raw request target (path
            // plus the query as received) and the authorization header, or "none". This lets each
            // test read from the body how the request travelled.
            server->server().Get("/wsv1/probe", [scheme](const httplib::Request& request,
                                                         httplib::Response& response) {
                std::string auth = request.has_header("VUZ-Authorization")
                                       ? request.get_header_value("VUZ-Authorization")
                                       : "none";
                response.set_content(std::string(scheme) + " " + request.target + " " + auth,
                                     "text/plain");
            });
            // Sets cookie A with Path=/ for the cookie-clearing test.
            server->server().Get("/login",
                                 [](const httplib::Request&, httplib::Response& response) {
                                     response.set_header("Set-Cookie", "A=MTIz; Path=/");
                                     response.set_content("ok", "text/plain");
                                 });
            // A failed ASSERT here returns from SetUp, and gtest then skips the test body.
            ASSERT_TRUE(server->start());
        }
        // Two comma-separated entries map the test host on port 80 to the plain server's port and
        // on port 443 to the TLS server's port.
        std::string route =
            "www.orvella.localhost:80:127.0.0.1:" + std::to_string(server_.port()) +
            ",www.orvella.localhost:443:127.0.0.1:" + std::to_string(secure_->port());
        setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
        setenv("ORVELLA_CA_FILE", certs_.caFile.c_str(), 1);
        domains_.setDomain(OVString::copy(u"orvella.localhost").get());
    }
    void TearDown() override {
        // Waits until every connection thread is idle, so no request is still running when the
        // variables are removed and the members are destroyed. drain then runs any callbacks that
        // are still queued.
        platform::MainLoop::runUntil(
            [this] { return connection_.idleThreadCount() == connection_.threadCount(); }, 20000);
        platform::MainLoop::drain();
        unsetenv("ORVELLA_CONNECT_TO");
        unsetenv("ORVELLA_CA_FILE");
    }
    bool waitFor(size_t count) {
        // Successes and errors are counted together. The wait returns true once count callbacks of
        // either kind have arrived, and false if it times out.
        return platform::MainLoop::runUntil(
            [&] { return services_.texts.size() + services_.errors.size() >= count; }, 20000);
    }

    TestCertificates certs_;
    LoopbackServer server_;
    std::unique_ptr<LoopbackServer> secure_;
    // connection_ and domains_ are declared before services_, so they are built before it and
    // destroyed after it; services_ keeps pointers to both.
    OVURLConnection connection_;
    OVServiceDomains domains_;
    ProbeServices services_{&connection_, &domains_};
};

// With withAuth set but no token yet, no header is sent ("none") and the scheme stays http. The
// value "12 3" arrives as 12%203.
TEST_F(OVWebServicesTest, AuthorizationHeaderGoesOutOnlyOnceThereIsAToken) {
    auto query = OVMake<OVArguments>();
    query->add(u"sid", u"12 3");
    ASSERT_TRUE(services_.probe(true, query));
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(services_.texts.size(), 1u);
    EXPECT_EQ(services_.texts[0], "http /wsv1/probe?sid=12%203 none");

    // With the token the header goes along, and so over TLS to the same host and path.
    services_.setToken(OVString::copy(u"tok123"));
    // authHeader gives the whole header line, including its closing CRLF.
    EXPECT_EQ(u8(services_.authHeader()), "VUZ-Authorization: tok123\r\n");
    ASSERT_TRUE(services_.probe(true, nullptr));
    ASSERT_TRUE(services_.probe(false, nullptr));
    ASSERT_TRUE(waitFor(3));
    ASSERT_EQ(services_.texts.size(), 3u);
    // The two probes run at the same time, so their completion order varies. Sorting puts "http
    // /..." before "https..." because a space (0x20) sorts before "s".
    std::sort(services_.texts.begin() + 1, services_.texts.end());
    // A request without withAuth stays on plain http and carries no header, even while a token is
    // set.
    EXPECT_EQ(services_.texts[1], "http /wsv1/probe none");
    EXPECT_EQ(services_.texts[2], "https /wsv1/probe tok123");
}

// According to the table, a request moves from http to https when it carries a secret: the auth
// header while a token is set, a query key of pw, password or wstoken, or a form body with a
// wstoken field at its start or after "&". Look-alike names such as pwd, oldwstoken and wstokens
// do not count. A request that asks for https keeps it.
TEST_F(OVWebServicesTest, RequestsCarryingASecretGoOverTls) {
    using Request = OVWebServices::Request;
    constexpr uint32_t http = OVURLConnection::SchemeHTTP;
    constexpr uint32_t https = OVURLConnection::SchemeHTTPS;
    struct Case {
        const char* name;
        bool token;
        bool withAuth;
        std::vector<std::pair<std::u16string, std::u16string>> query;
        const char16_t* body;
        uint32_t scheme; // asked for
        uint32_t sent;
    } cases[] = {
        {"nothing secret", false, true, {{u"sid", u"1"}}, nullptr, http, http},
        {"asked for https", false, true, {}, nullptr, https, https},
        {"header while there is a token", true, true, {}, nullptr, http, https},
        {"token but no header", true, false, {{u"a", u"1"}}, u"x=1", http, http},
        {"password", false, false, {{u"un", u"u"}, {u"pw", u"p"}}, nullptr, http, https},
        {"sign-up password", false, false, {{u"password", u"p"}}, nullptr, http, https},
        {"token in the query", false, false, {{u"wstoken", u"t"}}, nullptr, http, https},
        {"token in the form", false, false, {}, u"offer=1&wstoken=t", http, https},
        {"form starting with the token", false, false, {}, u"wstoken=t", http, https},
        {"names that only look alike",
         false,
         false,
         {{u"pwd", u"p"}},
         u"oldwstoken=t&wstokens=1",
         http,
         http},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The token is reset on every case so the previous case does not carry over. An empty
        // token counts as none: the first case still gets http although withAuth is set.
        services_.setToken(OVString::copy(c.token ? u"tok123" : u""));
        Request request;
        request.scheme = c.scheme;
        request.withAuth = c.withAuth;
        if (!c.query.empty()) {
            request.query = OVMake<OVArguments>();
            for (const auto& [key, value] : c.query) {
                request.query->add(key, value);
            }
        }
        if (c.body != nullptr) {
            request.body = OVString::copy(c.body);
        }
        EXPECT_EQ(services_.schemeFor(request), c.sent);
        std::string url = u8(services_.requestURL(request));
        // rfind with a start position of 0 is a prefix test, so requestURL must agree with
        // schemeFor.
        EXPECT_EQ(url.rfind(c.sent == https ? "https://www." : "http://www.", 0), 0u) << url;
    }
}

TEST_F(OVWebServicesTest, UnbuildableUrlFailsWithErrorZero) {
    // This domain makes buildURL return an empty string, as in BuildURL.
    domains_.setDomain(OVString::copy(u"bad domain/x").get());
    // probe still reports the request as started; the failure comes later through the error
    // callback with code 0.
    ASSERT_TRUE(services_.probe(true, OVMake<OVArguments>()));
    ASSERT_TRUE(waitFor(1));
    ASSERT_EQ(services_.errors.size(), 1u);
    EXPECT_EQ(services_.errors[0], 0u);
}

TEST_F(OVWebServicesTest, ClearCookiesExpiresTheLoginCookieAndKeepsCredentials) {
    services_.setAccountId(OVString::copy(u"123"));
    services_.setToken(OVString::copy(u"t"));
    auto url = OVString::copy(u"http://www.orvella.localhost/login");
    auto host = OVString::copy(u"www.orvella.localhost");
    auto path = OVString::copy(u"login");
    // The connection is called directly rather than through the services, with services_ as the
    // object the callbacks run on. 3 and GET match the plain http URL.
    ASSERT_TRUE(connection_.requestTextBody(
        url.get(), host.get(), path.get(), nullptr, nullptr, 3, OVURLConnection::MethodGET, nullptr,
        nullptr, &services_, OVURLConnection::callback(&ProbeServices::onProbeSuccess),
        OVURLConnection::callback(&ProbeServices::onProbeError)));
    ASSERT_TRUE(waitFor(1));
    auto site = OVString::copy(u"https://www.orvella.localhost");
    auto name = OVString::copy(u"A");
    // The cookie was set over http yet is read back for the https site; the test expects the
    // lookup to find it.
    EXPECT_EQ(u8(connection_.getCookie(site.get(), name.get())), "MTIz");
    // clearCookies empties the stored cookie but leaves accountId and token as they were.
    services_.clearCookies();
    EXPECT_EQ(u8(connection_.getCookie(site.get(), name.get())), "");
    EXPECT_EQ(u8(services_.accountId()), "123");
    EXPECT_EQ(u8(services_.token()), "t");
}

TEST(OVWebServicesQueryTest, OverTlsChangesOnlyThePlainScheme) {
    struct Case {
        const char16_t* url;
        const char* expected;
    } cases[] = {
        {u"http://store.orvella.localhost/store/upgrade.html?user=a@b&wstoken=<hidden>",
         "https://store.orvella.localhost/store/upgrade.html?user=a@b&wstoken=<hidden>"},
        {u"HTTP://www.orvella.localhost:80/x?y#z", "https://www.orvella.localhost:80/x?y#z"},
        {u"https://www.orvella.localhost/x", "https://www.orvella.localhost/x"},
        {u"ftp://www.orvella.localhost/x", "ftp://www.orvella.localhost/x"},
        {u"http:/x", "http:/x"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8(OVWebServices::overTls(OVString::copy(c.url).get())), c.expected);
    }
    EXPECT_EQ(u8(OVWebServices::overTls(nullptr)), "");
}

// envelopeOk follows status="ok"; codeIs200 needs code to be exactly 200. failureCode reads the
// code attribute and gives 0 when it is missing or not a number. "garbage" still parses (the
// ASSERT holds) but passes no test and gives code 0.
TEST(OVWebServicesEnvelopeTest, EnvelopeTestsAndFailureCode) {
    struct Case {
        const char16_t* document;
        bool ok;
        bool is200;
        int32_t code;
    } cases[] = {
        {u"<Response status=\"ok\" code=\"200\"/>", true, true, 200},
        {u"<Response status=\"fail\" code=\"401\"/>", false, false, 401},
        {u"<Response status=\"ok\"/>", true, false, 0},
        {u"<Response code=\"abc\"/>", false, false, 0},
        {u"garbage", false, false, 0},
    };
    for (const Case& c : cases) {
        OVBaseXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document));
        EXPECT_EQ(OVWebServices::envelopeOk(parser), c.ok);
        EXPECT_EQ(OVWebServices::codeIs200(parser), c.is200);
        EXPECT_EQ(OVWebServices::failureCode(parser)->intValue(), c.code);
    }
    // The unsigned 32-bit value comes back from intValue with the same bits as an int32, which is
    // negative because its high bit is set.
    EXPECT_EQ(OVWebServices::networkError(0x80072EFD)->intValue(),
              static_cast<int32_t>(0x80072EFD));
}

} // namespace
