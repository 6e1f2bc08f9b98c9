#include "platform/http/HttpSession.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/http/HttpError.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Requests name the service's host and port 80 or 443; ORVELLA_CONNECT_TO sends them to
// the test server's real port, as it does for the client and the development service.
class HttpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // /hello echoes the agent, Host and X-Test headers, so one body shows all three.
        server_.server().Get(
            "/hello", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content("hello " + request.get_header_value("User-Agent") + " " +
                                         request.get_header_value("Host") + " " +
                                         request.get_header_value("X-Test"),
                                     "text/plain");
            });
        // /headers lists every header it received as name=value lines, so a test can also check
        // that a header is absent.
        server_.server().Get("/headers",
                             [](const httplib::Request& request, httplib::Response& response) {
                                 std::string names;
                                 for (const auto& [name, value] : request.headers) {
                                     names += name + "=" + value + "\n";
                                 }
                                 response.set_content(names, "text/plain");
                             });
        // /echo joins the body and the Content-Type with '|', so a missing type shows as nothing
        // after the bar.
        server_.server().Post(
            "/echo", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(request.body + "|" + request.get_header_value("Content-Type"),
                                     "text/plain");
            });
        server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>gone</html>", "text/html");
        });
        // /big is one byte over kMaxBodyBytes and /exact is exactly at it, marking both sides of
        // the in-memory limit.
        server_.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(platform::HttpRequest::kMaxBodyBytes + 1, 'x'),
                                 "application/octet-stream");
        });
        server_.server().Get("/exact", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(platform::HttpRequest::kMaxBodyBytes, 'x'),
                                 "application/octet-stream");
        });
        server_.server().Get(
            "/truncated", [](const httplib::Request&, httplib::Response& response) {
                // Announces 1000 bytes and then closes after 5.
                response.set_content_provider(1000, "text/plain",
                                              [](size_t offset, size_t, httplib::DataSink& sink) {
                                                  // The provider writes 5 bytes at offset 0 and
                                                  // returns false on the next call, so the connection
                                                  // ends short of the declared length.
                                                  if (offset == 0) {
                                                      sink.write("12345", 5);
                                                      return true;
                                                  }
                                                  return false;
                                              });
            });
        // A relative redirect to /hello on the same server.
        server_.server().Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        ASSERT_TRUE(server_.start());
        route("www.orvella.localhost:80", server_.port());
    }

    void TearDown() override { unsetenv("ORVELLA_CONNECT_TO"); }

    // setenv with overwrite 1 replaces any earlier route, so a test can point the same host at
    // another port.
    static void route(const std::string& from, int port) {
        std::string value = from + ":127.0.0.1:" + std::to_string(port);
        setenv("ORVELLA_CONNECT_TO", value.c_str(), 1);
    }

    // Builds a GET for the routed service host on port 80 with a fixed agent; callers change
    // fields afterwards.
    static platform::HttpRequest get(const std::string& path) {
        platform::HttpRequest request;
        request.host = "www.orvella.localhost";
        request.port = 80;
        request.path = path;
        request.userAgent = "agent/1";
        return request;
    }

    LoopbackServer server_;
    platform::HttpSession session_;
};

TEST_F(HttpSessionTest, GetKeepsTheBodyAndSendsHostAgentAndHeaders) {
    // The path has no leading slash, yet the server's /hello is expected to answer.
    auto request = get("hello");
    request.headerLines = {"X-Test: yes"};
    auto response = session_.perform(request);
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_EQ(response.status, 200u);
    // The Host header names the service host, not the address it was routed to.
    EXPECT_EQ(response.body, "hello agent/1 www.orvella.localhost yes");
}

TEST_F(HttpSessionTest, NoHeaderIsAddedBeyondHostAgentAndTheCallersOwn) {
    auto request = get("headers");
    request.headerLines = {"X-Test: yes"};
    auto response = session_.perform(request);
    ASSERT_TRUE(response.received) << response.detail;
    // libcurl's "Accept: */*" and "Expect" stay away; cpp-httplib adds the peer's address
    // and port itself.
    EXPECT_EQ(response.body.find("Accept"), std::string::npos) << response.body;
    EXPECT_EQ(response.body.find("Expect"), std::string::npos) << response.body;
    EXPECT_NE(response.body.find("X-Test=yes\n"), std::string::npos) << response.body;
    EXPECT_NE(response.body.find("User-Agent=agent/1\n"), std::string::npos) << response.body;

    // A caller that names an Accept header gets it sent.
    request.headerLines = {"Accept: text/xml"};
    response = session_.perform(request);
    EXPECT_NE(response.body.find("Accept=text/xml\n"), std::string::npos) << response.body;
}

