#pragma once

#include "platform/fs/File.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

// The log file: lines appended in UTF-8, rotated once to "<name>.BAK" when it passes
// 1 MiB. A file that cannot be opened or written loses lines, never the program.
class OVLogFile {
public:
    static constexpr uint32_t kRotateAfterBytes = 1048576;

    // Opens (creating) path and continues at its end.
    explicit OVLogFile(std::filesystem::path path);

    // The process's log file, "\Temp\orvella.log" under the device root, opened on first
    // use (during static initialisation, before main).
    static OVLogFile& shared();

    // Appends one line. Appending, counting and rotating happen under one lock so that
    // lines from different threads never interleave and a rotation happens once.
    void append(std::string_view line);

    uint32_t size() const;
    bool isOpen() const;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path backupPath() const;

private:
    void openLocked();
    void rotateLocked();

    const std::filesystem::path path_;
    mutable std::mutex mutex_;
    platform::File file_;
    uint32_t size_ = 0;
};
