#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

// Standard Base64 with "=" padding, over OpenSSL's block coder.
class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // Empty optional when the text is not valid Base64.
    static std::optional<std::string> decode(std::string_view text);
};

} // namespace service
