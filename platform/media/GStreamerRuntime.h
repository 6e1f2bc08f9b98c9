#pragma once

#include <string>

namespace platform {

// GStreamer's one-time initialisation. Every user of GStreamer in the process goes
// through here, so that the library is set up exactly once and a failure is remembered
// instead of being retried (and reported) on every player creation.
class GStreamerRuntime {
public:
    // True when GStreamer is ready; otherwise *error (when given) receives the reason.
    static bool ensure(std::string* error = nullptr);
};

} // namespace platform
