#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One cookie of the store, in the tab-separated form libcurl lists and accepts:
// domain, include-subdomains, path, secure, expiry (seconds since 1970, 0 for a session
// cookie), name, value.
struct CookieLine {
    std::string domain; // without a leading "."
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    int64_t expires = 0;
    std::string name;
    std::string value;

    // Nothing for comment lines and lines that do not have the seven fields.
    static std::optional<CookieLine> fromStoreLine(std::string_view line);
    std::string toStoreLine() const;

    // A cookie set for a site from "name" and cookie data "value; attr=x; ...", the way
    // a browser's cookie setter reads them: attributes expires, max-age, domain, path,
    // secure and httponly; others are ignored. host and requestPath describe the URL the
    // cookie is set for; a domain attribute must cover host. now is the current time.
    static std::optional<CookieLine> fromCookieData(std::string_view host,
                                                    std::string_view requestPath,
                                                    std::string_view name, std::string_view data,
                                                    int64_t now);

    // Whether the cookie goes with a request to host and path (https tells whether the
    // request is secure) at time now.
    bool matches(std::string_view host, std::string_view path, bool https, int64_t now) const;
};

} // namespace platform
