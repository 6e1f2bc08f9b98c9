#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Hands a file or a URI to the desktop's default application for it, as a file manager's
// "Open" does.
class OpenUri {
public:
    // True when a handler was started. False (with the reason in error) when the file
    // cannot be named as a URI, no application handles its type, or the launch failed.
    static bool openFile(const std::filesystem::path& file, std::string& error);

    // The same for text that is either a URI ("scheme://...") or a file path.
    static bool open(const std::string& uriOrPath, std::string& error);
};

} // namespace platform
