/*
 * Reduces a Host header value to a lower-case host name without a port.
 */
#include "service/HostName.h"

#include "service/HeaderText.h"

namespace service {

std::string HostName::of(std::string_view hostHeader) {
    std::string host = HeaderText::lower(HeaderText::trim(hostHeader));
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        // "[::1]:8080" gives "[::1]". A '[' with no closing ']' gives an empty host.
        return close == std::string::npos ? std::string() : host.substr(0, close + 1);
    }
    return host.substr(0, host.find(':'));
}

} // namespace service
