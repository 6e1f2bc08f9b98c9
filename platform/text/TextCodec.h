#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversion between the UTF-16 text the client holds and the UTF-8 text of the outside
// world (network bodies, file names, the log file, the libraries). Input that is not
// valid in its encoding is never rejected: each bad sequence becomes U+FFFD, so text from
// the network cannot make a conversion fail or stop early.
class TextCodec {
public:
    static std::u16string utf8ToUtf16(std::string_view utf8);
    static std::string utf16ToUtf8(std::u16string_view utf16);

    // Appends utf8 converted to out: the same units utf8ToUtf16 gives, without a
    // conversion buffer of its own; well-formed text is decoded in place.
    static void appendUtf8AsUtf16(std::string_view utf8, std::u16string& out);
    // True when utf8 is well-formed UTF-8 without NUL bytes: text that a conversion to
    // UTF-16 and back gives back unchanged.
    static bool isPlainUtf8(std::string_view utf8);
};

} // namespace platform
