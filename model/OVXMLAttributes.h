#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"

#include <optional>
#include <string_view>

namespace platform {
class XmlAttributes;
}

// The attributes of the element whose start a parser is handling. Valid only during
// startElement.
class OVXMLAttributes {
public:
    explicit OVXMLAttributes(const platform::XmlAttributes& attributes) : attributes_(attributes) {}

    // Names are UTF-8, compared exactly with the document's.
    // The attribute with the local name localName (case-sensitive): true and value set to
    // a new string holding the whole value when present, false (value untouched) when not.
    bool getValueFromName(std::string_view localName, OVAutoPtr<OVString>& value) const;

    // The same as a string, or null when the attribute is absent.
    OVAutoPtr<OVString> valueOf(std::string_view localName) const;
    // The value's UTF-8 bytes as the reader holds them, for a caller that only reads a
    // number or a flag from it (no string is made). Valid until the element's event ends.
    std::optional<std::string_view> bytesOf(std::string_view localName) const;

    size_t count() const;

private:
    const platform::XmlAttributes& attributes_;
};
