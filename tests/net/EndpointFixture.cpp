/*
 * Implements the fixture shared by the endpoint tests. One service process serves the whole test
 * program and is reset before each test, and environment variables point the client's connections
 * at it. An observer covering a contiguous span of notification ids appends each delivery to
 * received, and helpers pump the main loop until enough notifications or logged requests have
 * arrived. SetUp must run before any request. TearDown settles the workers before removing the
 * observer, and the sign-in and station helpers clear both received and the service's request log,
 * so a test sees only its own traffic.
 */
#include "tests/net/EndpointFixture.h"

#include "platform/loop/MainLoop.h"

#include <cstdlib>
#include <memory>

namespace endpointtest {

namespace {

// Upper bound, in milliseconds, for every main-loop wait in this fixture; a wait that runs out
// returns false, not an error.
constexpr int kWaitMs = 20000;
// Ids of the endpoint groups: every notification an endpoint may post.
constexpr uint32_t kFirstId = SignUpSuccess;
// The observer is registered for kLastId - kFirstId + 1 consecutive ids starting at kFirstId, so a
// notification whose id falls outside that span is never recorded.
constexpr uint32_t kLastId = UploadLogFailureNetwork;

} // namespace

// A null string prints as "<null>", so an expectation can tell a missing value from an empty one.
std::string u8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : "<null>";
}

OVAutoPtr<OVString> str(const char16_t* text) {
    return OVString::copy(text);
}

// Gives -1 when the argument is null or is not an OVInteger.
int32_t Received::code() const {
    auto* number = dynamic_cast<OVInteger*>(argument.get());
    return number != nullptr ? number->intValue() : -1;
}

// A function-local static: created on the first call, kept until the program exits, and shared by
// every test in the program.
testsupport::ServiceProcess& EndpointTest::service() {
    static std::unique_ptr<testsupport::ServiceProcess> process =
        std::make_unique<testsupport::ServiceProcess>();
    return *process;
}

// The service is reset before its route and certificate file are exported, so no request of this
// test can reach state left by an earlier test. setenv is told to overwrite any earlier value.
void EndpointTest::SetUp() {
    service().reset();
    setenv("ORVELLA_CONNECT_TO", service().connectTo().c_str(), 1);
    setenv("ORVELLA_CA_FILE", service().caFile().c_str(), 1);
    domains.setDomain(str(u"orvella.localhost").get());
    // Cookies live in the process's one cookie store; start every test without any.
    services.clearCookies();
    // Registering here, after the cookie store is cleared, means only notifications caused by this
    // test's own requests can be recorded.
    OVNotificationCenter::defaultCenter()->addObserver(kFirstId, this, &EndpointTest::record,
                                                       kLastId - kFirstId + 1);
}

void EndpointTest::TearDown() {
    // Settling first lets every outstanding request finish and its notification be delivered while
    // the observer is still registered and the fixture is still alive.
    settle();
    OVNotificationCenter::defaultCenter()->removeObserver(kFirstId, this, &EndpointTest::record,
                                                          kLastId - kFirstId + 1);
    services.clearCookies();
}

void EndpointTest::record(uint32_t id, OVObject* argument) {
    // Downloads of other tests' downloaders are not ours to record.
    received.push_back(Received{id, OVAutoPtr<OVObject>(argument)});
}

// count is the total size of received, not how many more to wait for; callers pass the earlier
// size plus the number expected.
bool EndpointTest::waitForNotifications(size_t count) {
    return platform::MainLoop::runUntil([&] { return received.size() >= count; }, kWaitMs);
}

// The first wait ends when no worker is busy. The second pumps the loop for a fixed 50 ms because
// its predicate never holds, and drain then delivers whatever was posted.
void EndpointTest::settle() {
    platform::MainLoop::runUntil(
        [this] { return connection.idleThreadCount() == connection.threadCount(); }, kWaitMs);
    platform::MainLoop::runUntil([] { return false; }, 50);
    platform::MainLoop::drain();
}

