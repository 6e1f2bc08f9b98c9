#include "service/ByteRange.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first byte picks the body size (0 to 255, times 97); the rest is the Range header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint64_t bodySize = static_cast<std::uint64_t>(data[0]) * 97;
    std::string_view header(reinterpret_cast<const char*>(data + 1), size - 1);
    auto range = service::ByteRange::of(header, bodySize);
    if (range.outcome == service::ByteRange::Outcome::Part &&
        (range.first > range.last || range.last >= bodySize)) {
        __builtin_trap();
    }
    return 0;
}
