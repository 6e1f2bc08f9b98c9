/*
 * Maps handset-style paths onto a folder in the user's data directory and creates folders there on
 * demand. The root is resolved once under a mutex and then cached. reload replaces the cache, and
 * path, ensure and resolve all read through it.
 */
#include "platform/fs/DeviceRoot.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

std::mutex& rootMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& cachedRoot() {
    static std::filesystem::path root;
    return root;
}

std::filesystem::path rootFromEnvironment() {
    // Precedence is a non-empty ORVELLA_DEVICE_ROOT, then an absolute XDG_DATA_HOME, then a
    // non-empty HOME, then the system temporary folder. For example, HOME=/home/u alone gives
    // /home/u/.local/share/orvella-radio/device.
    if (const char* root = std::getenv("ORVELLA_DEVICE_ROOT"); root != nullptr && *root != '\0') {
        return root;
    }
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        data = std::filesystem::path(home) / ".local" / "share";
    } else {
        data = std::filesystem::temp_directory_path();
    }
    return data / "orvella-radio" / "device";
}

// Creates each missing folder of dir with mode 0700; existing folders are left alone.
bool makeFolders(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        return true;
    }
    // Parents are created first by recursion. The parent_path() != dir test ends the recursion at
    // "/", whose parent is itself.
    if (dir.has_parent_path() && dir.parent_path() != dir && !makeFolders(dir.parent_path())) {
        return false;
    }
    if (::mkdir(dir.c_str(), 0700) == 0) {
        return true;
    }
    // mkdir can fail because another process made the folder in the meantime. That still counts as
    // success if a directory is there now.
    return std::filesystem::is_directory(dir, ec);
}

} // namespace

std::filesystem::path DeviceRoot::path() {
    std::lock_guard<std::mutex> lock(rootMutex());
    // An empty cache means the root has not been resolved yet.
    if (cachedRoot().empty()) {
        cachedRoot() = rootFromEnvironment();
    }
    return cachedRoot();
}

void DeviceRoot::reload() {
    std::lock_guard<std::mutex> lock(rootMutex());
    cachedRoot() = rootFromEnvironment();
}

bool DeviceRoot::ensure() {
    return makeFolders(path());
}

std::filesystem::path DeviceRoot::resolve(std::string_view devicePath) {
    std::filesystem::path result = path();
    size_t start = 0;
    // The <= lets the component after the last separator be handled too. For example, "a\..\b"
    // yields <root>/a/b, since ".." is dropped rather than applied.
    while (start <= devicePath.size()) {
        size_t end = devicePath.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = devicePath.size();
        }
        std::string_view part = devicePath.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..") {
            result /= std::string(part);
        }
        start = end + 1;
    }
    return result;
}

bool DeviceRoot::ensureParentFolders(const std::filesystem::path& file) {
    return makeFolders(file.parent_path());
}

} // namespace platform
