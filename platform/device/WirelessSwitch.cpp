/*
 * Controls the Wi-Fi radio through NetworkManager's WirelessEnabled property. load connects to the
 * system bus and checks that NetworkManager already owns its name. It then reads NetworkManager's
 * introspection data to set canRead_ and canWrite_. wirelessEnabled and setWirelessEnabled consult
 * those flags before each Properties call. The object owns its bus reference and releases it on
 * destruction.
 */
#include "platform/device/WirelessSwitch.h"

#include <gio/gio.h>

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 2000;
constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kPath = "/org/freedesktop/NetworkManager";
constexpr const char* kInterface = "org.freedesktop.NetworkManager";
constexpr const char* kProperty = "WirelessEnabled";

// Prefers the GError's message over fallback, and always clears the error so the same GError* can
// be reused by the next call.
std::string takeMessage(GError*& error, const char* fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

} // namespace

WirelessSwitch::WirelessSwitch(GDBusConnection* bus) : bus_(bus) {}

WirelessSwitch::~WirelessSwitch() {
    if (bus_ != nullptr) {
        g_object_unref(bus_);
    }
}

std::unique_ptr<WirelessSwitch> WirelessSwitch::load(std::string* error) {
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &err);
    if (bus == nullptr) {
        const std::string reason = takeMessage(err, "no system bus");
        // The reason is computed even when error is null, so the GError is cleared either way.
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    // Wrapped at once so that every early return below releases the bus through the destructor.
    std::unique_ptr<WirelessSwitch> sw(new WirelessSwitch(bus));

    // NetworkManager must be running now: the switch is not worth starting a service for.
    GVariant* owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &err);
    if (owner == nullptr) {
        const std::string reason = takeMessage(err, "the bus did not answer");
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    gboolean running = FALSE;
    g_variant_get(owner, "(b)", &running);
    g_variant_unref(owner);
    // NameHasOwner answered false, meaning no process currently owns NetworkManager's name; the
    // switch is not offered.
    if (!running) {
        if (error != nullptr) {
            *error = "NetworkManager is not running";
        }
        return nullptr;
    }

    // Which of the two operations NetworkManager offers, from its own description.
    GVariant* xml = g_dbus_connection_call_sync(
        bus, kService, kPath, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &err);
    // When introspection fails or its XML cannot be parsed, the switch is still returned with both
    // flags false. Reads then give nothing and writes are refused.
    if (xml == nullptr) {
        g_clear_error(&err);
        return sw;
    }
    const gchar* text = nullptr;
    g_variant_get(xml, "(&s)", &text);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(text, &err);
    g_variant_unref(xml);
    if (node == nullptr) {
        g_clear_error(&err);
        return sw;
    }
    if (GDBusInterfaceInfo* iface = g_dbus_node_info_lookup_interface(node, kInterface)) {
        // Each flag needs both its access bit and a boolean signature. A property of any other
        // type leaves both flags false.
        if (GDBusPropertyInfo* prop = g_dbus_interface_info_lookup_property(iface, kProperty)) {
            sw->canRead_ = (prop->flags & G_DBUS_PROPERTY_INFO_FLAGS_READABLE) != 0 &&
                           g_strcmp0(prop->signature, "b") == 0;
            sw->canWrite_ = (prop->flags & G_DBUS_PROPERTY_INFO_FLAGS_WRITABLE) != 0 &&
                            g_strcmp0(prop->signature, "b") == 0;
        }
    }
    g_dbus_node_info_unref(node);
    return sw;
}

std::optional<bool> WirelessSwitch::wirelessEnabled() {
    if (!canRead_) {
        return std::nullopt;
    }
    GError* err = nullptr;
    // Properties.Get wraps the value in a variant. A value that is not a boolean also yields
    // nothing.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kInterface, kProperty), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &err);
    if (reply == nullptr) {
        g_clear_error(&err);
        return std::nullopt;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> result;
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        result = g_variant_get_boolean(value) != FALSE;
    }
    if (value != nullptr) {
        g_variant_unref(value);
    }
    g_variant_unref(reply);
    return result;
}

bool WirelessSwitch::setWirelessEnabled(bool on) {
    if (!canWrite_) {
        return false;
    }
    GError* err = nullptr;
    // The reply type is left unchecked, so any reply counts as success. The floating boolean
    // variant is consumed by the call.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, kService, kPath, "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", kInterface, kProperty, g_variant_new_boolean(on ? TRUE : FALSE)),
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &err);
    if (reply == nullptr) {
        g_clear_error(&err);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace platform
