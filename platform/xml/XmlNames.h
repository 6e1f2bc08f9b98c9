#pragma once

#include <cstring>
#include <string_view>

namespace platform {

// Names as the namespace-aware reader hands them over: "uri SEP local SEP prefix" when
// the name is in a namespace, or just "local" when it is not.
class XmlNames {
public:
    static constexpr char kSeparator = '\x01';

    struct Parts {
        std::string_view namespaceUri;
        std::string_view localName;
        std::string_view prefix;
    };

    static Parts split(std::string_view raw) {
        Parts parts;
        size_t first = raw.find(kSeparator);
        if (first == std::string_view::npos) {
            parts.localName = raw;
            return parts;
        }
        parts.namespaceUri = raw.substr(0, first);
        std::string_view rest = raw.substr(first + 1);
        size_t second = rest.find(kSeparator);
        if (second == std::string_view::npos) {
            parts.localName = rest;
        } else {
            parts.localName = rest.substr(0, second);
            parts.prefix = rest.substr(second + 1);
        }
        return parts;
    }

    // The same for the reader's NUL-terminated name. Names are short and most have no
    // namespace, so one pass looks for the separator and the end together.
    static Parts split(const char* raw) {
        const char* p = strchrnul(raw, kSeparator);
        if (*p == '\0') {
            Parts parts;
            parts.localName = std::string_view(raw, static_cast<size_t>(p - raw));
            return parts;
        }
        return split(std::string_view(raw));
    }

    // Whether the reader's name is in a namespace.
    static bool hasNamespace(const char* raw) { return std::strchr(raw, kSeparator) != nullptr; }
};

} // namespace platform
