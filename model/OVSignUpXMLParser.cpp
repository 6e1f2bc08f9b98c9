/*
 * Collects the text of "Code" and "Msg" elements at any depth. A start tag turns on the base
 * parser's text collection and records which field the text belongs to. The matching end tag
 * passes the collected text to setCode or setMsg. Both callbacks forward to the base parser after
 * their own step.
 */
#include "model/OVSignUpXMLParser.h"

void OVSignUpXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                     const char* localName, size_t localNameLength,
                                     const char* qualifiedName, size_t qualifiedNameLength,
                                     const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "Code")) {
        collecting_ = Field::Code;
        collectText_ = true;
    } else if (nameIs(localName, localNameLength, "Msg")) {
        collecting_ = Field::Msg;
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVSignUpXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                   const char* localName, size_t localNameLength,
                                   const char* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_) {
        // Text is stored only when the end tag matches the field that started collecting. The end
        // of any other element leaves collection running.
        if (collecting_ == Field::Code && nameIs(localName, localNameLength, "Code")) {
            setCode(currentText());
            collectText_ = false;
            collecting_ = Field::None;
        } else if (collecting_ == Field::Msg && nameIs(localName, localNameLength, "Msg")) {
            setMsg(currentText());
            collectText_ = false;
            collecting_ = Field::None;
        }
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