// Settling first means a second, unexpected notification is already counted before the size is
// checked. When nothing arrived, the failed expectation is followed by an empty Received with id
// 0.
Received EndpointTest::only() {
    settle();
    EXPECT_EQ(received.size(), 1u);
    if (received.empty()) {
        return Received{0, nullptr};
    }
    return received.front();
}

nlohmann::json EndpointTest::requestsTo(const std::string& prefix) const {
    nlohmann::json matching = nlohmann::json::array();
    for (const auto& request : service().requests()) {
        // rfind with position 0 is a prefix test. For example, the prefix "downloads/" matches the
        // target "/downloads/OrvellaRadio-1.0.154.CAB". A logged request without a "target" member
        // compares as an empty string and never matches.
        if (request.value("target", std::string()).rfind("/" + prefix, 0) == 0) {
            matching.push_back(request);
        }
    }
    return matching;
}

nlohmann::json EndpointTest::waitForRequests(const std::string& prefix, size_t count) {
    nlohmann::json found;
    // The whole log is filtered again on each pass. After a time-out, whatever matched last is
    // returned, which may be fewer than count entries.
    platform::MainLoop::runUntil(
        [&] {
            found = requestsTo(prefix);
            return found.size() >= count;
        },
        kWaitMs);
    return found;
}

bool EndpointTest::hasHeader(const nlohmann::json& request, const std::string& name) {
    // Headers are logged as [name, value] pairs. Names are compared exactly, case included, and
    // at() throws if a request has no "headers" member.
    for (const auto& pair : request.at("headers")) {
        if (pair.at(0).get<std::string>() == name) {
            return true;
        }
    }
    return false;
}

std::string EndpointTest::header(const nlohmann::json& request, const std::string& name) {
    for (const auto& pair : request.at("headers")) {
        if (pair.at(0).get<std::string>() == name) {
            return pair.at(1).get<std::string>();
        }
    }
    return "<none>";
}

// The ASSERTs end only this helper on failure, as googletest fatal assertions do in a void
// function; the calling test goes on unless it checks for a fatal failure. Each step waits for one
// more notification than were there at the start and checks that the last one is the expected
// success.
void EndpointTest::signInWithToken(const char16_t* user, const char16_t* password) {
    size_t before = received.size();
    services.signIn(str(user).get(), str(password).get());
    ASSERT_TRUE(waitForNotifications(before + 1));
    ASSERT_EQ(received.back().id, SignInSuccess);
    services.fetchWSToken();
    ASSERT_TRUE(waitForNotifications(before + 2));
    ASSERT_EQ(received.back().id, WSTokenFetchSuccess);
    // Clearing both records leaves the caller with neither the sign-in notifications nor the
    // sign-in requests.
    received.clear();
    service().clearRequests();
}

void EndpointTest::fetchStations() {
    size_t before = received.size();
    services.fetchStationList();
    ASSERT_TRUE(waitForNotifications(before + 1));
    ASSERT_EQ(received.back().id, StationListFetchSuccess);
    received.clear();
    service().clearRequests();
}

// Every station is visited. A station of the wrong kind, or one whose sid sorts above the current
// pick, is passed over. With withoutPictureAddress set, a station with an image address or a
// description is also passed over. The result is null when no station qualifies.
OVAutoPtr<OVStation> EndpointTest::stationOfKind(int32_t kind, bool withoutPictureAddress) {
    OVAutoPtr<OVStation> found;
    state->stationListing()->stationsById()->forEach(
        [&](std::u16string_view, const OVAutoPtr<OVStation>& station) {
            // The lowest id wins, so that every run picks the same station.
            if (station->kind() != kind || (found && OVString::viewOf(found->sid().get()) <
                                                         OVString::viewOf(station->sid().get()))) {
                return;
            }
            if (withoutPictureAddress && (station->stationImageURL() || station->description())) {
                return;
            }
            found = station;
        });
    return found;
}

} // namespace endpointtest
