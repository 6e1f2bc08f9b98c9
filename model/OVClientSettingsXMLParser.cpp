/*
 * Reads the client settings document: the text of latest and mandatory directly under
 * SoftwareUpdate, and the text and provisionMethod of upgrade directly under PurchaseProcess, all
 * inside a root Settings element. Separate counters track the depth inside the document, inside
 * Settings and inside each section, so that elements of the same name at other depths are ignored;
 * startElement and endElement adjust them in step. afterFirstLine returns what follows a leading
 * line before the XML.
 */
#include "model/OVClientSettingsXMLParser.h"

// The four results start as empty strings, so a document that lacks them leaves them empty, not
// null.
OVClientSettingsXMLParser::OVClientSettingsXMLParser()
    : latest_(OVString::copy(u"")), mandatory_(OVString::copy(u"")), upgrade_(OVString::copy(u"")),
      provisionMethod_(OVString::copy(u"")) {}

// Skips the first line and every CR or LF after it: "x\r\n\r\n<a/>" gives "<a/>"; text with no
// line break, or nothing after the breaks, gives an empty view.
std::u16string_view OVClientSettingsXMLParser::afterFirstLine(std::u16string_view body) {
    size_t lineEnd = body.find_first_of(u"\r\n");
    if (lineEnd == std::u16string_view::npos) {
        return {};
    }
    size_t start = body.find_first_not_of(u"\r\n", lineEnd);
    return start == std::u16string_view::npos ? std::u16string_view() : body.substr(start);
}

std::string_view OVClientSettingsXMLParser::afterFirstLine(std::string_view body) {
    size_t lineEnd = body.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) {
        return {};
    }
    size_t start = body.find_first_not_of("\r\n", lineEnd);
    return start == std::string_view::npos ? std::string_view() : body.substr(start);
}

void OVClientSettingsXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                             const char* localName, size_t localNameLength,
                                             const char* qualifiedName, size_t qualifiedNameLength,
                                             const OVXMLAttributes& attributes) {
    // depth_ counts open elements, so 1 means the root; Settings counts only as the root.
    ++depth_;
    if (insideSettings_) {
        // settingsDepth_ is 1 for a direct child of Settings.
        ++settingsDepth_;
        if (settingsDepth_ == 1) {
            if (nameIs(localName, localNameLength, "SoftwareUpdate")) {
                insideSoftwareUpdate_ = true;
                softwareUpdateDepth_ = 0;
            } else if (nameIs(localName, localNameLength, "PurchaseProcess")) {
                insidePurchaseProcess_ = true;
                purchaseProcessDepth_ = 0;
            }
        } else if (settingsDepth_ > 1) {
            if (insideSoftwareUpdate_) {
                ++softwareUpdateDepth_;
                // Only a direct child of SoftwareUpdate is collected; a latest nested deeper is
                // ignored.
                if (softwareUpdateDepth_ == 1 &&
                    (nameIs(localName, localNameLength, "latest") ||
                     nameIs(localName, localNameLength, "mandatory"))) {
                    collectText_ = true;
                }
            } else if (insidePurchaseProcess_) {
                ++purchaseProcessDepth_;
                if (purchaseProcessDepth_ == 1 && nameIs(localName, localNameLength, "upgrade")) {
                    attributes.getValueFromName("provisionMethod", provisionMethod_);
                    collectText_ = true;
                }
            }
        }
    } else if (depth_ == 1 && nameIs(localName, localNameLength, "Settings")) {
        insideSettings_ = true;
        settingsDepth_ = 0;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVClientSettingsXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                           const char* localName, size_t localNameLength,
                                           const char* qualifiedName, size_t qualifiedNameLength) {
    // Trace for <Settings><SoftwareUpdate><latest>1.2</latest></SoftwareUpdate></Settings>: latest
    // ends at section depth 1 and stores 1.2; SoftwareUpdate ends at section depth 0 and clears
    // its flag; Settings ends at settings depth 0 and clears its flag. Each section counter is
    // decremented once more past 0 and is set back to 0 when its element next starts.
    if (insideSettings_) {
        if (insideSoftwareUpdate_) {
            if (softwareUpdateDepth_ == 0) {
                if (nameIs(localName, localNameLength, "SoftwareUpdate")) {
                    insideSoftwareUpdate_ = false;
                }
            } else if (softwareUpdateDepth_ == 1 && collectText_) {
                if (nameIs(localName, localNameLength, "latest")) {
                    latest_ = currentText();
                    collectText_ = false;
                } else if (nameIs(localName, localNameLength, "mandatory")) {
                    mandatory_ = currentText();
                    collectText_ = false;
                }
            }
            --softwareUpdateDepth_;
        } else if (insidePurchaseProcess_) {
            if (purchaseProcessDepth_ == 0) {
                if (nameIs(localName, localNameLength, "PurchaseProcess")) {
                    insidePurchaseProcess_ = false;
                }
            } else if (purchaseProcessDepth_ == 1 && collectText_ &&
                       nameIs(localName, localNameLength, "upgrade")) {
                upgrade_ = currentText();
                collectText_ = false;
            }
            --purchaseProcessDepth_;
        } else if (settingsDepth_ == 0 && nameIs(localName, localNameLength, "Settings")) {
            insideSettings_ = false;
        }
        --settingsDepth_;
    }
    --depth_;
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
