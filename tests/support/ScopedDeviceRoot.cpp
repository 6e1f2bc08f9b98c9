/*
 * Makes a fresh folder named after the given name and the process id the device root for the
 * object's lifetime, and afterwards restores the previous value and deletes the folder.
 */
#include "tests/support/ScopedDeviceRoot.h"

#include "platform/fs/DeviceRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace testsupport {

ScopedDeviceRoot::ScopedDeviceRoot(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("orvella-" + name + "-" + std::to_string(::getpid()))) {
    const char* previous = std::getenv("ORVELLA_DEVICE_ROOT");
    previous_ = previous != nullptr ? previous : "";
    std::error_code ignored;
    // Wipes any folder left with the same name, so the root always starts empty apart from Temp.
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_ / "Temp", ignored);
    ::setenv("ORVELLA_DEVICE_ROOT", path_.c_str(), 1);
    platform::DeviceRoot::reload();
}

ScopedDeviceRoot::~ScopedDeviceRoot() {
    ::setenv("ORVELLA_DEVICE_ROOT", previous_.c_str(), 1);
    platform::DeviceRoot::reload();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace testsupport
