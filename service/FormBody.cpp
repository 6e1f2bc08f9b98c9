/*
 * Decodes url-encoded text into ordered key/value pairs, keeping duplicates in their original
 * order; find returns the first match. decode turns "+" into a blank and "%XY" into one byte, and
 * parse splits items at "&" and each item at its first "=", decoding both sides. Any bad escape or
 * empty key makes the whole result empty.
 */
#include "service/FormBody.h"

namespace service {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<std::string> FormBody::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Two characters must follow "%": "%41" (size 3, i 0) passes, "%4" at the end fails.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // Example: "%2B" gives 2 * 16 + 11 = 43, a "+", so an encoded plus stays a plus while
            // a bare "+" becomes a blank.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<FormBody::Pairs> FormBody::parse(std::string_view body) {
    Pairs pairs;
    size_t start = 0;
    // "<=" lets the loop see the empty item after a trailing "&"; empty items, as in "a=1&&b=2" or
    // an empty body, are skipped.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        std::string_view item = body.substr(start, end - start);
        if (!item.empty()) {
            size_t equals = item.find('=');
            // Without "=", substr(0, npos) takes the whole item as the key and the value is empty:
            // "flag" gives flag → "".
            std::string_view rawKey = item.substr(0, equals);
            std::string_view rawValue =
                equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
            auto key = decode(rawKey);
            auto value = decode(rawValue);
            // The key is checked after decoding, so "=x" refuses the whole body.
            if (!key || !value || key->empty()) {
                return std::nullopt;
            }
            pairs.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return pairs;
}

std::optional<std::string> FormBody::find(const Pairs& pairs, std::string_view key) {
    for (const auto& [k, v] : pairs) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

} // namespace service
