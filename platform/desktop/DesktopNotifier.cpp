/*
 * Sends desktop notifications over the session bus with at most one Notify call waiting for a
 * reply. show either sends at once or parks the message, and the reply callback records the
 * server's id before sending anything parked. Each call passes the last id, so the server updates
 * the existing bubble instead of adding one. Texts are repaired to UTF-8 before they go into a
 * GVariant.
 */
#include "platform/desktop/DesktopNotifier.h"

#include "platform/desktop/SessionBus.h"

#include <gio/gio.h>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The server decides how long a notification stays.
constexpr gint32 kServerDefaultTimeout = -1;
constexpr int kCallTimeoutMs = 10000;

// g_utf8_make_valid replaces invalid byte sequences, because GVariant strings must be UTF-8. The
// returned buffer is freed once it has been copied.
std::string valid(const std::string& text) {
    gchar* fixed = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

} // namespace

DesktopNotifier::DesktopNotifier(SessionBus& bus) : bus_(bus), cancellable_(g_cancellable_new()) {}

DesktopNotifier::~DesktopNotifier() {
    // A reply still due finds the call cancelled and leaves this object alone.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
}

void DesktopNotifier::show(const Message& message) {
    if (inFlight_) {
        // Only the newest message is kept: a second show during the same call overwrites the
        // first, which is then never sent.
        waiting_ = message;
        return;
    }
    send(message);
}

void DesktopNotifier::send(const Message& message) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kIconName));
    const std::string image = valid(message.imagePath);
    if (!image.empty()) {
        g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(image.c_str()));
    }
    const std::string summary = valid(message.summary);
    const std::string body = valid(message.body);
    // With lastId_ 0 (nothing shown yet) the server creates a new notification; otherwise it
    // replaces that id. The icon argument falls back to the program icon when there is no image.
    GVariant* arguments = g_variant_new("(susssasa{sv}i)", kAppName, lastId_,
                                        image.empty() ? kIconName : image.c_str(), summary.c_str(),
                                        body.c_str(), nullptr, &hints, kServerDefaultTimeout);
    inFlight_ = true;
    g_dbus_connection_call(bus_.connection(), kService, kPath, kInterface, "Notify", arguments,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                           cancellable_, &DesktopNotifier::replied, this);
}

void DesktopNotifier::replied(GObject* source, GAsyncResult* result, void* data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // On any failure other than cancellation, the notifier still exists. It clears inFlight_,
    // keeps lastId_ unchanged, and still sends a parked message.
    if (reply == nullptr) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_clear_error(&error);
        if (cancelled) {
            // The notifier has gone: data must not be touched.
            return;
        }
    }
    auto* self = static_cast<DesktopNotifier*>(data);
    self->inFlight_ = false;
    if (reply != nullptr) {
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        self->lastId_ = id;
    }
    // No server (or one that failed) is not worth a word: the listener just sees no bubble.
    if (self->waiting_) {
        Message next = std::move(*self->waiting_);
        self->waiting_.reset();
        self->send(next);
    }
}

} // namespace platform