// The body goes out byte for byte, including its UTF-8 bytes, and no Content-Type is added when
// none is named.
TEST_F(HttpSessionTest, PostSendsTheBodyWithoutAnInventedContentType) {
    auto request = get("/echo");
    request.post = true;
    request.body = "a=1&b=\xC3\xA9";
    auto response = session_.perform(request);
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_EQ(response.body, "a=1&b=\xC3\xA9|");

    // A Content-Type the caller names is sent as given.
    request.headerLines = {"Content-Type: application/x-www-form-urlencoded"};
    response = session_.perform(request);
    EXPECT_EQ(response.body, "a=1&b=\xC3\xA9|application/x-www-form-urlencoded");
}

// A 404 still counts as received, with its status and body kept.
TEST_F(HttpSessionTest, ErrorStatusIsAResponse) {
    auto response = session_.perform(get("/missing"));
    ASSERT_TRUE(response.received);
    EXPECT_EQ(response.status, 404u);
    EXPECT_EQ(response.body, "<html>gone</html>");
}

// The answer is the redirect target's: status 200 and a body starting with hello.
TEST_F(HttpSessionTest, RedirectsAreFollowed) {
    auto response = session_.perform(get("/redirect"));
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_EQ(response.status, 200u);
    EXPECT_EQ(response.body.rfind("hello", 0), 0u);
}

// A body over kMaxBodyBytes fails with an invalid-response error and leaves no body. One exactly
// at the limit is accepted whole.
TEST_F(HttpSessionTest, BodyOverTheLimitIsATransportFailure) {
    auto response = session_.perform(get("/big"));
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorHttpInvalidServerResponse);
    EXPECT_TRUE(response.body.empty());

    response = session_.perform(get("/exact"));
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_EQ(response.body.size(), platform::HttpRequest::kMaxBodyBytes);
}

// A body shorter than its declared length is reported as an aborted connection, not as a partial
// response.
TEST_F(HttpSessionTest, TruncatedBodyIsATransportFailure) {
    auto response = session_.perform(get("/truncated"));
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetConnectionAborted) << response.detail;
}

// With Body::ToFile the data goes to the open file instead of the body, and the in-memory limit
// does not apply: all kMaxBodyBytes + 1 bytes land in the file.
TEST_F(HttpSessionTest, LargeBodiesStreamToTheFileWithoutBeingKept) {
    auto path = platform::DeviceRoot::resolve("\\Temp\\session-download.bin");
    ASSERT_TRUE(platform::DeviceRoot::ensureParentFolders(path));
    platform::File file;
    // CreateTruncate gives an empty file even if an earlier run left one behind.
    ASSERT_TRUE(file.open(path, platform::File::Mode::CreateTruncate));
    auto request = get("/big");
    request.bodyHandling = platform::HttpRequest::Body::ToFile;
    request.file = &file;
    auto response = session_.perform(request);
    // The file is closed before file_size reads its length.
    file.close();
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(std::filesystem::file_size(path), platform::HttpRequest::kMaxBodyBytes + 1);
    platform::File::remove(path);
}

// RefusingPort gives a port that refuses connections, and routing the host there must give the
// cannot-connect error.
TEST_F(HttpSessionTest, RefusedConnectionAndUnroutedHost) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    int deadPort = refusing.port();
    route("www.orvella.localhost:80", deadPort);
    auto response = session_.perform(get("/hello"));
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetCannotConnect) << response.detail;

    auto request = get("/hello");
    // An empty host is caught as an invalid URL; for a host with spaces the test only asks that
    // the exchange fails.
    request.host = "";
    response = session_.perform(request);
    EXPECT_EQ(response.error, platform::kErrorInternetInvalidUrl);

    request.host = "no such host";
    response = session_.perform(request);
    EXPECT_FALSE(response.received);
}

// The abort flag is already true before perform, so the exchange is cancelled and reports the
// cancelled error.
TEST_F(HttpSessionTest, AbortEndsTheExchange) {
    std::atomic<bool> abort{true};
    auto request = get("/big");
    request.abort = &abort;
    auto response = session_.perform(request);
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetOperationCancelled);
}

