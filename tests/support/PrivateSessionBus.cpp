#include "tests/support/PrivateSessionBus.h"

#include "tests/support/BusCalls.h"
#include "tests/support/BusDaemon.h"

#include <gio/gio.h>

#include <cstdlib>

namespace testsupport {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Only guards against a service that never answers.
constexpr int kCallTimeoutMs = 10000;

} // namespace

PrivateSessionBus::PrivateSessionBus() : daemon_(std::make_unique<BusDaemon>()) {
    if (!daemon_->running()) {
        failure_ = daemon_->failure();
        return;
    }
    GError* err = nullptr;
    client_ = g_dbus_connection_new_for_address_sync(
        daemon_->address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (client_ == nullptr) {
        failure_ = "cannot connect to the private bus: " + BusCalls::takeMessage(err);
        return;
    }
    g_dbus_connection_set_exit_on_close(client_, FALSE);
    if (const char* old = std::getenv(kAddressVariable)) {
        hadAddress_ = true;
        savedAddress_ = old;
    }
    ::setenv(kAddressVariable, daemon_->address().c_str(), 1);
    // Libraries in the process (GSettings' dconf backend, the proxy resolver) reach the
    // session bus through GIO's shared connection, which by default ends the process with
    // SIGTERM when its bus goes away. Ours goes away with the test, so the shared
    // connection is made here, on our bus, told not to, and closed when the test ends.
    shared_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (shared_ == nullptr) {
        failure_ = "cannot make the shared session-bus connection: " + BusCalls::takeMessage(err);
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_clear_object(&client_);
        if (hadAddress_) {
            ::setenv(kAddressVariable, savedAddress_.c_str(), 1);
        } else {
            ::unsetenv(kAddressVariable);
        }
        return;
    }
    g_dbus_connection_set_exit_on_close(shared_, FALSE);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (shared_ != nullptr) {
        g_dbus_connection_close_sync(shared_, nullptr, nullptr);
        g_object_unref(shared_);
    }
    if (client_ != nullptr) {
        g_dbus_connection_close_sync(client_, nullptr, nullptr);
        g_object_unref(client_);
        client_ = nullptr;
        // The connection announces its closing on the main context: let that go now.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (hadAddress_) {
            ::setenv(kAddressVariable, savedAddress_.c_str(), 1);
        } else {
            ::unsetenv(kAddressVariable);
        }
    }
    // The daemon goes with daemon_, after every connection to it has closed.
}

bool PrivateSessionBus::installed() const {
    return daemon_->installed();
}

const std::string& PrivateSessionBus::address() const {
    return daemon_->address();
}

GVariant* PrivateSessionBus::call(const std::string& destination, const std::string& path,
                                  const std::string& interface, const std::string& method,
                                  GVariant* arguments) {
    struct Pending {
        bool done = false;
        GVariant* reply = nullptr;
        std::string error;
    } pending;
    error_.clear();
    if (client_ == nullptr) {
        if (arguments != nullptr) {
            g_variant_unref(g_variant_ref_sink(arguments));
        }
        error_ = "no bus";
        return nullptr;
    }
    g_dbus_connection_call(
        client_, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments,
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* p = static_cast<Pending*>(data);
            GError* err = nullptr;
            p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err);
            if (p->reply == nullptr) {
                gchar* name = g_dbus_error_get_remote_error(err);
                p->error = name != nullptr ? name : BusCalls::takeMessage(err);
                g_free(name);
                g_clear_error(&err);
            }
            p->done = true;
        },
        &pending);
    // The call's own time limit ends the wait at the latest.
    while (!pending.done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    error_ = pending.error;
    return pending.reply;
}

bool PrivateSessionBus::iterateUntil(const std::function<bool()>& done, int timeoutMs) {
    const gint64 end = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    // A timer wakes the blocking iteration now and then, so the limit is noticed.
    const guint tick = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

} // namespace testsupport
