#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"

#include <cstdint>

// Reads the web-service token answer: the token itself, the account's service tier and
// its explicit-content setting. Any element may carry "status" or "msg"; the last one in
// the document decides the envelope's status and message.
class OVWSTokenXMLParser : public OVBaseXMLParser {
public:
    OVWSTokenXMLParser() = default;

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    // Empty (not null) after a parse without a token.
    OVAutoPtr<OVString> token() const { return token_; }
    int32_t tier() const { return tier_; }
    // The "explicit" setting; any non-zero number is on.
    bool isExplicit() const { return explicit_; }

private:
    OVAutoPtr<OVString> token_;
    int32_t tier_ = 0;
    bool explicit_ = false;
};
