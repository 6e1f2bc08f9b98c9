#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

// Reads an application/x-www-form-urlencoded body (also the query text of store links).
// Strict: a "%" must be followed by two hexadecimal digits and every item needs a key,
// otherwise the whole body is refused, so that a garbled request is never half applied.
class FormBody {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static std::optional<Pairs> parse(std::string_view body);

    // Percent-decodes one key or value ("+" is a blank); empty optional on a bad escape.
    static std::optional<std::string> decode(std::string_view text);

    // The value of the first pair with this key, if any.
    static std::optional<std::string> find(const Pairs& pairs, std::string_view key);
};

} // namespace service
