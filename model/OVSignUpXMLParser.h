#pragma once

#include "model/OVBaseXMLParser.h"

// Reads the answer to creating an account. Its outcome may come as the envelope's
// attributes or as "Code" and "Msg" elements; whichever comes later in the document
// fills the envelope's code and msg.
class OVSignUpXMLParser : public OVBaseXMLParser {
public:
    OVSignUpXMLParser() = default;

    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

private:
    enum class Field { None, Code, Msg };
    // Which element the text being collected belongs to.
    Field collecting_ = Field::None;
};
