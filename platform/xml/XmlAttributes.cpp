#include "platform/xml/XmlAttributes.h"

#include "platform/xml/XmlNames.h"

namespace platform {

XmlAttributes::XmlAttributes(const char** raw) : raw_(raw) {
    if (raw_ != nullptr) {
        while (raw_[2 * count_] != nullptr) {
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
