#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// Reads the small XML documents clients post (ratings, client settings) into a flat list
// of elements in document order. A document that is not well formed is refused whole.
class SimpleXml {
public:
    struct Element {
        std::string name;
        int depth = 0; // 1 for the root
        std::map<std::string, std::string> attributes;
        std::string text; // character data directly inside the element
    };

    static std::optional<std::vector<Element>> parse(std::string_view document);

    static const Element* find(const std::vector<Element>& elements, std::string_view name);
};

} // namespace service
