#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A device root of a test's own for as long as the object lives: a fresh folder (with its
// Temp subfolder) under the system's temporary folder, named after `name` and the process,
// made the process's device root; the previous root is restored and the folder removed
// at the end.
class ScopedDeviceRoot {
public:
    explicit ScopedDeviceRoot(const std::string& name);
    ~ScopedDeviceRoot();
    ScopedDeviceRoot(const ScopedDeviceRoot&) = delete;
    ScopedDeviceRoot& operator=(const ScopedDeviceRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
};

} // namespace testsupport
