/*
 * Looks up the modem's own phone number through ModemManager's object list on the system bus.
 * ownNumber fetches every managed object in one call. It then hands each object's interface map to
 * firstOwnNumber until one yields a non-empty number. Any failure along the way gives an empty
 * string.
 */
#include "platform/device/ModemNumbers.h"

#include <gio/gio.h>

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 2000;

// Reads the first own number from one modem's properties.
std::string firstOwnNumber(GVariant* interfaces) {
    // An object without the Modem interface gives an empty string, and the search moves on to the
    // next object.
    GVariant* modem = g_variant_lookup_value(interfaces, "org.freedesktop.ModemManager1.Modem",
                                             G_VARIANT_TYPE_VARDICT);
    if (modem == nullptr) {
        return {};
    }
    std::string number;
    GVariant* numbers = g_variant_lookup_value(modem, "OwnNumbers", G_VARIANT_TYPE_STRING_ARRAY);
    if (numbers != nullptr) {
        gsize count = 0;
        // The strv array holds borrowed strings, so only the array itself is freed. The first
        // entry is copied into number before the variant is released.
        const gchar** list = g_variant_get_strv(numbers, &count);
        if (count > 0 && list[0] != nullptr) {
            number = list[0];
        }
        g_free(list);
        g_variant_unref(numbers);
    }
    g_variant_unref(modem);
    return number;
}

} // namespace

std::string ModemNumbers::ownNumber() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return {};
    }
    // NO_AUTO_START and the two-second timeout keep this call from starting ModemManager, and from
    // hanging when it is absent.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.ModemManager1", "/org/freedesktop/ModemManager1",
        "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
        G_VARIANT_TYPE("(a{oa{sa{sv}}})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_clear_error(&error);
        return {};
    }
    std::string number;
    GVariant* objects = g_variant_get_child_value(reply, 0);
    GVariantIter iter;
    g_variant_iter_init(&iter, objects);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    // The loop stops at the first non-empty number, taken in the reply's order. Each interfaces
    // value is a new reference and is released right after use.
    while (number.empty() && g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        number = firstOwnNumber(interfaces);
        g_variant_unref(interfaces);
    }
    g_variant_unref(objects);
    g_variant_unref(reply);
    return number;
}

} // namespace platform
