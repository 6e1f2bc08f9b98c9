/*
 * Guards one RuntimeSettings with a mutex. get returns a copy, so readers see a consistent set of
 * values while another thread calls set.
 */
#include "service/RuntimeConfig.h"

namespace service {

RuntimeSettings RuntimeConfig::get() const {
    std::lock_guard lock(mutex);
    return settings;
}

void RuntimeConfig::set(const RuntimeSettings& newSettings) {
    std::lock_guard lock(mutex);
    settings = newSettings;
}

void RuntimeConfig::reset() {
    set(RuntimeSettings{});
}

} // namespace service
