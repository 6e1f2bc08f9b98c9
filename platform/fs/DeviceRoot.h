#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The folder that stands for the handset's file-system root. "\Temp\orvella.log" is
// <root>/Temp/orvella.log. The root is $ORVELLA_DEVICE_ROOT, else
// $XDG_DATA_HOME/orvella-radio/device, else ~/.local/share/orvella-radio/device.
class DeviceRoot {
public:
    // The root folder, resolved from the environment on first use.
    static std::filesystem::path path();

    // Creates the root (owner-only permissions) if it is missing; false when it cannot.
    static bool ensure();

    // Maps a device path such as "\My Documents\orvella.properties" to a file under the
    // root. Both separators are accepted; "." and ".." components are dropped so that a
    // device path can never leave the root. An empty path maps to the root itself.
    static std::filesystem::path resolve(std::string_view devicePath);

    // Creates the folders above file (owner-only permissions); false when it cannot.
    static bool ensureParentFolders(const std::filesystem::path& file);

    // Resolves the root afresh from the environment (for tests that change it).
    static void reload();
};

} // namespace platform
