#pragma once

#include <gio/gio.h>

#include <string>

namespace testsupport {

// The few D-Bus steps the stand-in services and the private bus all take.
class BusCalls {
public:
    // The error's message (or "unknown"), and the error cleared.
    static std::string takeMessage(GError*& error);

    // Asks the bus daemon for name as its only owner, not queued behind another. Empty
    // when this connection now owns the name, else why not (whyPrefix first on a failed
    // call, then the bus's reason). The daemon answers this itself, so waiting needs no main loop.
    static std::string ownName(GDBusConnection* connection, const char* name, int timeoutMs,
                               const std::string& whyPrefix);
};

} // namespace testsupport
