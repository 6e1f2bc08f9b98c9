#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The attributes of one start tag, valid only during the start-element callback. Names
// are split into namespace URI and local name; values are UTF-8.
class XmlAttributes {
public:
    // raw is the reader's own null-terminated array of (name, value) pairs.
    explicit XmlAttributes(const char** raw);

    size_t count() const { return count_; }
    std::string_view namespaceUri(size_t index) const;
    std::string_view localName(size_t index) const;
    std::string_view value(size_t index) const;

    // The value of the attribute whose local name is localName. An attribute without a
    // namespace wins over a prefixed one of the same local name; otherwise the first
    // match in document order is taken. Nothing when no attribute has that name.
    std::optional<std::string_view> valueOf(std::string_view localName) const;

private:
    const char** raw_;
    size_t count_ = 0;
    // Whether any name is in a namespace; when none is, a look-up compares names as they
    // stand, without splitting each one.
    bool anyInNamespace_ = false;
};

} // namespace platform
