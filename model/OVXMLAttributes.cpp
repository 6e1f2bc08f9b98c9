/*
 * Wraps the platform reader's attributes. It looks values up by local name and turns their UTF-8
 * bytes into OVString values. bytesOf, getValueFromName and, through it, valueOf all use the
 * reader's own valueOf lookup.
 */
#include "model/OVXMLAttributes.h"

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlAttributes.h"

#include <string>

std::optional<std::string_view> OVXMLAttributes::bytesOf(std::string_view localName) const {
    return attributes_.valueOf(localName);
}

bool OVXMLAttributes::getValueFromName(std::string_view localName,
                                       OVAutoPtr<OVString>& value) const {
    std::optional<std::string_view> found = attributes_.valueOf(localName);
    if (!found) {
        return false;
    }
    // Converted once, straight from the reader's bytes into the string (plain ASCII, the
    // usual case) or through one reused buffer.
    const std::string_view bytes = *found;
    bool ascii = true;
    for (char c : bytes) {
        // c <= 0 catches a NUL byte and also, where char is signed, every byte of 0x80 and above.
        // Any such byte sends the value through the codec instead.
        if (c <= 0 || static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        OVAutoPtr<OVString> string = OVString::withCapacity(bytes.size());
        char16_t* out = string->mutableText();
        for (size_t i = 0; i < bytes.size(); ++i) {
            out[i] = static_cast<char16_t>(bytes[i]);
        }
        value = std::move(string);
        return true;
    }
    // thread_local gives each thread one scratch buffer. It is cleared first because it still
    // holds the previous call's text.
    thread_local std::u16string wide;
    wide.clear();
    platform::TextCodec::appendUtf8AsUtf16(bytes, wide);
    value = OVString::copy(wide);
    return true;
}

OVAutoPtr<OVString> OVXMLAttributes::valueOf(std::string_view localName) const {
    OVAutoPtr<OVString> value;
    getValueFromName(localName, value);
    return value;
}

size_t OVXMLAttributes::count() const {
    return attributes_.count();
}
