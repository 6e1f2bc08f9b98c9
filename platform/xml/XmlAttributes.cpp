/*
 * Reads a null-terminated array of name and value string pairs, with the name at 2i and the value
 * at 2i + 1, without copying them, so the returned views last only as long as the array. The
 * constructor counts the pairs and notes whether any name carries a namespace. Accessors split
 * names through XmlNames. valueOf looks a name up by local name and prefers a match without a
 * namespace.
 */
#include "platform/xml/XmlAttributes.h"

#include "platform/xml/XmlNames.h"

namespace platform {

XmlAttributes::XmlAttributes(const char** raw) : raw_(raw) {
    if (raw_ != nullptr) {
        // Counting stops at the first null name; a null array gives 0 attributes.
        while (raw_[2 * count_] != nullptr) {
            if (!anyInNamespace_ && XmlNames::hasNamespace(raw_[2 * count_])) {
                anyInNamespace_ = true;
            }
            ++count_;
        }
    }
}

std::string_view XmlAttributes::namespaceUri(size_t index) const {
    return XmlNames::split(raw_[2 * index]).namespaceUri;
}

std::string_view XmlAttributes::localName(size_t index) const {
    return XmlNames::split(raw_[2 * index]).localName;
}

std::string_view XmlAttributes::value(size_t index) const {
    return raw_[2 * index + 1];
}

std::optional<std::string_view> XmlAttributes::valueOf(std::string_view name) const {
    if (!anyInNamespace_) {
        // No name has a namespace: the first equal name is the one.
        for (size_t i = 0; i < count_; ++i) {
            const char* raw = raw_[2 * i];
            size_t k = 0;
            // Stops at the end of either name, never reading past raw's terminator.
            while (k < name.size() && raw[k] != '\0' && raw[k] == name[k]) {
                ++k;
            }
            // Both names must end together: "id" does not match "idx".
            if (k == name.size() && raw[k] == '\0') {
                return value(i);
            }
        }
        return std::nullopt;
    }
    // The first match without a namespace wins, otherwise the first namespaced one: with a
    // namespaced "href" before a plain "href", the plain one's value is returned.
    std::optional<std::string_view> prefixedMatch;
    for (size_t i = 0; i < count_; ++i) {
        XmlNames::Parts parts = XmlNames::split(raw_[2 * i]);
        if (parts.localName != name) {
            continue;
        }
        if (parts.namespaceUri.empty()) {
            return value(i);
        }
        if (!prefixedMatch) {
            prefixedMatch = value(i);
        }
    }
    return prefixedMatch;
}

} // namespace platform
