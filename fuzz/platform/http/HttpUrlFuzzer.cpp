/*
 * Runs fuzz bytes through the URL helpers: a successful split must give a non-empty host and a
 * path starting with '/', and escapeUnsafe must leave no control character, space, DEL or high
 * byte.
 */
#include "platform/http/HttpUrl.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto parts = platform::HttpUrl::split(input)) {
        if (parts->host.empty() || parts->pathAndQuery.empty() || parts->pathAndQuery[0] != '/') {
            __builtin_trap();
        }
        (void)platform::HttpUrl::compose(parts->https, parts->host, parts->port,
                                         parts->pathAndQuery, "", true);
    }
    std::string escaped = platform::HttpUrl::escapeUnsafe(input);
    for (char c : escaped) {
        // Comparing as unsigned keeps bytes 0x80 and up, negative where char is signed, inside the
        // refused range.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            __builtin_trap();
        }
    }
    (void)platform::HttpUrl::compose(false, "www.orvella.localhost", 80, input, "", true);
    return 0;
}
