/*
 * Keeps one append-only log file and a single backup. Opening resumes at the file's current end
 * and records its size, and each append adds the bytes written. Once the count passes the limit,
 * the file is moved to the backup name and reopened empty. Every public member takes the one
 * mutex, and the helpers ending in Locked expect it to be held already.
 */
#include "foundation/OVLogFile.h"

#include "platform/fs/DeviceRoot.h"

#include <algorithm>
#include <cstdint>

OVLogFile::OVLogFile(std::filesystem::path path) : path_(std::move(path)) {
    std::lock_guard<std::mutex> lock(mutex_);
    openLocked();
}

OVLogFile& OVLogFile::shared() {
    static OVLogFile file([] {
        std::filesystem::path path = platform::DeviceRoot::resolve("\\Temp\\orvella.log");
        // Without a device root there is no file; lines still reach the debug console.
        if (platform::DeviceRoot::ensure()) {
            platform::DeviceRoot::ensureParentFolders(path);
        }
        return path;
    }());
    return file;
}

void OVLogFile::openLocked() {
    // If opening fails, the file stays closed and append drops every line.
    size_ = 0;
    if (!file_.open(path_, platform::File::Mode::OpenOrCreate)) {
        return;
    }
    if (auto end = file_.seekToEnd()) {
        size_ = static_cast<uint32_t>(std::min<int64_t>(*end, UINT32_MAX));
        return;
    }
    // The end cannot be found: start over with an empty file.
    file_.close();
    file_.open(path_, platform::File::Mode::CreateTruncate);
}

std::filesystem::path OVLogFile::backupPath() const {
    std::filesystem::path backup = path_;
    backup += ".BAK";
    return backup;
}

void OVLogFile::rotateLocked() {
    file_.close();
    // Any older backup is removed first so that the rename can take its name; only one backup is
    // ever kept.
    platform::File::remove(backupPath());
    platform::File::rename(path_, backupPath());
    file_.open(path_, platform::File::Mode::CreateTruncate);
    size_ = 0;
}

void OVLogFile::append(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.isOpen()) {
        return;
    }
    size_t written = file_.write(line.data(), line.size());
    size_ += static_cast<uint32_t>(written);
    // The check follows the write, so the line that crosses the limit ends the old file: e.g. at
    // 1048500 bytes, a 100-byte line makes 1048600 and the file moves to the backup.
    if (size_ > kRotateAfterBytes) {
        rotateLocked();
    }
}

uint32_t OVLogFile::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_;
}

bool OVLogFile::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return file_.isOpen();
}
