#pragma once

#include "platform/xml/XmlAttributes.h"

#include <string_view>

namespace platform {

// Receives the events of one parse, in document order. Every text is UTF-8 and valid
// only during the call. Character data may arrive in several pieces for one text node.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;

    virtual void startDocument() {}
    virtual void endDocument() {}
    // qualifiedName is "prefix:local" for a prefixed name, else the local name.
    virtual void startElement(std::string_view namespaceUri, std::string_view localName,
                              std::string_view qualifiedName, const XmlAttributes& attributes) {
        (void)namespaceUri, (void)localName, (void)qualifiedName, (void)attributes;
    }
    virtual void endElement(std::string_view namespaceUri, std::string_view localName,
                            std::string_view qualifiedName) {
        (void)namespaceUri, (void)localName, (void)qualifiedName;
    }
    virtual void characters(std::string_view text) { (void)text; }
};

} // namespace platform
