/*
 * Checks admin request bodies before and after JSON parsing. parse rejects oversized text first,
 * then runs the non-recursive depth scan, and only then lets the JSON library build the document,
 * so deeply nested input never reaches the recursive parser. The integer helpers turn JSON numbers
 * into int or throw, and isJsonType checks only the media type of a Content-Type value.
 */
#include "service/AdminJson.h"

#include "service/HeaderText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace service {

// Makes one pass over the characters, tracking whether it is inside a string and whether the
// previous character was a backslash, so an escaped quote does not end the string. A closing
// bracket with nothing open is ignored, so the count never goes negative.
int AdminJson::depth(std::string_view text, int limit) {
    int current = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++current);
            // Returns as soon as the limit is passed: with limit 32, the 33rd open bracket returns
            // 33 without reading the rest of the text.
            if (deepest > limit) {
                return deepest;
            }
        } else if ((c == ']' || c == '}') && current > 0) {
            --current;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> AdminJson::parse(std::string_view text, std::string& error) {
    // The size check comes first, so the depth scan never walks more than maximumSize bytes.
    if (text.size() > maximumSize) {
        error = "the body is larger than " + std::to_string(maximumSize) + " bytes";
        return std::nullopt;
    }
    if (depth(text, maximumDepth) > maximumDepth) {
        error = "the body is nested deeper than " + std::to_string(maximumDepth) + " levels";
        return std::nullopt;
    }
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "the body is not JSON";
        return std::nullopt;
    }
    return document;
}

int AdminJson::integer(const nlohmann::json& value, const std::string& key) {
    // Non-negative integers are reported as unsigned by the library and take this branch. For
    // example, 3000000000 is above the int maximum and falls through to the throw, as does a
    // fraction such as 2.5.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    throw std::invalid_argument(key + " must be a whole number within the int range");
}

int AdminJson::integer(const nlohmann::json& object, const std::string& key, int fallback) {
    auto it = object.find(key);
    return it == object.end() ? fallback : integer(*it, key);
}

bool AdminJson::isJsonType(std::string_view contentType) {
    return HeaderText::lower(HeaderText::trim(contentType.substr(0, contentType.find(';')))) ==
           "application/json";
}

} // namespace service
