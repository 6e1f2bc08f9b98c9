#pragma once

#include <string>
#include <string_view>

// What a log line may show of a secret. A log is sent for support (the log upload) and
// read by whoever has the device, so passwords never reach it and a token shows only
// enough of its start to tell two tokens apart.
class OVLogMask {
public:
    // How many leading characters of a token a log line keeps.
    static constexpr size_t kTokenPrefix = 4;
    // Stands for the hidden rest of a token (U+2026).
    static constexpr char16_t kEllipsis = u'\u2026';
    // Stands for a password value, whatever its length.
    static constexpr std::u16string_view kHiddenPassword = u"***";

    // The token's first four characters and "…". A token of four characters or fewer
    // would be shown whole that way: it becomes "…" alone. Empty stays empty.
    static std::u16string token(std::u16string_view token);

    // Query, form or header text with every secret value masked: the values of the
    // parameters "pw" and "password" become "***", the values of "wstoken" and "ws" and
    // the value of a "VUZ-Authorization:" header line are masked as tokens. A parameter
    // counts only at the start of the text or after "?" or "&" (so "newpw=" is another
    // parameter); its value runs to the next "&", "#", blank or line end.
    static std::u16string text(std::u16string_view text);

    // text with every occurrence of secret masked as a token (for answers that carry a
    // token inside a document). Nothing changes when secret is empty.
    static std::u16string replacingToken(std::u16string_view text, std::u16string_view secret);
};
