#include "service/HostName.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A host name is lower case and carries no port: a colon only inside IPv6 brackets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view header(reinterpret_cast<const char*>(data), size);
    const std::string host = service::HostName::of(header);
    if (host.size() > header.size()) {
        __builtin_trap();
    }
    const bool bracketed = !host.empty() && host.front() == '[';
    for (char c : host) {
        if ((c >= 'A' && c <= 'Z') || (c == ':' && !bracketed)) {
            __builtin_trap();
        }
    }
    if (bracketed && host.back() != ']') {
        __builtin_trap();
    }
    return 0;
}
