#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"

#include <cstdint>
#include <string_view>

// Reads the client settings: the addresses of a mandatory and of the latest update, and
// how upgrades are provisioned. Only the exact places count: "SoftwareUpdate" and
// "PurchaseProcess" directly under the root "Settings", and their direct children.
//
// The counters are set by the constructor only: one parser object reads one response.
class OVClientSettingsXMLParser : public OVBaseXMLParser {
public:
    OVClientSettingsXMLParser();

    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    // Each is an empty string (never null) when the document did not supply it.
    OVAutoPtr<OVString> latest() const { return latest_; }
    OVAutoPtr<OVString> mandatory() const { return mandatory_; }
    OVAutoPtr<OVString> upgrade() const { return upgrade_; }
    OVAutoPtr<OVString> provisionMethod() const { return provisionMethod_; }

    // The settings body starts with a line that is not part of the document. What
    // follows the first line break and the run of CR and LF after it; empty when the body
    // has no line break.
    static std::u16string_view afterFirstLine(std::u16string_view body);
    // The same over the body's bytes.
    static std::string_view afterFirstLine(std::string_view body);

private:
    int32_t depth_ = 0;
    bool insideSettings_ = false;
    int32_t settingsDepth_ = -1;
    bool insideSoftwareUpdate_ = false;
    int32_t softwareUpdateDepth_ = -1;
    bool insidePurchaseProcess_ = false;
    int32_t purchaseProcessDepth_ = -1;
    OVAutoPtr<OVString> latest_;
    OVAutoPtr<OVString> mandatory_;
    OVAutoPtr<OVString> upgrade_;
    OVAutoPtr<OVString> provisionMethod_;
};
