#pragma once

#include <string>
#include <string_view>

namespace service {

// The small text operations that reading request headers and bodies needs in several
// places: header names compare without case, and values carry optional blanks.
class HeaderText {
public:
    // text without leading and trailing spaces and tabs.
    static std::string_view trim(std::string_view text);
    // text in ASCII lower case.
    static std::string lower(std::string_view text);
};

} // namespace service
