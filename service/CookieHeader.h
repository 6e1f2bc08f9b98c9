#pragma once

#include <map>
#include <string>
#include <string_view>

namespace service {

// Reads a Cookie request header ("a=1; b=2"). Items without "=" or with an empty name are
// skipped; when a name repeats, the first value wins (the most specific cookie comes first).
class CookieHeader {
public:
    static std::map<std::string, std::string> parse(std::string_view header);
};

} // namespace service
