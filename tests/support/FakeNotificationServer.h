#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace testsupport {

// A stand-in for the desktop's notification server (org.freedesktop.Notifications) on a
// private bus, served on the main context. It shows nothing: it records each Notify call
// and answers with a new id, or with the id it was asked to replace.
class FakeNotificationServer {
public:
    struct Call {
        std::string appName;
        uint32_t replacesId = 0;
        std::string appIcon;
        std::string summary;
        std::string body;
        // The "image-path" hint; empty when not given.
        std::string imagePath;
        // The id answered.
        uint32_t id = 0;
    };

    // Connects to the bus at address and takes the server's name.
    explicit FakeNotificationServer(const std::string& address);
    ~FakeNotificationServer();
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    bool running() const { return registration_ != 0 && ownsName_; }
    const std::string& failure() const { return failure_; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    bool ownsName_ = false;
    std::string failure_;
    std::vector<Call> calls_;
    uint32_t nextId_ = 1;
};

} // namespace testsupport
