#pragma once

#include <string>
#include <string_view>

namespace platform {

// The process's cookie store, the one every request consults and fills.
class HttpCookies {
public:
    // The cookies a request to url would carry, as "name=value; name=value" (longest path
    // first). Empty when there are none or url is not an http(s) URL.
    static std::string cookieString(std::string_view url);

    // Sets the cookie name for url from cookie data "value; expires=...; domain=...".
    // A past expiry removes the cookie. False when url or the data are not acceptable.
    static bool setCookie(std::string_view url, std::string_view name, std::string_view data);

    // Drops every cookie of the store (for tests).
    static void clearAll();
};

} // namespace platform
