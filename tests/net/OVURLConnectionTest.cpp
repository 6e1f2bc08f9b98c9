/*
 * Drives OVURLConnection against a local httplib server on the loopback address, using the
 * ORVELLA_CONNECT_TO variable to send the test host's port 80 to the server's port. Requests
 * return at once; each outcome is later delivered to a Recorder on the main thread, so every test
 * pumps MainLoop::runUntil until the outcomes it expects have arrived. Gate holds "/hold/N"
 * handlers on the server's threads until the test releases them, which lets tests keep workers
 * busy and inspect the worker pool. TearDown opens the gate, waits for all workers to be idle and
 * drains the loop before destroying the connection, so nothing is delivered to a recorder that has
 * gone.
 */
#include "net/OVURLConnection.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/loop/MainLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

// Upper bound, in milliseconds, for each main-loop wait; a test that runs out of time fails on its
// ASSERT instead of hanging.
constexpr int kWaitMs = 20000;

// Records every outcome it is handed, and checks it arrives on the main thread.
class Recorder : public OVURLConnectionDelegate {
public:
    struct Outcome {
        std::string kind; // "status", "text", "data", "error"
        uint32_t status = 0;
        uint32_t error = 0;
        std::string body;
        // Set for a data callback with a null pointer, as a download gives. body then holds
        // "announced " and the length instead of bytes.
        bool nullData = false;
        OVObject* context = nullptr;
        bool onMainThread = false;
    };
    std::vector<Outcome> outcomes;
    // Captured when the recorder is constructed, which happens on the test's own thread;
    // deliveries are compared against it.
    std::thread::id mainThread = std::this_thread::get_id();

    void onStatus(uint32_t status, OVObject* context) {
        add({"status", status, 0, "", false, context});
    }
    void onText(const char16_t* text, uint32_t status, OVObject* context) {
        // Going through a char16_t pointer cuts the text at the first NUL, which is why the /bin
        // bytes come back as "a" through this path.
        add({"text", status, 0, OVString::copy(text)->utf8(), false, context});
    }
    void onBody(std::string_view body, uint32_t status, OVObject* context) {
        // The string_view keeps every byte, embedded NULs included.
        add({"body", status, 0, std::string(body), false, context});
    }
    void onData(const uint8_t* data, const uint32_t* length, uint32_t status, OVObject* context) {
        // With a null data pointer only *length is read; the test for downloads expects it to hold
        // the server's announced length.
        add({"data", status, 0,
             data ? std::string(reinterpret_cast<const char*>(data), *length)
                  : "announced " + std::to_string(*length),
             data == nullptr, context});
    }
    void onError(uint32_t error, OVObject* context) {
        add({"error", 0, error, "", false, context});
    }

private:
    void add(Outcome outcome) {
        // Records whether the delivering thread is the one that built the recorder.
        outcome.onMainThread = std::this_thread::get_id() == mainThread;
        outcomes.push_back(std::move(outcome));
    }
};

// Wraps a Recorder member so it can be passed as a success or error callback.
#define CB(member) OVURLConnection::callback(&Recorder::member)

OVAutoPtr<OVString> s(const char* text) {
    return OVString::fromNarrow(text);
}

