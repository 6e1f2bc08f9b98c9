/*
 * Helpers over GDBus for tests: takeMessage turns a GError into text and frees it, and ownName
 * asks the bus daemon for a well-known name, returning "" on success or a reason.
 */
#include "tests/support/BusCalls.h"

namespace testsupport {

// g_clear_error frees the error and nulls the caller's pointer. A missing error or message yields
// "unknown".
std::string BusCalls::takeMessage(GError*& error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    return text;
}

std::string BusCalls::ownName(GDBusConnection* connection, const char* name, int timeoutMs,
                              const std::string& whyPrefix) {
    // These are the D-Bus RequestName values for the do-not-queue flag and the primary-owner
    // reply.
    constexpr guint32 kDoNotQueue = 4;
    constexpr guint32 kPrimaryOwner = 1;
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name, kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &err);
    if (reply == nullptr) {
        return whyPrefix + takeMessage(err);
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // Every reply other than primary owner is reported as the name being taken.
    return answer == kPrimaryOwner ? std::string() : "the name " + std::string(name) + " is taken";
}

} // namespace testsupport
