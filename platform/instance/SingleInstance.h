#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

    struct Listener;

private:
    std::filesystem::path folder_;
    int lockFd_ = -1;
    std::unique_ptr<Listener> listener_;
};

} // namespace platform