// Lets a test hold answers back until it releases them, one request at a time.
class Gate {
public:
    // Called on a server thread when a held handler begins. Tests poll arrived() to know how many
    // requests are being held.
    void arrive() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_;
        changed_.notify_all();
    }
    void waitFor(int ticket) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Wakes when this ticket is released or the whole gate is opened. Released tickets are
        // never cleared, so a ticket released before its handler arrives does not block.
        changed_.wait(lock, [&] { return released_.count(ticket) != 0 || open_; });
    }
    void release(int ticket) {
        std::lock_guard<std::mutex> guard(mutex_);
        released_[ticket] = true;
        changed_.notify_all();
    }
    // Releases every ticket, present and future. TearDown calls this so no handler stays blocked
    // while workers are waited on.
    void open() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int arrived() {
        std::lock_guard<std::mutex> guard(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, bool> released_;
    int arrived_ = 0;
    bool open_ = false;
};

class OVURLConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& http = server_.server();
        // Echoes the target, the User-Agent and X-A so tests can see the path, the query and the
        // headers that were sent. hits_ is atomic because handlers run on the server's threads.
        http.Get("/hello", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            response.set_content("hello " + request.target + " " +
                                     request.get_header_value("User-Agent") + " " +
                                     request.get_header_value("X-A"),
                                 "text/plain");
        });
        http.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("posted " + request.body, "text/plain");
        });
        http.Get("/bin", [](const httplib::Request&, httplib::Response& response) {
            // Four bytes with an embedded NUL and a 0xFF byte tell apart the paths that keep every
            // byte from those that read text.
            response.set_content(std::string("a\0b\xFF", 4), "application/octet-stream");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body>Not Found</body></html>", "text/html");
        });
        http.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "text/plain");
        });
        http.Get("/login", [](const httplib::Request&, httplib::Response& response) {
            // Two Set-Cookie headers, the second with a Domain attribute; the cookie test expects
            // both to be stored.
            response.set_header("Set-Cookie", "A=MTIz; Path=/");
            response.set_header("Set-Cookie", "XB=other; Domain=orvella.localhost; Path=/");
            response.set_content("ok", "text/plain");
        });
        http.Get("/auth", [](const httplib::Request& request, httplib::Response& response) {
            std::string auth = request.has_header("VUZ-Authorization")
                                   ? request.get_header_value("VUZ-Authorization")
                                   : "none";
            response.set_content(request.get_header_value("Host") + " " + auth, "text/plain");
        });
        http.Get("/stay", [](const httplib::Request&, httplib::Response& response) {
            // A relative redirect stays on the same host. The one below sends the client to a
            // different host name.
            response.set_redirect("/auth");
        });
        http.Get("/away", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://images.orvella.localhost/auth");
        });
        http.Get("/cookies", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        });
        // The digits of the path are the ticket the handler waits for, so "/hold/3" answers only
        // once ticket 3 is released or the gate opens.
        http.Get(R"(/hold/(\d+))",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     gate_.arrive();
                     gate_.waitFor(std::stoi(request.matches[1]));
                     response.set_content("held " + std::string(request.matches[1]), "text/plain");
                 });
        ASSERT_TRUE(server_.start());
        std::string port = std::to_string(server_.port());
        std::string route = "www.orvella.localhost:80:127.0.0.1:" + port;
        // Route format "host:port:address:port". The HTTPS and redirect tests change the variable
        // after the connection exists and their requests follow the new value, so it is consulted
        // at request time.
        setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
        connection_ = std::make_unique<OVURLConnection>();
    }

    void TearDown() override {
        // Opening the gate first lets held handlers answer; otherwise workers would stay busy and
        // the idle wait would run out.
        gate_.open();
        // Deliver what is still queued while the recorder is alive, then end the workers.
        platform::MainLoop::runUntil([this] { return allIdle(); }, kWaitMs);
        platform::MainLoop::drain();
        // The connection is destroyed here, before the recorder member, so no worker outlives the
        // object it delivers to.
        connection_.reset();
        // The variables are cleared so a later test does not inherit this test's routes or
        // certificate file.
        unsetenv("ORVELLA_CONNECT_TO");
        unsetenv("ORVELLA_CA_FILE");
    }

    bool allIdle() const { return connection_->idleThreadCount() == connection_->threadCount(); }

    // count is the total number of outcomes, not how many more to wait for.
    bool waitForOutcomes(size_t count) {
        return platform::MainLoop::runUntil([&] { return recorder_.outcomes.size() >= count; },
                                            kWaitMs);
    }

    // Waits until every worker is idle again and everything posted has been delivered.
    void settle() {
        // Waiting for idle workers alone is not enough: outcomes they posted are delivered only
        // when drain runs the main loop.
        ASSERT_TRUE(platform::MainLoop::runUntil([this] { return allIdle(); }, kWaitMs));
        platform::MainLoop::drain();
    }

    OVAutoPtr<OVString> www_ = s("www.orvella.localhost");
    LoopbackServer server_;
    Gate gate_;
    std::atomic<int> hits_{0};
    Recorder recorder_;
    std::unique_ptr<OVURLConnection> connection_;
};

