#include "model/OVWSTokenXMLParser.h"

void OVWSTokenXMLParser::reset() {
    OVBaseXMLParser::reset();
    token_ = OVString::copy(u"");
    tier_ = 0;
    explicit_ = false;
}

void OVWSTokenXMLParser::startElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                      const char16_t* localName, size_t localNameLength,
                                      const char16_t* qualifiedName, size_t qualifiedNameLength,
                                      const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (nameIs(localName, localNameLength, u"Response")) {
        if (attributes.getValueFromName(u"tier", value)) {
            tier_ = intValueOf(value.get());
        }
        // A number, unlike the other flags of the service: "true" reads as 0.
        if (attributes.getValueFromName(u"explicit", value)) {
            explicit_ = intValueOf(value.get()) != 0;
        }
    } else {
        if (attributes.getValueFromName(u"status", value)) {
            setStatus(value);
        }
        if (attributes.getValueFromName(u"msg", value)) {
            setMsg(value);
        }
        if (nameIs(localName, localNameLength, u"WSToken")) {
            collectText_ = true;
        }
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVWSTokenXMLParser::endElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                    const char16_t* localName, size_t localNameLength,
                                    const char16_t* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_ && nameIs(localName, localNameLength, u"WSToken")) {
        token_ = currentText();
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
