#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

// A private message bus: a dbus-daemon child process on a socket in a folder of its own,
// which lets every local client own any name and send anything, and starts nothing on
// demand (no service folders), so a test sees exactly the services it puts there. Ends
// with the object (and with the test program, should that die first).
class BusDaemon {
public:
    BusDaemon();
    ~BusDaemon();
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;

    // False when dbus-daemon is not installed (the tests that need it are skipped).
    bool installed() const { return installed_; }
    bool running() const { return !address_.empty(); }
    // Why the bus is not running.
    const std::string& failure() const { return failure_; }
    const std::string& address() const { return address_; }

private:
    bool start();

    bool installed_ = false;
    std::string failure_;
    std::string address_;
    std::filesystem::path folder_;
    pid_t daemon_ = -1;
};

} // namespace testsupport
