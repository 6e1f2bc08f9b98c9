/*
 * Wraps GIO's default network monitor. The constructor connects onChanged to its network-changed
 * signal, passing this object as the data. The destructor disconnects before dropping the
 * reference, so the callback never runs on a destroyed object.
 */
#include "platform/device/NetworkMonitor.h"

#include <gio/gio.h>

namespace platform {

NetworkMonitor::NetworkMonitor(std::function<void(bool available)> changed)
    : changed_(std::move(changed)) {
    // The default monitor belongs to GIO and lives for the process; we only hold a
    // reference while watching it.
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    // Without a default monitor, no signal is connected and available() reports a network as
    // present.
    if (monitor == nullptr) {
        return;
    }
    monitor_ = g_object_ref(monitor);
    handler_ =
        g_signal_connect(monitor, "network-changed", G_CALLBACK(&NetworkMonitor::onChanged), this);
}

NetworkMonitor::~NetworkMonitor() {
    if (monitor_ != nullptr) {
        g_signal_handler_disconnect(monitor_, handler_);
        g_object_unref(monitor_);
    }
}

bool NetworkMonitor::available() const {
    return monitor_ == nullptr ||
           g_network_monitor_get_network_available(G_NETWORK_MONITOR(monitor_)) != FALSE;
}

void NetworkMonitor::announceChange(bool available) {
    // The signal goes to the shared default monitor, so every NetworkMonitor in the process hears
    // it.
    if (GNetworkMonitor* monitor = g_network_monitor_get_default()) {
        g_signal_emit_by_name(monitor, "network-changed", available ? TRUE : FALSE);
    }
}

void NetworkMonitor::onChanged(void*, int available, void* data) {
    auto* self = static_cast<NetworkMonitor*>(data);
    if (self->changed_) {
        self->changed_(available != FALSE);
    }
}

} // namespace platform
