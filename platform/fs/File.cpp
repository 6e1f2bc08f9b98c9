/*
 * Wraps a POSIX descriptor for writing, plus a few whole-file helpers. A File owns at most one
 * descriptor. It is closed by close, by a fresh open, by move assignment or by the destructor.
 * Moving leaves the source at -1, so only one object ever closes a given descriptor.
 */
#include "platform/fs/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace platform {

File::~File() {
    close();
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool File::open(const std::filesystem::path& path, Mode mode) {
    close();
    // The file is always write-only and is created with mode 0600, before the umask applies.
    // OpenOrCreate keeps existing content and starts at offset 0, so callers append by calling
    // seekToEnd first.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == Mode::CreateTruncate) {
        flags |= O_TRUNC;
    }
    fd_ = ::open(path.c_str(), flags, 0600);
    return fd_ >= 0;
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<int64_t> File::seekToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(end);
}

size_t File::write(const void* data, size_t length) {
    if (fd_ < 0) {
        return 0;
    }
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    // Partial writes loop on the remainder, and EINTR is retried. Any other error, or a zero-byte
    // write, stops early and returns the count so far.
    while (done < length) {
        ssize_t n = ::write(fd_, bytes + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

bool File::remove(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

bool File::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::string> File::readAll(const std::filesystem::path& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[16384];
    // Reads 16 KiB at a time and trims the last chunk so content never exceeds maxBytes. For
    // example, a 300-byte file with maxBytes 256 returns its first 256 bytes. A read error
    // discards everything read so far.
    while (content.size() < maxBytes) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, std::min(static_cast<size_t>(n), maxBytes - content.size()));
    }
    ::close(fd);
    return content;
}

bool File::writeAll(const std::filesystem::path& path, const std::string& content) {
    File file;
    // Truncation happens before the write, so a short write leaves the file holding only the bytes
    // that were written.
    return file.open(path, Mode::CreateTruncate) &&
           file.write(content.data(), content.size()) == content.size();
}

} // namespace platform
