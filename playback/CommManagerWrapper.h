#pragma once

#include <memory>

namespace platform {
class WirelessSwitch;
}

// The handset's wireless-LAN switch, as the store flows use it to turn Wi-Fi off during a
// purchase and back on afterwards. Without the switch (no NetworkManager) both operations
// do nothing and getWLAN() reports off.
class CommManagerWrapper {
public:
    // The process's wrapper, created on first use.
    static CommManagerWrapper* instance();

    CommManagerWrapper();
    ~CommManagerWrapper();
    CommManagerWrapper(const CommManagerWrapper&) = delete;
    CommManagerWrapper& operator=(const CommManagerWrapper&) = delete;

    // True only when the switch is there and the radio is on.
    bool getWLAN();
    void setWLAN(bool on);

    bool isLoaded() const { return library_ != nullptr; }

private:
    std::unique_ptr<platform::WirelessSwitch> library_;
    bool hasGet_ = false;
    bool hasSet_ = false;
};
