#include "tests/support/FakeNetworkManager.h"

#include "tests/support/BusCalls.h"
#include "tests/support/BusDaemon.h"

#include <gio/gio.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

using testsupport::BusCalls;

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kPath = "/org/freedesktop/NetworkManager";
constexpr const char* kInterface = "org.freedesktop.NetworkManager";
constexpr const char* kProperty = "WirelessEnabled";
constexpr const char* kAddressVariable = "DBUS_SYSTEM_BUS_ADDRESS";
constexpr int kCallTimeoutMs = 5000;

// NetworkingEnabled is always declared. WirelessEnabled is a readwrite boolean for ReadWrite and
// RefusesSet, read-only for DeclaredReadOnly, a string for WrongType, and absent otherwise.
std::string introspection(FakeNetworkManager::Mode mode) {
    std::string property;
    switch (mode) {
    case FakeNetworkManager::Mode::ReadWrite:
    case FakeNetworkManager::Mode::RefusesSet:
        property = "<property name='WirelessEnabled' type='b' access='readwrite'/>";
        break;
    case FakeNetworkManager::Mode::DeclaredReadOnly:
        property = "<property name='WirelessEnabled' type='b' access='read'/>";
        break;
    case FakeNetworkManager::Mode::WrongType:
        property = "<property name='WirelessEnabled' type='s' access='readwrite'/>";
        break;
    case FakeNetworkManager::Mode::PropertyMissing:
    case FakeNetworkManager::Mode::NotRunning:
        break;
    }
    return "<node><interface name='org.freedesktop.NetworkManager'>"
           "<property name='NetworkingEnabled' type='b' access='read'/>" +
           property + "</interface></node>";
}

// Runs a job on a thread whose main context is `context`, and waits for it.
void runOn(GMainContext* context, const std::function<void()>& job) {
    // Call lives on the caller's stack, which stays valid because the caller blocks until done is
    // set. done is written under the mutex, so the waiter cannot miss the notification.
    struct Call {
        const std::function<void()>* job;
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    } call;
    call.job = &job;
    // The callback is dispatched by the context's owner, which is the fake's thread while its loop
    // runs. G_SOURCE_REMOVE keeps it from running a second time.
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            (*c->job)();
            std::lock_guard<std::mutex> lock(c->mutex);
            c->done = true;
            c->cv.notify_all();
            return G_SOURCE_REMOVE;
        },
        &call, nullptr);
    std::unique_lock<std::mutex> lock(call.mutex);
    call.cv.wait(lock, [&] { return call.done; });
}

std::unique_ptr<FakeNetworkManager>& sharedHolder() {
    static std::unique_ptr<FakeNetworkManager> holder;
    return holder;
}

// Unlike the holder, this flag is never reset, so sharedStarted() stays true after
// Cleanup::TearDown().
bool& sharedEverStarted() {
    static bool started = false;
    return started;
}

} // namespace

FakeNetworkManager::FakeNetworkManager() {
    start();
}

FakeNetworkManager::~FakeNetworkManager() {
    stop();
}

// The flag is set before construction, so it is true even when the fake fails to start; callers
// then see running() false and a reason in failure().
FakeNetworkManager& FakeNetworkManager::shared() {
    if (!sharedHolder()) {
        sharedEverStarted() = true;
        sharedHolder() = std::make_unique<FakeNetworkManager>();
    }
    return *sharedHolder();
}

bool FakeNetworkManager::sharedStarted() {
    return sharedEverStarted();
}

void FakeNetworkManager::Cleanup::TearDown() {
    sharedHolder().reset();
}

