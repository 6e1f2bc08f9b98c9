#pragma once

#include <functional>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace testsupport {

class BusDaemon;

// A private message bus (a dbus-daemon child process) that is this process's session bus
// while the object lives: DBUS_SESSION_BUS_ADDRESS points at it, and back at what it was
// afterwards. Nothing can be started on it by name (no service folders), so a test sees
// exactly the services it puts there, never the machine's own.
//
// Also a client of that bus for the test itself. Its calls run on the main context and
// wait by iterating it, so that objects served on the main thread can answer them.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when dbus-daemon is not installed (the test should be skipped).
    bool installed() const;
    // Whether the bus is up and the test's client is connected; failure() says why not.
    bool running() const { return client_ != nullptr; }
    const std::string& failure() const { return failure_; }
    const std::string& address() const;
    GDBusConnection* client() const { return client_; }

    // Calls a method and waits for the answer; takes ownership of arguments (may be null).
    // Returns the reply, or null with error() set to the D-Bus error name.
    GVariant* call(const std::string& destination, const std::string& path,
                   const std::string& interface, const std::string& method, GVariant* arguments);
    const std::string& error() const { return error_; }

    // Runs the main context until done() holds or the limit has passed; returns done().
    static bool iterateUntil(const std::function<bool()>& done, int timeoutMs = 20000);

private:
    std::unique_ptr<BusDaemon> daemon_;
    std::string failure_;
    std::string error_;
    GDBusConnection* client_ = nullptr;
    GDBusConnection* shared_ = nullptr;
    bool hadAddress_ = false;
    std::string savedAddress_;
};

} // namespace testsupport
