#include "tests/support/RecordingBrowser.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace testsupport {

namespace {

// Used both as the desktop entry's file name and as its name inside mimeapps.list, so the two
// always match.
constexpr const char* kDesktopFile = "orvella-recording-browser.desktop";

// The stream's state after the write is the result, so a file that cannot be opened or written
// reports false; any earlier content is truncated.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

RecordingBrowser::RecordingBrowser(const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    const fs::path data = home / "data";
    const fs::path config = home / "config";
    const fs::path applications = data / "applications";
    std::error_code error;
    fs::create_directories(applications, error);
    fs::create_directories(config, error);
    if (error) {
        failure_ = "cannot create " + applications.string() + ": " + error.message();
        return;
    }
    record_ = home / "opened.txt";
    const fs::path script = home / "record-address";
    // One address per line; the handler is started once per address.
    const bool written =
        writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_.string() + "'\n") &&
        writeFile(
            applications / kDesktopFile,
            "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" + script.string() +
                " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                "NoDisplay=true\n") &&
        writeFile(config / "mimeapps.list",
                  std::string("[Default Applications]\nx-scheme-handler/http=") + kDesktopFile +
                      "\nx-scheme-handler/https=" + kDesktopFile + "\n");
    if (!written) {
        failure_ = "cannot write the recording handler under " + home.string();
        return;
    }
    // Replacing the permissions with owner_all gives mode 0700, so the launcher can execute the
    // script.
    fs::permissions(script, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
        failure_ = "cannot make " + script.string() + " executable: " + error.message();
        return;
    }
    // Removes a record left by an earlier run in the same home, so addresses() starts empty.
    clear();
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

// A missing record file leaves the stream failed, so the result is an empty vector rather than an
// error.
std::vector<std::string> RecordingBrowser::addresses() const {
    std::vector<std::string> out;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

void RecordingBrowser::clear() const {
    std::error_code ignored;
    std::filesystem::remove(record_, ignored);
}

} // namespace testsupport
