/*
 * Reads a token answer. "Response" gives tier and explicit, every other element may set the
 * envelope's status and message, and the text of "WSToken" becomes the token. reset restores an
 * empty token, tier 0 and explicit off, so nothing from a previous parse carries over.
 */
#include "model/OVWSTokenXMLParser.h"

void OVWSTokenXMLParser::reset() {
    OVBaseXMLParser::reset();
    token_ = OVString::copy(u"");
    tier_ = 0;
    explicit_ = false;
}

void OVWSTokenXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                      const char* localName, size_t localNameLength,
                                      const char* qualifiedName, size_t qualifiedNameLength,
                                      const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    // status and msg on Response itself are never read, because this branch skips them.
    if (nameIs(localName, localNameLength, "Response")) {
        if (attributes.getValueFromName("tier", value)) {
            // A missing tier keeps the 0 that reset set.
            tier_ = intValueOf(value.get());
        }
        // A number, unlike the other flags of the service: "true" reads as 0.
        if (attributes.getValueFromName("explicit", value)) {
            explicit_ = intValueOf(value.get()) != 0;
        }
    } else {
        if (attributes.getValueFromName("status", value)) {
            setStatus(value);
        }
        if (attributes.getValueFromName("msg", value)) {
            setMsg(value);
        }
        // Each WSToken end replaces token_, so with several WSToken elements the last one's text
        // is kept.
        if (nameIs(localName, localNameLength, "WSToken")) {
            collectText_ = true;
        }
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVWSTokenXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                    const char* localName, size_t localNameLength,
                                    const char* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_ && nameIs(localName, localNameLength, "WSToken")) {
        token_ = currentText();
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
