#include "tests/support/FakeNotificationServer.h"

#include "tests/support/BusCalls.h"

#include <gio/gio.h>

namespace testsupport {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 10000;

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg name="caps" type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/>
      <arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/>
      <arg name="spec_version" type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg name="id" type="u"/>
      <arg name="reason" type="u"/>
    </signal>
  </interface>
</node>)";

} // namespace

FakeNotificationServer::FakeNotificationServer(const std::string& address) {
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            auto* self = static_cast<FakeNotificationServer*>(data);
            if (g_strcmp0(method, "Notify") == 0) {
                Call call;
                const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                GVariant* actions = nullptr;
                GVariant* hints = nullptr;
                gint32 timeout = 0;
                // The &s strings point into parameters, so they are copied into Call right away.
                // @as and @a{sv} return new references, which are released below.
                g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &call.replacesId, &icon,
                              &summary, &body, &actions, &hints, &timeout);
                call.appName = app;
                call.appIcon = icon;
                call.summary = summary;
                call.body = body;
                const gchar* image = nullptr;
                // Looked up with type &s, so a missing hint or one of another type leaves
                // imagePath empty.
                if (g_variant_lookup(hints, "image-path", "&s", &image)) {
                    call.imagePath = image;
                }
                g_variant_unref(actions);
                g_variant_unref(hints);
                // A nonzero replacesId is echoed back; otherwise the counter's next value is used.
                // A first Notify gets 1 and nextId_ becomes 2, and a later one replacing 1 gets 1
                // again without moving the counter.
                call.id = call.replacesId != 0 ? call.replacesId : self->nextId_++;
                self->calls_.push_back(call);
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.id));
            } else if (g_strcmp0(method, "GetCapabilities") == 0) {
                // Advertises plain body text and static icons only.
                const gchar* caps[] = {"body", "icon-static", nullptr};
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
            } else if (g_strcmp0(method, "GetServerInformation") == 0) {
                g_dbus_method_invocation_return_value(
                    invocation, g_variant_new("(ssss)", "fake", "orvella tests", "1", "1.2"));
            } else {
                // CloseNotification, the only other declared method, gets an empty reply and is
                // not recorded.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            }
        },
        nullptr,
        nullptr,
        {}};

    GError* err = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (connection_ == nullptr) {
        failure_ = "cannot connect: " + BusCalls::takeMessage(err);
        return;
    }
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &err);
    if (node == nullptr) {
        failure_ = "bad description: " + BusCalls::takeMessage(err);
        return;
    }
    // interfaces[0] is the one interface that kIntrospection declares.
    registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0],
                                                      &vtable, this, nullptr, &err);
    g_dbus_node_info_unref(node);
    if (registration_ == 0) {
        failure_ = "cannot serve: " + BusCalls::takeMessage(err);
        return;
    }
    // An empty result means the name is held, which running() requires along with the
    // registration.
    failure_ = BusCalls::ownName(connection_, kService, kCallTimeoutMs, "cannot own the name: ");
    ownsName_ = failure_.empty();
}

FakeNotificationServer::~FakeNotificationServer() {
    // A failed connect leaves nothing to release.
    if (connection_ == nullptr) {
        return;
    }
    if (registration_ != 0) {
        g_dbus_connection_unregister_object(connection_, registration_);
    }
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    // Closing queues sources on the default context; running them now drops them before any later
    // test runs that context.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace testsupport
