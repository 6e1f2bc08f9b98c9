#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The handset the client runs as. Linux has no platform-type query, so the answer comes
// from a profile: "PocketPC", OS 5.2 unless ORVELLA_DEVICE_PROFILE says otherwise.
//
// ORVELLA_DEVICE_PROFILE is "TYPE/MAJOR.MINOR", where TYPE is the platform-type string
// the query answers (e.g. "PocketPC", "SmartPhone", anything else), or one of
//   !denied  the query is refused with the access-denied error
//   !failed  the query fails with another error
//   !notce   the device is not a Windows CE device at all (no query is made)
// An unreadable value falls back to the default profile.
struct DeviceProfile {
    enum class Query { Answered, AccessDenied, Failed, NotWindowsCE };

    Query query = Query::Answered;
    std::string platformType = "PocketPC";
    int osMajor = 5;
    int osMinor = 2;

    static DeviceProfile current();
    static std::optional<DeviceProfile> parse(std::string_view text);
};

} // namespace platform
