#include "model/OVStoreResponseXMLParser.h"

OVStoreResponseXMLParser::OVStoreResponseXMLParser(std::u16string_view rootName,
                                                   OVStoreResponse* response,
                                                   OVStorePagesResponse* pages)
    : rootName_(rootName), response_(response), pages_(pages) {}

void OVStoreResponseXMLParser::startChild(const char16_t* localName, size_t localNameLength,
                                          const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (nameIs(localName, localNameLength, u"error")) {
        // A later error replaces the earlier one whole.
        OVAutoPtr<OVUpgradeTextWithIcon> error = OVMake<OVUpgradeTextWithIcon>();
        if (attributes.getValueFromName(u"icon", value)) {
            error->setIcon(value);
        }
        error->setIconLocation(
            OVUpgradeTextWithIcon::iconLocationOf(attributes.valueOf(u"icon-location").get()));
        response_->setError(error);
        collecting_ = Field::Error;
        collectText_ = true;
        return;
    }
    if (pages_ == nullptr) {
        return;
    }
    if (nameIs(localName, localNameLength, u"credentials")) {
        if (attributes.getValueFromName(u"id", value)) {
            pages_->setId(value);
        }
        if (attributes.getValueFromName(u"type", value)) {
            pages_->setType(value);
        }
        if (attributes.getValueFromName(u"partner", value)) {
            pages_->setPartner(value);
        }
    } else if (nameIs(localName, localNameLength, u"embed-browser")) {
        if (attributes.getValueFromName(u"url", value)) {
            pages_->setEmbedBrowserURL(value);
        }
        collecting_ = Field::EmbedBrowser;
        collectText_ = true;
    } else if (nameIs(localName, localNameLength, u"external-browser")) {
        if (attributes.getValueFromName(u"url", value)) {
            pages_->setExternalBrowserURL(value);
        }
    }
}

void OVStoreResponseXMLParser::startElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                            const char16_t* localName, size_t localNameLength,
                                            const char16_t* qualifiedName,
                                            size_t qualifiedNameLength,
                                            const OVXMLAttributes& attributes) {
    ++depth_;
    if (depth_ == 1 && nameIs(localName, localNameLength, rootName_)) {
        insideRoot_ = true;
        OVAutoPtr<OVString> code;
        if (attributes.getValueFromName(u"code", code)) {
            response_->setCode(intValueOf(code.get()));
        }
    } else if (depth_ == 2 && insideRoot_) {
        startChild(localName, localNameLength, attributes);
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVStoreResponseXMLParser::endElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                          const char16_t* localName, size_t localNameLength,
                                          const char16_t* qualifiedName,
                                          size_t qualifiedNameLength) {
    if (insideRoot_) {
        if (depth_ == 1) {
            insideRoot_ = false;
        } else if (depth_ == 2 && collectText_) {
            if (collecting_ == Field::Error && nameIs(localName, localNameLength, u"error")) {
                response_->error()->setText(currentText());
            } else if (collecting_ == Field::EmbedBrowser && pages_ != nullptr &&
                       nameIs(localName, localNameLength, u"embed-browser")) {
                pages_->setEmbedBrowserText(currentText());
            }
            collectText_ = false;
            collecting_ = Field::None;
        }
    }
    --depth_;
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
