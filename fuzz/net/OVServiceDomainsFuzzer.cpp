/*
 * Applies fuzz bytes as properties to a fresh OVServiceDomains and checks that, whatever was read,
 * the domain, both hosts, phone number and carrier exist.
 */
#include "net/OVServiceDomains.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OVServiceDomains domains;
    domains.applyProperties(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever was read, every host is the prefix and the domain.
    OVAutoPtr<OVString> domain = domains.domain();
    // The www host must be exactly four units longer than the domain and the mobile host two.
    if (!domain || !domains.wwwHost() || domains.wwwHost()->length() != domain->length() + 4 ||
        domains.mobileHost()->length() != domain->length() + 2 || !domains.phoneNumber() ||
        !domains.carrier()) {
        __builtin_trap();
    }
    return 0;
}
