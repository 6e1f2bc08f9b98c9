#pragma once

#include "model/OVAccountState.h"
#include "model/OVStation.h"
#include "tests/e2e/E2EDriver.h"
#include "tests/support/ServiceProcess.h"

#include <vector>

// The whole client for a benchmark: the headless program in this process, signed in with
// the Plus demo account against a real orvella-service in another process. One at a time
// per process.
class BenchListener {
public:
    explicit BenchListener(int trackSeconds);
    BenchListener(const BenchListener&) = delete;
    BenchListener& operator=(const BenchListener&) = delete;

    bool ready() const { return ready_; }
    OVAccountState* account();
    std::vector<OVAutoPtr<OVStation>> stations();
    E2EDriver& driver() { return driver_; }
    testsupport::ServiceProcess& service() { return service_; }

    // The client keeps its files under a device root read at static initialisation: a
    // benchmark program calls this first in main(); it starts the program again with a
    // device root inside the working folder (and the given audio sink, unless one is set)
    // rather than in the user's home. Returns only when that is already done.
    static void restartWithDeviceRoot(char** argv, const char* name, const char* sink);

    // A number from /proc/self/status ("VmRSS", "VmHWM" in KiB, "Threads"); -1 when absent.
    static long statusField(const char* name);
    // The process's open file descriptors.
    static long openDescriptors();

private:
    testsupport::ServiceProcess service_;
    E2EDriver driver_;
    bool ready_ = false;
};
