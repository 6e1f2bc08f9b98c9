#pragma once

// A web-service client talking to a real orvella-service, with an observer that records
// every notification of the endpoint groups as the main loop delivers it.
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "model/OVAccountState.h"
#include "net/OVServiceDomains.h"
#include "net/OVURLConnection.h"
#include "net/OVWebServices.h"
#include "tests/support/ServiceProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace endpointtest {

std::string u8(const OVAutoPtr<OVString>& text);
OVAutoPtr<OVString> str(const char16_t* text);

// One notification as an observer received it.
struct Received {
    uint32_t id;
    OVAutoPtr<OVObject> argument;
    // The argument's value when it is an OVInteger.
    int32_t code() const;
};

class EndpointTest : public ::testing::Test, public OVNotificationDelegate {
protected:
    // One service per test program; every test starts from its reset state.
    static testsupport::ServiceProcess& service();

    void SetUp() override;
    void TearDown() override;

    void record(uint32_t id, OVObject* argument);

    // Runs the main loop until count notifications have arrived in all (false on time-out).
    bool waitForNotifications(size_t count);
    // Runs the main loop until every request has been delivered, then a little more, so
    // that a notification posted by mistake would have arrived.
    void settle();
    // The one notification received so far; fails the test unless there is exactly one.
    Received only();

    // The requests the service logged whose target starts with "/" + prefix.
    nlohmann::json requestsTo(const std::string& prefix) const;
    // Runs the main loop until count such requests were logged; returns them.
    nlohmann::json waitForRequests(const std::string& prefix, size_t count);
    static bool hasHeader(const nlohmann::json& request, const std::string& name);
    static std::string header(const nlohmann::json& request, const std::string& name);

    // Signs in and fetches the token; every later request then carries the header.
    void signInWithToken(const char16_t* user, const char16_t* password);
    void signInBasic() { signInWithToken(u"basic@orvella.localhost", u"basic123"); }
    void signInPlus() { signInWithToken(u"plus@orvella.localhost", u"plus1234"); }
    // Fetches the station list (signed in) into the account state.
    void fetchStations();
    OVAutoPtr<OVStation> stationOfKind(int32_t kind, bool withoutPictureAddress = false);

    void fault(const nlohmann::json& fault) const { service().setFault(fault); }

    std::vector<Received> received;
    OVURLConnection connection;
    OVServiceDomains domains;
    OVAutoPtr<OVAccountState> state = OVMake<OVAccountState>();
    OVWebServices services{&connection, &domains, state};
};

} // namespace endpointtest
