#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Splitting and composing absolute http/https URLs (UTF-8 text).
class HttpUrl {
public:
    struct Parts {
        bool https = false;
        std::string host;
        // The port written in the URL, or the scheme's default.
        uint16_t port = 80;
        // The object path with its query, always starting with "/" (no fragment).
        std::string pathAndQuery;
    };

    // Nothing when url is not an absolute http or https URL with a host.
    static std::optional<Parts> split(std::string_view url);

    // scheme://host[:port]/path[extra]; the port is left out when it is the scheme's
    // default. With escape, characters that may not appear in a URL (controls, blanks,
    // non-ASCII bytes and a few punctuation marks) are written as %XX in path and extra.
    // An empty query keeps its "?", as the request line does. Nothing when the parts do
    // not make a valid URL.
    static std::optional<std::string> compose(bool https, std::string_view host, uint16_t port,
                                              std::string_view path, std::string_view extra,
                                              bool escape);

    // Writes every byte that is unsafe in a URL as "%" and two upper-case hex digits:
    // controls, blank, DEL, bytes from 0x80 up, and " < > [ ] \ ^ ` { | } %. Everything else
    // is copied.
    static std::string escapeUnsafe(std::string_view text);

    // Like escapeUnsafe, but "%" is kept: the text may already hold escapes.
    static std::string escapeForRequest(std::string_view text);
};

} // namespace platform