// A text answer for a reader of bytes arrives as the body itself: every byte, on the
// main thread, whichever way the request was made.
TEST_F(OVURLConnectionTest, ATextBodyArrivesAsItsOwnBytes) {
    auto url = s("http://www.orvella.localhost/hello");
    auto echo = s("echo");
    auto bin = s("/bin");
    auto body = s("a=\xC3\xA9");
    auto context = OVMake<OVInteger>(7);
    OVURLConnection& c = *connection_;
    // The "posted" reply shows this went to the POST handler with the body attached. A path given
    // as "echo" and one given as "/bin" both reach their routes, so a leading slash is optional.
    ASSERT_TRUE(c.requestTextBody(url.get(), www_.get(), echo.get(), nullptr, nullptr, 3, 1,
                                  body.get(), context.get(), &recorder_, CB(onBody), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    auto binURL = s("http://www.orvella.localhost/bin");
    ASSERT_TRUE(
        c.getTextBodyForURL(binURL.get(), nullptr, nullptr, &recorder_, CB(onBody), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(2));
    ASSERT_TRUE(c.getText(url.get(), www_.get(), bin.get(), nullptr, nullptr, 3, nullptr,
                          &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(3));

    const auto& o = recorder_.outcomes;
    EXPECT_EQ(o[0].kind, "body");
    EXPECT_EQ(o[0].body, "posted a=\xC3\xA9");
    EXPECT_EQ(o[0].status, 200u);
    EXPECT_EQ(o[0].context, context.get());
    EXPECT_TRUE(o[0].onMainThread);
    EXPECT_EQ(o[1].kind, "body");
    EXPECT_EQ(o[1].body, std::string("a\0b\xFF", 4));
    // The same bytes as text stop at the NUL, as before.
    EXPECT_EQ(o[2].kind, "text");
    // The same four bytes read as text end at the NUL, while the body path above kept all four.
    EXPECT_EQ(o[2].body, "a");
}

TEST_F(OVURLConnectionTest, EveryResultKindReachesItsCallbackOnTheMainThread) {
    auto url = s("http://www.orvella.localhost/hello");
    auto path = s("hello");
    auto context = OVMake<OVInteger>(7);
    OVURLConnection& c = *connection_;
    // One call of each result kind is made in turn, each waited for before the next, so the
    // outcomes sit in call order at indices 0 to 4.
    ASSERT_TRUE(c.requestStatus(url.get(), www_.get(), path.get(), nullptr, 3, context.get(),
                                &recorder_, CB(onStatus), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    ASSERT_TRUE(c.getText(url.get(), www_.get(), path.get(), nullptr, nullptr, 3, context.get(),
                          &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(2));
    auto bin = s("/bin");
    ASSERT_TRUE(c.getBytes(url.get(), www_.get(), bin.get(), nullptr, 3, context.get(), &recorder_,
                           CB(onData), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(3));
    auto file = s("\\Temp\\download-test.bin");
    // The download writes to a device path and reports through onData with a null pointer, checked
    // below together with the file's contents.
    ASSERT_TRUE(c.download(url.get(), www_.get(), bin.get(), nullptr, 3, file.get(), context.get(),
                           &recorder_, CB(onData), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(4));
    auto body = s("a=\xC3\xA9");
    auto echo = s("echo");
    ASSERT_TRUE(c.postText(url.get(), www_.get(), echo.get(), nullptr, nullptr, 3, body.get(),
                           nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(5));

    const auto& o = recorder_.outcomes;
    EXPECT_EQ(o[0].kind, "status");
    EXPECT_EQ(o[0].status, 200u);
    EXPECT_EQ(o[1].kind, "text");
    // The User-Agent is sent by the connection itself; X-A was not sent, so the reply ends with a
    // blank.
    EXPECT_EQ(o[1].body, "hello /hello ##_unknown_unknown_unknown_winmo_en_1.0.154_ORV000 ");
    EXPECT_EQ(o[2].kind, "data");
    EXPECT_EQ(o[2].body, std::string("a\0b\xFF", 4));
    EXPECT_EQ(o[3].kind, "data");
    EXPECT_TRUE(o[3].nullData);
    // A download reports the length the server announced, to be checked against the file.
    EXPECT_EQ(o[3].body, "announced 4");
    EXPECT_EQ(o[3].status, 200u);
    std::ifstream saved(platform::DeviceRoot::resolve("\\Temp\\download-test.bin"),
                        std::ios::binary);
    std::stringstream content;
    content << saved.rdbuf();
    EXPECT_EQ(content.str(), std::string("a\0b\xFF", 4));
    EXPECT_EQ(o[4].body, "posted a=\xC3\xA9");
    // Only the first four calls pass the context; postText passed a null one.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(o[i].context, context.get()) << i;
    }
    for (const auto& outcome : o) {
        EXPECT_TRUE(outcome.onMainThread);
    }
}

// A 404 page arrives through the text callback with its status and body; only failures to get any
// answer go to the error callback.
TEST_F(OVURLConnectionTest, NotFoundPageIsASuccessWithItsStatus) {
    auto url = s("http://www.orvella.localhost/missing");
    auto path = s("missing");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), path.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(recorder_.outcomes[0].kind, "text");
    EXPECT_EQ(recorder_.outcomes[0].status, 404u);
    EXPECT_EQ(recorder_.outcomes[0].body, "<html><body>Not Found</body></html>");
}

TEST_F(OVURLConnectionTest, EmptyBodyIsAnEmptySuccess) {
    auto url = s("http://www.orvella.localhost/empty");
    auto path = s("empty");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), path.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(connection_->getBytes(url.get(), www_.get(), path.get(), nullptr, 3, nullptr,
                                      &recorder_, CB(onData), CB(onError)));
    // Both the text and the bytes path report an empty body as status 200, not as an error.
    ASSERT_TRUE(waitForOutcomes(2));
    for (const auto& outcome : recorder_.outcomes) {
        EXPECT_NE(outcome.kind, "error");
        EXPECT_EQ(outcome.body, "");
        EXPECT_EQ(outcome.status, 200u);
    }
}

TEST_F(OVURLConnectionTest, ByUrlRequestsIgnoreThePortAndKeepPathAndQuery) {
    // The URL names port 8080, yet the request still reaches the server through the port 80 route,
    // and the path and query, %20 included, reach it unchanged.
    auto url = s("http://www.orvella.localhost:8080/hello?x=1&y=%20");
    ASSERT_TRUE(connection_->getTextForURL(url.get(), nullptr, nullptr, &recorder_, CB(onText),
                                           CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(recorder_.outcomes[0].body.rfind("hello /hello?x=1&y=%20 ", 0), 0u)
        << recorder_.outcomes[0].body;
}

TEST_F(OVURLConnectionTest, UnsplittableUrlIsRefusedWithoutAnyCallback) {
    // These addresses are refused synchronously: the calls return false, no callback ever runs and
    // no worker is created, which threadCount 0 confirms.
    for (const char* bad : {"not a url", "", "ftp://www.orvella.localhost/x", "/relative"}) {
        auto url = s(bad);
        EXPECT_FALSE(connection_->getTextForURL(url.get(), nullptr, nullptr, &recorder_, CB(onText),
                                                CB(onError)))
            << bad;
        EXPECT_FALSE(connection_->sendGetForURL(url.get(), nullptr)) << bad;
    }
    EXPECT_FALSE(connection_->getBytesForURL(nullptr, nullptr, nullptr, &recorder_, CB(onData),
                                             CB(onError)));
    settle();
    EXPECT_TRUE(recorder_.outcomes.empty());
    EXPECT_EQ(connection_->threadCount(), 0u);
}

TEST_F(OVURLConnectionTest, EmptyUrlFailsWithErrorZero) {
    auto empty = s("");
    auto path = s("hello");
    // An empty URL with a host and path is accepted, then fails asynchronously with error 0
    // without ever reaching the server.
    ASSERT_TRUE(connection_->getText(empty.get(), www_.get(), path.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(recorder_.outcomes[0].kind, "error");
    EXPECT_EQ(recorder_.outcomes[0].error, 0u);
    EXPECT_EQ(hits_.load(), 0);
}

TEST_F(OVURLConnectionTest, HeadersAreSentAndBadLinesSkipped) {
    auto url = s("http://www.orvella.localhost/hello");
    auto path = s("hello");
    // The line without a colon must not stop the request; the reply shows "X-A: one" arrived. The
    // name carrying CR and LF is passed through the argument list.
    auto headers = s("not a header\r\nX-A: one\r\n");
    auto list = OVMake<OVArguments>();
    list->add(u"X-Bad\r\nInjected", u"1");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), path.get(), headers.get(), list.get(),
                                     3, nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_EQ(recorder_.outcomes[0].body,
              "hello /hello ##_unknown_unknown_unknown_winmo_en_1.0.154_ORV000 one");
}

TEST_F(OVURLConnectionTest, NoneRequestsCallNothing) {
    auto url = s("http://www.orvella.localhost/hello");
    auto path = s("hello");
    // sendGet and sendPost take no delegate, so no outcome can be delivered for them, even for a
    // host that cannot be reached.
    ASSERT_TRUE(connection_->sendGet(url.get(), www_.get(), path.get(), nullptr, 3));
    auto body = s("x=1");
    auto echo = s("echo");
    ASSERT_TRUE(connection_->sendPost(url.get(), www_.get(), echo.get(), nullptr, 3, body.get()));
    // Also when the server cannot be reached at all.
    auto nowhere = s("nowhere.invalid");
    auto nowhereUrl = s("http://nowhere.invalid/x");
    ASSERT_TRUE(connection_->sendGet(nowhereUrl.get(), nowhere.get(), path.get(), nullptr, 3));
    // Only the "/hello" GET counts hits, so 1 means it arrived; settle then waits for the POST and
    // the unreachable request to finish too.
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return hits_.load() == 1; }, kWaitMs));
    settle();
    EXPECT_TRUE(recorder_.outcomes.empty());
}

TEST_F(OVURLConnectionTest, TheAuthorizationHeaderDoesNotFollowARedirectToAnotherHost) {
    // One server stands for both hosts.
    std::string port = std::to_string(server_.port());
    // Both host names are routed to the same server, so its "/auth" reply's Host header shows
    // which host was reached.
    std::string routes = "www.orvella.localhost:80:127.0.0.1:" + port +
                         ",images.orvella.localhost:80:127.0.0.1:" + port;
    setenv("ORVELLA_CONNECT_TO", routes.c_str(), 1);
    auto headers = s("VUZ-Authorization: tok123\r\n");
    for (const char* address :
         {"http://www.orvella.localhost/stay", "http://www.orvella.localhost/away"}) {
        ASSERT_TRUE(connection_->getTextForURL(s(address).get(), headers.get(), nullptr, &recorder_,
                                               CB(onText), CB(onError)));
        // Each address is waited for before the next is sent, keeping the two outcomes in call
        // order.
        ASSERT_TRUE(waitForOutcomes(recorder_.outcomes.size() + 1));
    }
    const auto& o = recorder_.outcomes;
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].body, "www.orvella.localhost tok123");
    // After the redirect to the other host the reply shows "none", so the authorization header was
    // not sent there.
    EXPECT_EQ(o[1].body, "images.orvella.localhost none");
}

TEST_F(OVURLConnectionTest, RefusedConnectionIsATransportFailure) {
    // A local port whose connections are refused; a port of 0 would mean none could be set up, so
    // the test stops there.
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    int deadPort = refusing.port();
    std::string route = "www.orvella.localhost:80:127.0.0.1:" + std::to_string(deadPort);
    setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
    auto url = s("http://www.orvella.localhost/hello");
    auto path = s("hello");
    auto context = OVMake<OVInteger>(1);
    auto file = s("\\Temp\\refused.bin");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), path.get(), nullptr, nullptr, 3,
                                     context.get(), &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(connection_->download(url.get(), www_.get(), path.get(), nullptr, 3, file.get(),
                                      nullptr, &recorder_, CB(onData), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(2));
    // The text request and the download both end with the same error code, not with a status.
    for (const auto& outcome : recorder_.outcomes) {
        EXPECT_EQ(outcome.kind, "error");
        EXPECT_EQ(outcome.error, 0x80072EFDu); // cannot connect (12029)
    }
    // The two run on two workers: either may finish first.
    EXPECT_TRUE(recorder_.outcomes[0].context == context.get() ||
                recorder_.outcomes[1].context == context.get());
}

TEST_F(OVURLConnectionTest, ThreadsGrowForConcurrentRequestsAndTheLastFreedIsReusedFirst) {
    // Logging at Debug level goes to a file of this test's own, so the "New thread" and "Reuse
    // thread" lines can be counted at the end.
    auto logPath = platform::DeviceRoot::resolve("\\Temp\\pool-test.log");
    std::filesystem::remove(logPath);
    OVLogFile log(logPath);
    gLogURLConnection->setFile(&log);
    gLogURLConnection->setLevel(OVMake<OVInteger>(OVLog::Debug));

    auto url = s("http://www.orvella.localhost/hold");
    std::vector<OVAutoPtr<OVString>> paths;
    for (int i = 1; i <= 4; ++i) {
        paths.push_back(s(("hold/" + std::to_string(i)).c_str()));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(connection_->getText(url.get(), www_.get(), paths[i].get(), nullptr, nullptr, 3,
                                         nullptr, &recorder_, CB(onText), CB(onError)));
    }
    // Three held requests give three workers right after the calls return, before any answer.
    EXPECT_EQ(connection_->threadCount(), 3u);
    // Waiting until all three handlers are held guarantees all three workers are busy at once.
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return gate_.arrived() == 3; }, kWaitMs));
    // Releasing in order and waiting each time for the outcome and the idle count makes the idle
    // list's order follow the release order, so the worker of request 3 ends up at its back.
    for (int i = 1; i <= 3; ++i) {
        gate_.release(i);
        ASSERT_TRUE(waitForOutcomes(static_cast<size_t>(i)));
        ASSERT_TRUE(platform::MainLoop::runUntil(
            [&] { return connection_->idleThreadCount() == static_cast<size_t>(i); }, kWaitMs));
    }
    const OVURLConnection::ThreadData* lastFreed = connection_->idleThreads().back();

    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), paths[3].get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    // The server holds the fourth answer until the pool has been looked at: released
    // earlier, a quick worker could be back in the idle list before the check.
    auto idle = connection_->idleThreads();
    EXPECT_EQ(connection_->threadCount(), 3u);
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_NE(idle[0], lastFreed);
    EXPECT_NE(idle[1], lastFreed);
    gate_.release(4);
    ASSERT_TRUE(waitForOutcomes(4));
    settle();
    // Once the fourth request is done, that same worker is again the most recently freed.
    EXPECT_EQ(connection_->idleThreads().back(), lastFreed);
    EXPECT_EQ(recorder_.outcomes[3].body, "held 4");

    // The logger goes back to the shared file before the local log object goes out of scope at the
    // end of the test.
    gLogURLConnection->setFile(&OVLogFile::shared());
    std::ifstream in(logPath);
    std::string line;
    int created = 0, reused = 0;
    while (std::getline(in, line)) {
        created += line.find("New thread") != std::string::npos;
        reused += line.find("Reuse thread") != std::string::npos;
    }
    // Three workers were created and one was reused, matching a pool that grows only when no idle
    // worker exists.
    EXPECT_EQ(created, 3);
    EXPECT_EQ(reused, 1);
}

// Starts the next request from each callback, as the client chains its calls, and notes
// how the pool looks while a callback runs.
class Chain : public OVURLConnectionDelegate {
public:
    Chain(OVURLConnection* connection, int length) : connection_(connection), left_(length) {}

    bool start() {
        return connection_->getText(url_.get(), host_.get(), path_.get(), nullptr, nullptr, 3,
                                    nullptr, this, OVURLConnection::callback(&Chain::onText),
                                    OVURLConnection::callback(&Chain::onError));
    }
    // Any status other than 200 counts as a failed link of the chain.
    void onText(const char16_t*, uint32_t status, OVObject*) { next(status == 200); }
    void onError(uint32_t, OVObject*) { next(false); }

    int done = 0;
    int failed = 0;
    size_t mostThreads = 0;
    // Callbacks that ran while a worker was still out of the pool.
    int busyWorkerSeen = 0;

private:
    // Runs inside each callback. It records the largest pool size seen and whether any worker was
    // still busy, then starts the next request until left_ reaches 0; a start that fails counts as
    // a failure and ends the chain.
    void next(bool ok) {
        ++done;
        failed += ok ? 0 : 1;
        mostThreads = std::max(mostThreads, connection_->threadCount());
        busyWorkerSeen += connection_->idleThreadCount() != connection_->threadCount();
        // With a length of 200, the test's own start plus 199 started from callbacks makes 200
        // requests, matching done and hits_ below.
        if (--left_ > 0 && !start()) {
            ++failed;
            left_ = 0;
        }
    }

    OVURLConnection* connection_;
    int left_;
    OVAutoPtr<OVString> url_ = s("http://www.orvella.localhost/hello");
    OVAutoPtr<OVString> host_ = s("www.orvella.localhost");
    OVAutoPtr<OVString> path_ = s("hello");
};

// The worker is back in the pool before its callback runs, so a chain of requests, each
// started from the previous one's callback, keeps to one thread.
TEST_F(OVURLConnectionTest, RequestsChainedFromCallbacksKeepToOneWorker) {
    // A chain this long would need a second worker as soon as one callback ran before its worker
    // was back in the pool.
    constexpr int kLength = 200;
    Chain chain(connection_.get(), kLength);
    ASSERT_TRUE(chain.start());
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return chain.done == kLength; }, kWaitMs));
    EXPECT_EQ(chain.failed, 0);
    EXPECT_EQ(chain.busyWorkerSeen, 0);
    EXPECT_EQ(chain.mostThreads, 1u);
    EXPECT_EQ(hits_.load(), kLength);
}

