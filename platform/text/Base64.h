#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Base64 of the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/") with "=" padding.
class Base64 {
public:
    // The decoded bytes. Nothing when the text holds a character outside the alphabet
    // (a blank, a NUL, a URL-safe "-" or "_") or when its length without padding cannot
    // be a whole encoding; "=" may only end the text. Empty text decodes to empty bytes.
    static std::optional<std::string> decode(std::string_view text);
    static std::string encode(std::string_view bytes);
};

} // namespace platform
