#pragma once

#include <memory>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// The handset's Wi-Fi radio switch: NetworkManager's WirelessEnabled property on the
// system bus. Without a system bus or without NetworkManager there is no switch at all.
class WirelessSwitch {
public:
    // The switch, or null with the reason in *error when there is no system bus or
    // NetworkManager is not running. Never waits for long.
    static std::unique_ptr<WirelessSwitch> load(std::string* error);

    ~WirelessSwitch();
    WirelessSwitch(const WirelessSwitch&) = delete;
    WirelessSwitch& operator=(const WirelessSwitch&) = delete;

    // Whether NetworkManager offers the property to read and to write.
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }

    // Nothing when the state cannot be read.
    std::optional<bool> wirelessEnabled();
    // False when NetworkManager refused (for instance for lack of authorisation).
    bool setWirelessEnabled(bool on);

private:
    explicit WirelessSwitch(GDBusConnection* bus);

    GDBusConnection* bus_ = nullptr;
    bool canRead_ = false;
    bool canWrite_ = false;
};

} // namespace platform
