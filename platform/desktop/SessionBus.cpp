#include "platform/desktop/SessionBus.h"

#include <gio/gio.h>

#include <cstdlib>

namespace platform {

namespace {

// The address to use, or empty when there is none. GIO's own lookup would fall back to
// autolaunching a bus through X11, which starts a daemon nobody asked for.
std::string sessionAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0) {
        return {};
    }
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    std::string address;
    if (g_file_test(socket, G_FILE_TEST_EXISTS)) {
        gchar* escaped = g_dbus_address_escape_value(socket);
        address = std::string("unix:path=") + escaped;
        g_free(escaped);
    }
    g_free(socket);
    return address;
}

} // namespace

std::unique_ptr<SessionBus> SessionBus::connect(std::string* error) {
    const std::string address = sessionAddress();
    if (address.empty()) {
        if (error != nullptr) {
            *error = "no address";
        }
        return nullptr;
    }
    GError* err = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (connection == nullptr) {
        if (error != nullptr) {
            *error = err != nullptr && err->message != nullptr ? err->message : "cannot connect";
        }
        g_clear_error(&err);
        return nullptr;
    }
    // The bus going away (the session ends) must not end the program.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return std::unique_ptr<SessionBus>(new SessionBus(connection));
}

SessionBus::~SessionBus() {
    // Closing flushes what is queued (a last PropertiesChanged) and drops our names.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

} // namespace platform
