#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// One running copy of the program per device root: a lock file held with flock for the
// life of the process, and a local socket beside it through which a later start asks the
// running one to come to the front.
class SingleInstance {
public:
    explicit SingleInstance(std::filesystem::path folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (it is the first instance).
    bool acquire();
    // Sends one short message to the running instance; false when none answers.
    bool sendToRunning(const std::string& message);
    // Receives the messages of later starts on the main loop. Only after acquire().
    bool listen(std::function<void(const std::string&)> onMessage);

    std::filesystem::path socketPath() const { return folder_ / "orvella-radio.sock"; }

    // Messages are short: the longest delivered, in bytes.
    static constexpr size_t kMaxMessage = 255;
    // How long a connection may take to send its message before it is dropped.
    static constexpr unsigned kDeadlineMs = 2000;
    // The message in what a connection sent: up to its first line end, without a carriage
    // return, cut to kMaxMessage bytes.
    static std::string messageFrom(std::string_view received);

    struct Listener;

private:
    std::filesystem::path folder_;
    int lockFd_ = -1;
    std::unique_ptr<Listener> listener_;
};

} // namespace platform
