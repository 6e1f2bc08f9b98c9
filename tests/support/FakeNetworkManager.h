#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {
class BusDaemon;
}

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

// A private message bus (a dbus-daemon child process) that becomes this process's system
// bus, with a stand-in for NetworkManager on it: the object /org/freedesktop/NetworkManager
// with the org.freedesktop.NetworkManager interface and its WirelessEnabled property, served
// through org.freedesktop.DBus.Properties on a thread of its own with its own main context.
//
// GIO keeps one system-bus connection per process, so a test program has one fake for its
// whole run: shared() starts it on first use, and the Cleanup environment stops it after the
// last test. Tests change its behaviour with setMode() instead of starting another one.
class FakeNetworkManager {
public:
    enum class Mode {
        ReadWrite,        // reads and writes like a permissive NetworkManager
        RefusesSet,       // writable by its description, but every Set is refused
        DeclaredReadOnly, // the description says the property can only be read
        WrongType,        // WirelessEnabled is described (and answered) as a string
        PropertyMissing,  // the interface is there without WirelessEnabled
        NotRunning,       // nobody owns the NetworkManager name on the bus
    };

    FakeNetworkManager();
    ~FakeNetworkManager();
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    // The process's fake, started on first use.
    static FakeNetworkManager& shared();
    // Whether shared() has been called: from then on the process's system bus is the fake.
    static bool sharedStarted();
    // Registered by test programs that use shared(), so the daemon and thread are stopped.
    class Cleanup : public ::testing::Environment {
    public:
        void TearDown() override;
    };

    // False when dbus-daemon is not installed: the tests that need it are skipped.
    bool installed() const { return installed_; }
    // Whether the bus and the fake are up; failure() says why not.
    bool running() const { return running_; }
    const std::string& failure() const { return failure_; }
    const std::string& address() const { return address_; }

    // Back to a writable property that is on, with no Set requests counted.
    void reset();
    // Waits until the fake serves in the new mode.
    void setMode(Mode mode);

    // The radio state as the fake holds it; setEnabled() changes it as another program would.
    bool enabled() const { return enabled_.load(); }
    void setEnabled(bool on) { enabled_.store(on); }
    // Set requests for WirelessEnabled that reached the fake, granted or refused.
    int setRequests() const { return setRequests_.load(); }

private:
    void start();
    bool startDaemon();
    void serve();
    void stop();
    // On the fake's thread; an empty text when the mode is in place.
    std::string applyMode(Mode mode);

    bool installed_ = false;
    bool running_ = false;
    std::string failure_;
    std::string address_;
    std::unique_ptr<testsupport::BusDaemon> daemon_;
    bool hadAddress_ = false;
    std::string savedAddress_;

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    bool serving_ = false; // the thread runs its loop (set before start() goes on)
    // Owned by the fake's thread once it runs.
    GDBusConnection* connection_ = nullptr;
    unsigned registration_ = 0;
    bool ownsName_ = false;

    // The process's system-bus connection, held so that it cannot outlive the daemon
    // unclosed.
    GDBusConnection* systemBus_ = nullptr;

    std::atomic<bool> enabled_{true};
    std::atomic<int> setRequests_{0};
    std::atomic<bool> refuseSet_{false};
    std::atomic<bool> answerString_{false};
};