void FakeNetworkManager::start() {
    // Each failure path calls stop(), which releases whatever was made so far while failure_ keeps
    // the reason.
    if (!startDaemon()) {
        stop();
        return;
    }

    // The process's system bus is the private one from now on. Set before the fake's thread
    // starts, so that no other thread reads the environment while it changes.
    if (const char* old = std::getenv(kAddressVariable)) {
        // Kept so that stop() can put back the previous address, or remove the variable if there
        // was none.
        hadAddress_ = true;
        savedAddress_ = old;
    }
    ::setenv(kAddressVariable, address_.c_str(), 1);

    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    std::string problem;
    // The thread captures mutex, cv, ready and problem by reference. It touches them only until
    // ready is set under the lock, and start() cannot go on until it has taken that lock again, so
    // these locals outlive their use.
    thread_ = std::thread([&] {
        g_main_context_push_thread_default(context_);
        GError* err = nullptr;
        // MESSAGE_BUS_CONNECTION makes GIO register with the daemon and obtain a unique name,
        // which start() later compares with the name's owner.
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err);
        std::string result = connection_ == nullptr ? "cannot connect to the private bus: " +
                                                          BusCalls::takeMessage(err)
                                                    : applyMode(Mode::ReadWrite);
        const bool ok = result.empty();
        // Set before ready is published, so that stop() knows whether the loop must be told to
        // quit.
        serving_ = ok;
        {
            std::lock_guard<std::mutex> lock(mutex);
            problem = result;
            ready = true;
            cv.notify_all();
        }
        if (ok) {
            g_main_loop_run(loop_);
        }
        // Reached when the loop quits, or at once when setup failed. In either case the thread
        // releases its own connection before it ends.
        if (connection_ != nullptr) {
            if (registration_ != 0) {
                g_dbus_connection_unregister_object(connection_, registration_);
                registration_ = 0;
            }
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
            connection_ = nullptr;
        }
        // Sources the connection left behind (its closing) belong to this context.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return ready; });
    }
    if (!problem.empty()) {
        failure_ = problem;
        stop();
        return;
    }

    // GIO keeps the process's system-bus connection once made. It must be ours: if some
    // code connected to another bus before, the tests would not be talking to the fake.
    GError* err = nullptr;
    systemBus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &err);
    if (systemBus_ == nullptr) {
        failure_ =
            "cannot connect to the private bus as the system bus: " + BusCalls::takeMessage(err);
        stop();
        return;
    }
    // The daemon stops before the process ends; that must not end the process.
    g_dbus_connection_set_exit_on_close(systemBus_, FALSE);
    // Only the fake's thread requests the NetworkManager name, so an owner equal to its unique
    // name shows that both connections are on the same private bus.
    GVariant* owner = g_dbus_connection_call_sync(
        systemBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &err);
    if (owner == nullptr) {
        failure_ = "the process's system bus is not the private one: " + BusCalls::takeMessage(err);
        stop();
        return;
    }
    const gchar* name = nullptr;
    g_variant_get(owner, "(&s)", &name);
    const bool same = g_strcmp0(name, g_dbus_connection_get_unique_name(connection_)) == 0;
    g_variant_unref(owner);
    if (!same) {
        failure_ = "the process's system bus is not the private one";
        stop();
        return;
    }
    running_ = true;
}

bool FakeNetworkManager::startDaemon() {
    daemon_ = std::make_unique<testsupport::BusDaemon>();
    installed_ = daemon_->installed();
    if (!daemon_->running()) {
        failure_ = daemon_->failure();
        return false;
    }
    address_ = daemon_->address();
    return true;
}

