#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Hands a file to the desktop's default application for its type, as a file manager's
// "Open" does.
class OpenUri {
public:
    // True when a handler was started. False (with the reason in error) when the file
    // cannot be named as a URI, no application handles its type, or the launch failed.
    static bool openFile(const std::filesystem::path& file, std::string& error);
};

} // namespace platform
