#pragma once

#include <functional>

namespace platform {

// Tells when the machine's network connectivity changes: GIO's network monitor (netlink or
// NetworkManager underneath), watched on the main thread's loop. Watching stops with the
// object.
class NetworkMonitor {
public:
    // changed runs on the main thread with whether a network is now available.
    explicit NetworkMonitor(std::function<void(bool available)> changed);
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    // Whether the desktop currently considers a network available.
    bool available() const;

    // Makes the process's monitor announce a change as the system would, so that a test can
    // show what follows a network coming back without touching the machine's own links.
    static void announceChange(bool available);

private:
    static void onChanged(void* monitor, int available, void* data);

    std::function<void(bool)> changed_;
    void* monitor_ = nullptr;
    unsigned long handler_ = 0;
};

} // namespace platform
