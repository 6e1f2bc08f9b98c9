/*
 * Keeps the shared source in an atomic pointer with release and acquire ordering. tierOf uses the
 * given source, then the shared one, then 0.
 */
#include "model/OVTierSource.h"

#include <atomic>

namespace {
std::atomic<const OVTierSource*> gSharedTierSource{nullptr};
}

void OVTierSource::setShared(const OVTierSource* source) {
    gSharedTierSource.store(source, std::memory_order_release);
}

const OVTierSource* OVTierSource::shared() {
    return gSharedTierSource.load(std::memory_order_acquire);
}

int32_t OVTierSource::tierOf(const OVTierSource* source) {
    if (source == nullptr) {
        source = shared();
    }
    return source != nullptr ? source->tier() : 0;
}
