#include "model/OVXMLAttributes.h"

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlAttributes.h"

#include <string>

namespace {

// Attribute names in the service's documents are ASCII; anything else is compared after
// conversion so that a name with other characters still matches exactly.
std::string narrowName(std::u16string_view name) {
    // Short names fit the string's own storage: no allocation per lookup.
    std::string narrow;
    narrow.reserve(name.size());
    for (char16_t c : name) {
        if (c >= 0x80) {
            return OVString::copy(name)->utf8();
        }
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

} // namespace

bool OVXMLAttributes::getValueFromName(std::u16string_view localName,
                                       OVAutoPtr<OVString>& value) const {
    std::optional<std::string_view> found = attributes_.valueOf(narrowName(localName));
    if (!found) {
        return false;
    }
    // Converted once, straight from the reader's bytes.
    std::u16string wide;
    platform::TextCodec::appendUtf8AsUtf16(*found, wide);
    value = OVString::copy(wide);
    return true;
}

OVAutoPtr<OVString> OVXMLAttributes::valueOf(std::u16string_view localName) const {
    OVAutoPtr<OVString> value;
    getValueFromName(localName, value);
    return value;
}

size_t OVXMLAttributes::count() const {
    return attributes_.count();
}