// Redirects between two hosts (www. and images.) over HTTP, and from www. over HTTPS. Each
// server echoes what arrived: method, the authorization header ("none" without one) and
// the body when there is one.
class HttpRedirectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One certificate covers both host names and is signed by a test authority whose file is
        // later named in the CA variable.
        ASSERT_TRUE(TestCertificates::create(
            platform::DeviceRoot::resolve("\\Temp\\certs-redirect"),
            {{"www.orvella.localhost", "images.orvella.localhost"}, {}, false}, certs_));
        secure_ = std::make_unique<LoopbackServer>(certs_.certificateFile, certs_.keyFile);
        // All three servers get the same routes; the name each echoes tells which one answered.
        for (const auto& entry :
             {std::pair{&www_, "www"}, {&images_, "images"}, {secure_.get(), "secure"}}) {
            LoopbackServer* server = entry.first;
            // Replies with the server name, the method, the credential header or "none", and the
            // body after a space when there is one.
            auto echo = [name = std::string(entry.second)](const httplib::Request& request,
                                                           httplib::Response& response) {
                std::string auth = request.has_header("VUZ-Authorization")
                                       ? request.get_header_value("VUZ-Authorization")
                                       : "none";
                std::string body = request.body.empty() ? "" : " " + request.body;
                response.set_content(name + " " + request.method + " " + auth + body, "text/plain");
            };
            server->server().Get("/echo", echo);
            server->server().Post("/echo", echo);
            // For every target and each of 302, 303 and 307, /to/<status>/<target> redirects
            // there; for example /to/303//loop redirects with 303 to /loop.
            for (const char* target :
                 {"http://www.orvella.localhost/echo", "http://images.orvella.localhost/echo",
                  "https://www.orvella.localhost/echo", "/loop"}) {
                for (int status : {302, 303, 307}) {
                    std::string path = "/to/" + std::to_string(status) + "/" + target;
                    auto redirect = [target, status](const httplib::Request&,
                                                     httplib::Response& response) {
                        response.set_redirect(target, status);
                        // The redirect carries a body of its own, so the test can show that it
                        // never reaches the caller.
                        response.set_content("redirect body", "text/plain");
                    };
                    server->server().Get(path, redirect);
                    server->server().Post(path, redirect);
                }
            }
            // /loop redirects to itself, so following it never ends.
            server->server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
                response.set_redirect("/loop");
            });
            ASSERT_TRUE(server->start());
        }
        // www on port 80, images on port 80 and www on port 443 go to three different servers, the
        // last one serving the test certificate.
        std::string routes =
            "www.orvella.localhost:80:127.0.0.1:" + std::to_string(www_.port()) +
            ",images.orvella.localhost:80:127.0.0.1:" + std::to_string(images_.port()) +
            ",www.orvella.localhost:443:127.0.0.1:" + std::to_string(secure_->port());
        setenv("ORVELLA_CONNECT_TO", routes.c_str(), 1);
        // Names the test authority's file, so the HTTPS server's certificate is accepted.
        setenv("ORVELLA_CA_FILE", certs_.caFile.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ORVELLA_CONNECT_TO");
        unsetenv("ORVELLA_CA_FILE");
    }

    TestCertificates certs_;
    LoopbackServer www_;
    LoopbackServer images_;
    std::unique_ptr<LoopbackServer> secure_;
    platform::HttpSession session_;
};

