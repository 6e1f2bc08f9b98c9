#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// An application-specific device identifier: the same application data on the same
// machine always gives the same bytes, other applications cannot derive ours, and the raw
// machine id never leaves the machine. It is HMAC-SHA1 of the machine id keyed with the
// application data, so it fills the 20-byte identifier buffer exactly.
class DeviceIdentifier {
public:
    static constexpr size_t kLength = 20;

    // Nothing when the machine id cannot be read or the digest fails.
    static std::optional<std::vector<uint8_t>> forApplication(std::string_view applicationData);

    // The same from a given machine-id file (tests use their own).
    static std::optional<std::vector<uint8_t>>
    forApplication(std::string_view applicationData, const std::filesystem::path& machineIdFile);

    // The MD5 digest of data (16 bytes), or nothing when the digest service fails.
    static std::optional<std::vector<uint8_t>> md5(const std::vector<uint8_t>& data);
};

} // namespace platform
