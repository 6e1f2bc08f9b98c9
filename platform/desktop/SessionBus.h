#pragma once

#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// The desktop's session message bus, as one connection of our own. The media-key object
// and the track notifications share it. It is a private connection rather than GIO's
// process-wide one, so that it ends with its owner (tests run one bus after another).
class SessionBus {
public:
    // Null when there is no session bus; error (when given) says why. The address comes
    // from DBUS_SESSION_BUS_ADDRESS, else the per-user socket $XDG_RUNTIME_DIR/bus. A bus
    // is never started for us: a desktop without one simply goes without media keys.
    static std::unique_ptr<SessionBus> connect(std::string* error);

    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    GDBusConnection* connection() const { return connection_; }

private:
    explicit SessionBus(GDBusConnection* connection) : connection_(connection) {}

    GDBusConnection* connection_;
};

} // namespace platform
