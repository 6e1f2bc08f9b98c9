#include "service/AdminJson.h"

#include "service/HeaderText.h"

#include <algorithm>

namespace service {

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

bool AdminJson::isJsonType(std::string_view contentType) {
    return HeaderText::lower(HeaderText::trim(contentType.substr(0, contentType.find(';')))) ==
           "application/json";
}

} // namespace service
