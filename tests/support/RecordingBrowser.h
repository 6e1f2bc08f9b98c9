#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The desktop's default web browser for a test program: a handler for http and https
// addresses, declared in a private XDG data and configuration home, that only writes down
// each address it is started with. A client that opens an address the desktop's way (GIO's
// default handler for the scheme) then runs for real, and no browser ever starts.
//
// It points XDG_DATA_HOME and XDG_CONFIG_HOME of this process at folders under home, so it
// must exist before anything in the process asks GIO for an application.
class RecordingBrowser {
public:
    explicit RecordingBrowser(const std::filesystem::path& home);

    // Empty when the handler is in place; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    // The addresses opened so far, oldest first.
    std::vector<std::string> addresses() const;
    void clear() const;

private:
    std::filesystem::path record_;
    std::string failure_;
};

} // namespace testsupport