TEST_F(OVURLConnectionTest, CookiesAreKeptReadAndCleared) {
    auto url = s("http://www.orvella.localhost/login");
    auto login = s("login");
    auto show = s("cookies");
    auto site = s("http://www.orvella.localhost");
    // Clearing first matters because earlier requests may already have left cookies for the site.
    connection_->clearCookies(site.get());
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), login.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(1));
    // Cookies are looked up by site and name; the https form of the same host returns the same
    // value.
    EXPECT_EQ(connection_->getCookie(site.get(), s("A").get())->utf8(), "MTIz");
    // Whole names only: "B" is not the end of "XB".
    EXPECT_EQ(connection_->getCookie(site.get(), s("B").get())->utf8(), "");
    EXPECT_EQ(connection_->getCookie(site.get(), s("XB").get())->utf8(), "other");
    EXPECT_EQ(
        connection_->getCookie(s("https://www.orvella.localhost").get(), s("A").get())->utf8(),
        "MTIz");

    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), show.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(2));
    // The stored cookies go out together, in this order, on the next request to the host.
    EXPECT_EQ(recorder_.outcomes[1].body, "A=MTIz; XB=other");

    // clearCookies returns a count; a second clear on the emptied store returns 0.
    EXPECT_EQ(connection_->clearCookies(site.get()), 4u);
    EXPECT_EQ(connection_->getCookie(site.get(), s("A").get())->utf8(), "");
    EXPECT_EQ(connection_->getCookie(site.get(), s("XB").get())->utf8(), "");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), show.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(waitForOutcomes(3));
    EXPECT_EQ(recorder_.outcomes[2].body, "");
    EXPECT_EQ(connection_->clearCookies(site.get()), 0u);
}

