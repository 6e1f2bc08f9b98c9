#include "platform/debug/DebugOutput.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

bool DebugOutput::enabled() {
    static const bool on = [] {
        const char* value = std::getenv("ORVELLA_DEBUG_CONSOLE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void DebugOutput::print(std::string_view text) {
    if (!enabled()) {
        return;
    }
    // One write per line keeps lines from different threads whole.
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

} // namespace platform
