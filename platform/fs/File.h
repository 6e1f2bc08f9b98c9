#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A plain file opened for writing. New files are created readable by the owner alone,
// since everything under the device root is private to the user.
class File {
public:
    enum class Mode {
        OpenOrCreate,   // keep existing content; the position starts at the beginning
        CreateTruncate, // start empty
    };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool open(const std::filesystem::path& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Moves to the end; returns the new position, or nothing on failure.
    std::optional<int64_t> seekToEnd();
    // Writes all of data; returns the number of bytes written (less on failure).
    size_t write(const void* data, size_t length);

    static bool remove(const std::filesystem::path& path);
    static bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
    static std::optional<std::string> readAll(const std::filesystem::path& path, size_t maxBytes);
    static bool writeAll(const std::filesystem::path& path, const std::string& content);

private:
    int fd_ = -1;
};

} // namespace platform