TEST_F(OVURLConnectionTest, DestroyingTheConnectionEndsBusyWorkers) {
    auto url = s("http://www.orvella.localhost/hold/99");
    auto path = s("hold/99");
    ASSERT_TRUE(connection_->getText(url.get(), www_.get(), path.get(), nullptr, nullptr, 3,
                                     nullptr, &recorder_, CB(onText), CB(onError)));
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return gate_.arrived() == 1; }, kWaitMs));
    // The worker is still waiting for its held answer; destroying the connection must not wait for
    // the server.
    connection_.reset(); // joins the worker, which gives up its exchange
    // The gate is opened only after the connection is gone, so the held handler returns and the
    // server can stop.
    gate_.open();
    platform::MainLoop::drain();
    // The record was meant for the destroyed connection: nobody delivers it.
    EXPECT_TRUE(recorder_.outcomes.empty());
    // A new connection is made so TearDown still has one to check for idle workers.
    connection_ = std::make_unique<OVURLConnection>();
}

// A handler that destroys a connection while that connection's worker is handing over its
// outcome: the handler runs with nothing held, so the worker's post goes through and the
// destructor's join returns.
class ConnectionDestroyer : public OVURLConnectionDelegate {
public:
    ConnectionDestroyer(Gate& gate, std::unique_ptr<OVURLConnection>& victim)
        : gate_(gate), victim_(victim) {}
    // Runs on the main thread. Releasing ticket 1 lets the victim's held request answer, the pause
    // gives its worker time to start posting, and only then is the victim destroyed from inside
    // this callback.
    void onBody(std::string_view, uint32_t, OVObject*) {
        gate_.release(1);
        // Long enough for the victim's worker to finish its exchange and start posting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        victim_.reset();
        destroyed = true;
    }
    void onError(uint32_t, OVObject*) {}
    bool destroyed = false;

private:
    Gate& gate_;
    std::unique_ptr<OVURLConnection>& victim_;
};