// GDBus calls Get and Set on the fake's thread with this as self. The interface declares no
// methods, so it has no method handler.
std::string FakeNetworkManager::applyMode(Mode mode) {
    static const GDBusInterfaceVTable vtable = {
        nullptr,
        // Get
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
           GError** error, gpointer self) -> GVariant* {
            auto* fake = static_cast<FakeNetworkManager*>(self);
            // WrongType answers "on" or "off" as a string; every other mode answers the same
            // stored state as a boolean.
            if (g_strcmp0(property, kProperty) == 0) {
                if (fake->answerString_.load()) {
                    return g_variant_new_string(fake->enabled_.load() ? "on" : "off");
                }
                return g_variant_new_boolean(fake->enabled_.load() ? TRUE : FALSE);
            }
            if (g_strcmp0(property, "NetworkingEnabled") == 0) {
                return g_variant_new_boolean(TRUE);
            }
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No such property");
            return nullptr;
        },
        // Set
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
           GVariant* value, GError** error, gpointer self) -> gboolean {
            auto* fake = static_cast<FakeNetworkManager*>(self);
            // Any other name, NetworkingEnabled included, is refused as read-only.
            if (g_strcmp0(property, kProperty) != 0) {
                g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "Read-only");
                return FALSE;
            }
            // Counted before the refusal and type checks, so refused and mistyped Sets count too:
            // one granted Set and one refused Set give 2.
            ++fake->setRequests_;
            if (fake->refuseSet_.load()) {
                g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                            "Not authorized to control networking.");
                return FALSE;
            }
            if (!g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
                g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Not a boolean");
                return FALSE;
            }
            fake->enabled_.store(g_variant_get_boolean(value) != FALSE);
            return TRUE;
        },
        {}};

    GError* err = nullptr;
    // Get and Set read these flags on this same thread, so they take effect for every request
    // served after this call.
    refuseSet_.store(mode == Mode::RefusesSet);
    answerString_.store(mode == Mode::WrongType);

    // Name first when leaving, object first when arriving: a client that sees the name
    // always finds the object behind it.
    if (mode == Mode::NotRunning && ownsName_) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", kService), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &err);
        if (reply == nullptr) {
            return "cannot release the NetworkManager name: " + BusCalls::takeMessage(err);
        }
        g_variant_unref(reply);
        ownsName_ = false;
    }
    // Any earlier object is removed first, so each mode change registers the object again with
    // that mode's description.
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(connection_, registration_);
        registration_ = 0;
    }
    if (mode == Mode::NotRunning) {
        return {};
    }

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection(mode).c_str(), &err);
    if (node == nullptr) {
        return "bad interface description: " + BusCalls::takeMessage(err);
    }
    registration_ = g_dbus_connection_register_object(
        connection_, kPath, g_dbus_node_info_lookup_interface(node, kInterface), &vtable, this,
        nullptr, &err);
    g_dbus_node_info_unref(node);
    if (registration_ == 0) {
        return "cannot serve the NetworkManager object: " + BusCalls::takeMessage(err);
    }
    // The name is requested only while it is not held. Moving between two served modes therefore
    // keeps the name and only swaps the object.
    if (!ownsName_) {
        std::string why = BusCalls::ownName(connection_, kService, kCallTimeoutMs,
                                            "cannot own the NetworkManager name: ");
        if (!why.empty()) {
            return why;
        }
        ownsName_ = true;
    }
    return {};
}

void FakeNetworkManager::reset() {
    // setMode() does nothing before the fake runs, but the state and the count below are reset
    // either way.
    setMode(Mode::ReadWrite);
    enabled_.store(true);
    setRequests_.store(0);
}

void FakeNetworkManager::setMode(Mode mode) {
    // runOn() blocks until the job has run, which needs the thread's loop, and that runs only
    // after a full start().
    if (!running_) {
        return;
    }
    std::string problem;
    runOn(context_, [&] { problem = applyMode(mode); });
    if (!problem.empty()) {
        ADD_FAILURE() << "the fake NetworkManager cannot change its mode: " << problem;
    }
}

void FakeNetworkManager::stop() {
    // Each step checks and then clears what it frees, so the destructor can call stop() again
    // after a failed start without freeing anything twice.
    running_ = false;
    if (systemBus_ != nullptr) {
        g_dbus_connection_close_sync(systemBus_, nullptr, nullptr);
        g_object_unref(systemBus_);
        systemBus_ = nullptr;
        // The connection announces its closing on the main context; let that go now
        // rather than keep the connection alive until some later test runs the loop.
        if (g_main_context_acquire(nullptr)) {
            // This runs only when the current thread could acquire the default context; if another
            // thread owns it, the pending sources are left to that thread.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            g_main_context_release(nullptr);
        }
    }
    if (thread_.joinable()) {
        // When the thread never entered its loop, it has already cleaned up and is ending, so
        // joining is enough.
        if (serving_) {
            // Through the context rather than g_main_loop_quit(): a quit that came before the
            // loop started would be lost.
            runOn(context_, [this] { g_main_loop_quit(loop_); });
        }
        thread_.join();
        serving_ = false;
    }
    // These are freed only after the join, because the thread uses loop_ and context_ until it
    // ends.
    if (loop_ != nullptr) {
        g_main_loop_unref(loop_);
        loop_ = nullptr;
    }
    if (context_ != nullptr) {
        g_main_context_unref(context_);
        context_ = nullptr;
    }
    // The daemon is stopped and its folder removed only after the thread has closed its
    // connection.
    daemon_.reset();
    // address_ is non-empty only after startDaemon() succeeded, and start() set the variable right
    // after that, so only that case is undone.
    if (!address_.empty()) {
        if (hadAddress_) {
            ::setenv(kAddressVariable, savedAddress_.c_str(), 1);
        } else {
            ::unsetenv(kAddressVariable);
        }
        address_.clear();
    }
}
