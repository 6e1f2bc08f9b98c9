#pragma once

#include <string_view>

namespace platform {

// The debug console. Lines go to standard error only when ORVELLA_DEBUG_CONSOLE is set to
// 1, so that tests and normal runs stay quiet while a developer can watch the log live.
class DebugOutput {
public:
    static void print(std::string_view text);
    static bool enabled();
};

} // namespace platform
