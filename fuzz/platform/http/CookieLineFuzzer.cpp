#include "platform/http/CookieLine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The input is split at its first newline: the part before is read as a store line, the
// part after as cookie data for a fixed site.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string_view storeLine = input.substr(0, newline);
    std::string_view cookieData =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    if (auto cookie = platform::CookieLine::fromStoreLine(storeLine)) {
        auto again = platform::CookieLine::fromStoreLine(cookie->toStoreLine());
        if (!again || again->name != cookie->name || again->value != cookie->value) {
            __builtin_trap();
        }
        (void)cookie->matches("www.orvella.localhost", "/wsv1/x?y", true, 1700000000);
    }
    if (auto cookie = platform::CookieLine::fromCookieData("www.orvella.localhost", "/a/b", "A",
                                                           cookieData, 1700000000)) {
        // Whatever the data, the result is one well-formed store line for this site.
        auto line = platform::CookieLine::fromStoreLine(cookie->toStoreLine());
        if (!line || line->name != "A" ||
            (line->domain != "www.orvella.localhost" && line->domain != "orvella.localhost")) {
            __builtin_trap();
        }
    }
    return 0;
}
