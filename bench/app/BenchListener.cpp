/*
 * Brings up a signed-in client for benchmarks and reads process figures from /proc. The
 * constructor starts the service with the given track length and turns ads off with adInterval 0.
 * It launches with cached credentials and waits up to kSignInWaitMs for sign-in. The outcome is
 * kept in ready_ and does not stop construction.
 */
#include "bench/app/BenchListener.h"

#include "app/OVAppStateMachine.h"
#include "model/OVStationCategory.h"
#include "model/OVStationListing.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSignInWaitMs = 30000;

testsupport::ServiceProcess::Options withTracksOf(int seconds) {
    testsupport::ServiceProcess::Options options;
    options.trackSeconds = seconds;
    return options;
}

} // namespace

// The driver is given service_, so service_ must be declared first: members are built in
// declaration order.
BenchListener::BenchListener(int trackSeconds)
    : service_(withTracksOf(trackSeconds)), driver_(service_) {
    service_.configure({{"adInterval", 0}});
    driver_.setCachedCredentials("plus@orvella.localhost", "plus1234");
    driver_.launch();
    ready_ = driver_.waitForSignedIn(kSignInWaitMs);
    driver_.settle();
}

OVAccountState* BenchListener::account() {
    return driver_.controller()->accountState();
}

std::vector<OVAutoPtr<OVStation>> BenchListener::stations() {
    std::vector<OVAutoPtr<OVStation>> out;
    for (const auto& category : *account()->stationListing()->allCategories()) {
        OVAutoPtr<OVStationArray> list = category->stations();
        for (size_t s = 0; list && s < list->count(); ++s) {
            out.push_back((*list)[s]);
        }
    }
    return out;
}

void BenchListener::restartWithDeviceRoot(char** argv, const char* name, const char* sink) {
    // The program started again by execv sees this variable already set and returns here, so the
    // restart happens only once.
    if (std::getenv("ORVELLA_DEVICE_ROOT") != nullptr) {
        return;
    }
    const std::filesystem::path root = std::filesystem::current_path() / "bench-device-root" / name;
    ::setenv("ORVELLA_DEVICE_ROOT", root.c_str(), 1);
    ::setenv("ORVELLA_AUDIO_SINK", sink, 0);
    execv("/proc/self/exe", argv);
    // Reached only when execv failed.
    std::_Exit(1);
}

long BenchListener::statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            // For a line such as "VmRSS:    1234 kB", strtol skips the spaces after the colon and
            // stops at the unit, giving 1234.
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

long BenchListener::openDescriptors() {
    long n = 0;
    std::error_code error;
    // An error opening or advancing the directory ends the count with what was counted so far, so
    // a directory that cannot be opened gives 0.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++n;
    }
    return n;
}
