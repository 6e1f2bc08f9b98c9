#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct DeviceProfile;
}

// Facts about the handset that the client sends to the service or adapts to: a short
// per-application device id, the phone number, the carrier and the platform edition.
class OVDeviceIdentity {
public:
    // Platform classes: 0 unknown; 1-4 Pocket PC by OS tier (below 4, 4.x, 5.0/5.1, later);
    // 5-8 Smartphone by the same tiers.
    enum PlatformClass : int {
        Unknown = 0,
        PocketPC2002 = 1,
        PocketPC2003 = 2,
        PocketPCWM5 = 3,
        PocketPCWM6 = 4,
        Smartphone2002 = 5,
        Smartphone2003 = 6,
        SmartphoneWM5 = 7,
        SmartphoneWM6 = 8,
    };

    // The first 8 characters of the device digest; empty when the platform has no
    // identifier or the digest fails.
    static OVAutoPtr<OVString> deviceId();
    // The properties file's "phonenumber" when set and non-empty, else the modem's own
    // number (at most 127 characters), else empty.
    static OVAutoPtr<OVString> phoneNumber();
    // The properties file's "carrier" when set and non-empty, else empty.
    static OVAutoPtr<OVString> carrier();

    // Computed once, then cached for the process.
    static int platformClass();
    static bool isPocketPC();

    // --- the pieces, for the parts that build on them and for tests ---

    // The classification of one device profile.
    static int classify(const platform::DeviceProfile& profile);
    // Each byte in lower-case hexadecimal without a leading zero, in order.
    static std::u16string digestText(const std::vector<uint8_t>& digest);

    // Reads a value of the properties file. Until a reader is installed (by the
    // web-service core, which owns that file) every value reads as not set.
    using PropertyReader = std::function<std::u16string(std::u16string_view key)>;
    static void setPropertyReader(PropertyReader reader);
};