// The credential header is kept on redirects within the same host, even from http to https, and
// dropped when the host changes. A 307 keeps the POST and its body, while a 303 turns it into a
// GET without the body. A redirect from https to http fails, and an endless loop ends with the
// redirect-failed error.
TEST_F(HttpRedirectTest, TheTokenStaysWithItsHostAndTlsIsNeverGivenUp) {
    struct Case {
        const char* name;
        bool https;
        bool post;
        std::string path;
        uint32_t error; // 0: a response arrives
        std::string body;
    } cases[] = {
        {"same host", false, false, "/to/302/http://www.orvella.localhost/echo", 0, "www GET tok"},
        {"same host, from http to https", false, false,
         "/to/302/https://www.orvella.localhost/echo", 0, "secure GET tok"},
        {"another host", false, false, "/to/302/http://images.orvella.localhost/echo", 0,
         "images GET none"},
        {"another host, the form kept (307)", false, true,
         "/to/307/http://images.orvella.localhost/echo", 0, "images POST none a=1"},
        {"a POST becomes a GET (303)", false, true, "/to/303/http://www.orvella.localhost/echo", 0,
         "www GET tok"},
        {"from https to http", true, false, "/to/302/http://www.orvella.localhost/echo",
         platform::kErrorInternetHttpsToHttpOnRedirect, ""},
        {"from https to http, another host", true, true,
         "/to/307/http://images.orvella.localhost/echo",
         platform::kErrorInternetHttpsToHttpOnRedirect, ""},
        {"without end", false, false, "/to/302//loop", platform::kErrorHttpRedirectFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HttpRequest request;
        request.https = c.https;
        request.host = "www.orvella.localhost";
        request.port = c.https ? 443 : 80;
        request.path = c.path;
        request.post = c.post;
        request.body = c.post ? "a=1" : "";
        request.headerLines = {"VUZ-Authorization: tok"};
        // Besides being sent, the header is named as a credential; the cases expect it dropped
        // when the host changes.
        request.credentialHeaders = {"VUZ-Authorization"};
        auto response = session_.perform(request);
        // A failing case must leave no body at all, not even the redirect's own.
        if (c.error != 0) {
            EXPECT_FALSE(response.received);
            EXPECT_EQ(response.error, c.error) << response.detail;
            EXPECT_TRUE(response.body.empty());
            continue;
        }
        ASSERT_TRUE(response.received) << response.detail;
        EXPECT_EQ(response.status, 200u);
        // The redirect's own body is not part of the answer.
        EXPECT_EQ(response.body, c.body);
    }
}

// HTTPS against a server whose certificate comes from a throwaway authority.
class HttpsSessionTest : public ::testing::Test {
protected:
    // Each case uses its own folder under Temp, so certificate sets do not mix.
    static std::filesystem::path folder(const char* name) {
        return platform::DeviceRoot::resolve(std::string("\\Temp\\certs-") + name);
    }

    // Creates the certificate set, starts a server on it that serves /secure and routes www on
    // port 443 to it. The CA variable is left unset here, so each test chooses whether to trust
    // the authority.
    void serve(const TestCertificates::Options& options, const char* name) {
        ASSERT_TRUE(TestCertificates::create(folder(name), options, certs_));
        server_ = std::make_unique<LoopbackServer>(certs_.certificateFile, certs_.keyFile);
        server_->server().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("secret", "text/plain");
        });
        ASSERT_TRUE(server_->start());
        std::string value =
            "www.orvella.localhost:443:127.0.0.1:" + std::to_string(server_->port());
        setenv("ORVELLA_CONNECT_TO", value.c_str(), 1);
    }

    void TearDown() override {
        unsetenv("ORVELLA_CONNECT_TO");
        unsetenv("ORVELLA_CA_FILE");
    }

    platform::HttpResponse fetch() {
        platform::HttpRequest request;
        request.https = true;
        request.host = "www.orvella.localhost";
        request.port = 443;
        request.path = "secure";
        platform::HttpSession session;
        return session.perform(request);
    }

    TestCertificates certs_;
    std::unique_ptr<LoopbackServer> server_;
};

// Without the extra CA file the test authority is untrusted and fetching fails with the invalid-CA
// error. Setting the variable makes the same server trusted.
TEST_F(HttpsSessionTest, UntrustedIssuerFailsAndTheExtraBundleMakesItTrusted) {
    serve({{"www.orvella.localhost"}, {}, false}, "trusted");
    auto response = fetch();
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetInvalidCa) << response.detail;

    setenv("ORVELLA_CA_FILE", certs_.caFile.c_str(), 1);
    response = fetch();
    ASSERT_TRUE(response.received) << response.detail;
    EXPECT_EQ(response.body, "secret");
}

// The certificate names only another host, so even with its issuer trusted the name check fails.
TEST_F(HttpsSessionTest, NameMismatchFails) {
    serve({{"other.example"}, {}, false}, "mismatch");
    setenv("ORVELLA_CA_FILE", certs_.caFile.c_str(), 1);
    auto response = fetch();
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetSecCertCnInvalid) << response.detail;
}

TEST_F(HttpsSessionTest, ExpiredCertificateFails) {
    // An expired certificate from a trusted issuer still fails, with the date error.
    serve({{"www.orvella.localhost"}, {}, true}, "expired");
    setenv("ORVELLA_CA_FILE", certs_.caFile.c_str(), 1);
    auto response = fetch();
    EXPECT_FALSE(response.received);
    EXPECT_EQ(response.error, platform::kErrorInternetSecCertDateInvalid) << response.detail;
}

} // namespace
