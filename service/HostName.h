#pragma once

#include <string>
#include <string_view>

namespace service {

// The host a request names in its Host header: lower case, without any ":port"; an IPv6
// literal keeps its brackets. Empty for an empty header.
class HostName {
public:
    static std::string of(std::string_view hostHeader);
};

} // namespace service
