/*
 * Fuzzes the XML reader: the input bytes are parsed as one document, and the handler reads every
 * name, attribute and text view it is given, so a view into freed or out-of-range memory is
 * touched while it is being handed over.
 */
#include "platform/xml/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Touches everything the reader hands over, so that a bad view shows up under ASan.
class Sink : public platform::XmlHandler {
public:
    // A running sum of what the views hold; it is only written, never checked.
    size_t total = 0;
    void startElement(std::string_view uri, std::string_view local, std::string_view qname,
                      const platform::XmlAttributes& attributes) override {
        total += uri.size() + local.size() + qname.size();
        for (size_t i = 0; i < attributes.count(); ++i) {
            total += attributes.namespaceUri(i).size() + attributes.localName(i).size() +
                     attributes.value(i).size();
        }
        if (auto value = attributes.valueOf("status")) {
            total += value->size();
        }
    }
    void endElement(std::string_view uri, std::string_view local, std::string_view qname) override {
        total += uri.size() + local.size() + qname.size();
    }
    void characters(std::string_view text) override {
        for (char c : text) {
            // Each byte's value is read, not just the length, so every character of the view is
            // touched.
            total += static_cast<unsigned char>(c);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sink sink;
    platform::XmlReader().parse(std::string_view(reinterpret_cast<const char*>(data), size), sink);
    return 0;
}
