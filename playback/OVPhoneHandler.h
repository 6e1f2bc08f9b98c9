#pragma once

#include "foundation/OVObject.h"

#include <cstdint>
#include <optional>

namespace platform {
class Registry;
}

// Notices an incoming call, so the controller can pause the music: it watches the phone
// status value and posts notification 54 when the incoming-call bit comes on.
class OVPhoneHandler : public OVObject {
public:
    static constexpr uint32_t kIncomingCallBit = 0x00010000;

    // The process's phone handler on the device registry, created on first use.
    static OVPhoneHandler* instance();

    // Registers for changes of "Status" under "System\State\Phone" (local machine).
    OVPhoneHandler();
    explicit OVPhoneHandler(platform::Registry& registry);
    ~OVPhoneHandler() override;

    // Runs for every change of the watched bits with the new status value.
    static void phoneStatusChanged(uint32_t newValue);

private:
    platform::Registry& registry_;
    uint64_t watch_ = 0;
};
