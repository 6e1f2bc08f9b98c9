#pragma once

#include <filesystem>
#include <string>

namespace platform {

class Picture;

// The cover of the playing track as a PNG file, for desktop components that want a file
// (the media controls' artUrl, a notification's image). Each cover gets a new name, so
// that a desktop that caches by address shows the new one; the file before the current
// one is kept a little longer for a notification still reading it, and older ones go.
class CoverFile {
public:
    // folder: where the covers are written; created (owner-only) when first needed.
    explicit CoverFile(std::filesystem::path folder);
    // Removes the files it wrote.
    ~CoverFile();
    CoverFile(const CoverFile&) = delete;
    CoverFile& operator=(const CoverFile&) = delete;

    // Writes the picture's first frame. Returns the new file, or an empty path (and no
    // change) when the picture has no frame or the file cannot be written.
    std::filesystem::path write(const Picture& picture);

    // "file://" and the path, escaped as an address.
    static std::string fileUri(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
    std::filesystem::path current_;
    std::filesystem::path previous_;
    unsigned serial_ = 0;
};

} // namespace platform
