#include "playback/OVPhoneHandler.h"

#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "platform/registry/Registry.h"

namespace {

using platform::RegistryValue;

// A missing value or one that is not a DWORD has no bits set.
uint32_t bitsOf(const std::optional<RegistryValue>& value) {
    const std::optional<uint32_t> number = value ? value->dword() : std::nullopt;
    return number.value_or(0) & OVPhoneHandler::kIncomingCallBit;
}

} // namespace

OVPhoneHandler* OVPhoneHandler::instance() {
    static OVAutoPtr<OVPhoneHandler> shared = OVMake<OVPhoneHandler>();
    return shared.get();
}

OVPhoneHandler::OVPhoneHandler() : OVPhoneHandler(platform::Registry::shared()) {}

OVPhoneHandler::OVPhoneHandler(platform::Registry& registry) : registry_(registry) {
    // Only a change of the incoming-call bit counts; other status bits come and go
    // (signal, roaming, ...) without concerning playback.
    watch_ = registry_.watchValue(
        platform::RegistryRoot::LocalMachine, u"System\\State\\Phone", u"Status",
        [](const std::optional<RegistryValue>& before, const std::optional<RegistryValue>& after) {
            if (bitsOf(before) != bitsOf(after)) {
                phoneStatusChanged(after ? after->dword().value_or(0) : 0);
            }
        });
}

OVPhoneHandler::~OVPhoneHandler() {
    if (watch_ != 0) {
        registry_.unwatch(watch_);
    }
}

void OVPhoneHandler::phoneStatusChanged(uint32_t newValue) {
    // The call stopping ringing (bit cleared) needs nothing: the listener resumes by hand.
    if ((newValue & kIncomingCallBit) != 0) {
        OVNotificationCenter::defaultCenter()->postNotification(
            OVNotificationId::PhoneIncomingCall);
    }
}