TEST_F(OVURLConnectionTest, AHandlerMayDestroyAConnectionWhoseWorkerIsPosting) {
    // A hang here is the failure: a watchdog ends the program instead of waiting for ctest.
    std::atomic<bool> finished{false};
    // Checks every 100 ms for up to 300 checks, about 30 seconds. If the test has not finished by
    // then, std::_Exit ends the program without running destructors or joining threads that may be
    // stuck.
    std::thread watchdog([&finished] {
        for (int i = 0; i < 300 && !finished.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!finished.load()) {
            std::fprintf(stderr, "deadlock: the connection's worker never finished posting\n");
            std::_Exit(1);
        }
    });
    // The victim is a separate connection whose request is held by the gate until the destroyer's
    // callback releases it.
    auto victim = std::make_unique<OVURLConnection>();
    ConnectionDestroyer destroyer(gate_, victim);
    auto held = s("http://www.orvella.localhost/hold/1");
    ASSERT_TRUE(victim->getTextBodyForURL(held.get(), nullptr, nullptr, &recorder_, CB(onBody),
                                          CB(onError)));
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return gate_.arrived() == 1; }, kWaitMs));
    auto hello = s("http://www.orvella.localhost/hello");
    // The fixture's own connection fetches "/hello", whose outcome runs the destroyer's callback.
    ASSERT_TRUE(
        connection_->getTextBodyForURL(hello.get(), nullptr, nullptr, &destroyer,
                                       OVURLConnection::callback(&ConnectionDestroyer::onBody),
                                       OVURLConnection::callback(&ConnectionDestroyer::onError)));
    EXPECT_TRUE(platform::MainLoop::runUntil([&] { return destroyer.destroyed; }, kWaitMs));
    platform::MainLoop::drain();
    // finished is set before the join, so the watchdog stops at its next check instead of running
    // out its time.
    finished = true;
    watchdog.join();
    // The victim has been destroyed, and its outcome never reached the recorder.
    EXPECT_FALSE(victim);
    // The destroyed connection's outcome is delivered to nobody.
    EXPECT_TRUE(recorder_.outcomes.empty());
}

class OVURLConnectionHttpsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Only waits for the workers and drains; unlike the other fixture there is no gate to
        // open, and the connection is a plain member.
        platform::MainLoop::runUntil(
            [this] { return connection_.idleThreadCount() == connection_.threadCount(); }, kWaitMs);
        platform::MainLoop::drain();
        unsetenv("ORVELLA_CONNECT_TO");
        unsetenv("ORVELLA_CA_FILE");
    }
    Recorder recorder_;
    OVURLConnection connection_;
};

TEST_F(OVURLConnectionHttpsTest, UntrustedCertificateFailsAndTheTrustedAuthoritySucceeds) {
    TestCertificates certs;
    // Certificates are created under a device folder; the server is given the certificate and key
    // files, and the CA file is set only later.
    ASSERT_TRUE(TestCertificates::create(platform::DeviceRoot::resolve("\\Temp\\conn-certs"),
                                         {{"www.orvella.localhost"}, {}, false}, certs));
    LoopbackServer server(certs.certificateFile, certs.keyFile);
    server.server().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(server.start());
    // HTTPS requests go to port 443, so only that port is routed to the server.
    std::string route = "www.orvella.localhost:443:127.0.0.1:" + std::to_string(server.port());
    setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);

    auto url = s("https://www.orvella.localhost/secure");
    ASSERT_TRUE(connection_.getTextForURL(url.get(), nullptr, nullptr, &recorder_, CB(onText),
                                          CB(onError)));
    ASSERT_TRUE(
        platform::MainLoop::runUntil([&] { return recorder_.outcomes.size() == 1; }, kWaitMs));
    EXPECT_EQ(recorder_.outcomes[0].kind, "error");
    // With no CA file set, the server's certificate is rejected and the request ends in the error
    // callback.
    EXPECT_EQ(recorder_.outcomes[0].error, 0x80072F0Du); // invalid authority (12045)

    // The same connection, after the variable is set, succeeds on its next request, so the CA file
    // is looked up per request.
    setenv("ORVELLA_CA_FILE", certs.caFile.c_str(), 1);
    ASSERT_TRUE(connection_.getTextForURL(url.get(), nullptr, nullptr, &recorder_, CB(onText),
                                          CB(onError)));
    ASSERT_TRUE(
        platform::MainLoop::runUntil([&] { return recorder_.outcomes.size() == 2; }, kWaitMs));
    EXPECT_EQ(recorder_.outcomes[1].kind, "text");
    EXPECT_EQ(recorder_.outcomes[1].body, "secret");
}

// Each expected value keeps the low 16 bits of the code under 0x8007. For example 12029 is 0x2EFD,
// giving 0x80072EFD, and 0x12345678 gives 0x80075678. As the cases show, 0 stays 0 and 0x80004005
// passes through unchanged.
TEST(OVURLConnectionErrorTest, HresultForm) {
    struct Case {
        uint32_t code;
        uint32_t expected;
    } cases[] = {{0, 0},          {12029, 0x80072EFD},      {12002, 0x80072EE2},
                 {8, 0x80070008}, {0x80004005, 0x80004005}, {0x12345678, 0x80075678}};
    for (const Case& c : cases) {
        EXPECT_EQ(OVURLConnection::hresultFromError(c.code), c.expected) << c.code;
    }
}

} // namespace
