/*
 * Counts element depth so that only a root of the expected name at depth 1 and its direct children
 * at depth 2 are read. A child fills the response, and also the pages object when one was given.
 * For error and embed-browser, the element's text is collected while it is open and stored at its
 * end tag. Every event is then passed on to the base class.
 */
#include "model/OVStoreResponseXMLParser.h"

OVStoreResponseXMLParser::OVStoreResponseXMLParser(std::string_view rootName,
                                                   OVStoreResponse* response,
                                                   OVStorePagesResponse* pages)
    : rootName_(rootName), response_(response), pages_(pages) {}

void OVStoreResponseXMLParser::startChild(const char* localName, size_t localNameLength,
                                          const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (nameIs(localName, localNameLength, "error")) {
        // A later error replaces the earlier one whole.
        OVAutoPtr<OVUpgradeTextWithIcon> error = OVMake<OVUpgradeTextWithIcon>();
        if (attributes.getValueFromName("icon", value)) {
            error->setIcon(value);
        }
        // The icon location is set even when the attribute is missing, to whatever iconLocationOf
        // makes of the absent value.
        error->setIconLocation(
            OVUpgradeTextWithIcon::iconLocationOf(attributes.valueOf("icon-location").get()));
        response_->setError(error);
        // This records which child the text belongs to, so endElement knows where to store it.
        collecting_ = Field::Error;
        collectText_ = true;
        return;
    }
    // An answer without page addresses still reads its error but ignores credentials and browser
    // elements.
    if (pages_ == nullptr) {
        return;
    }
    if (nameIs(localName, localNameLength, "credentials")) {
        // A missing attribute leaves the earlier value in place, which is the constructor's empty
        // string unless an earlier element set it.
        if (attributes.getValueFromName("id", value)) {
            pages_->setId(value);
        }
        if (attributes.getValueFromName("type", value)) {
            pages_->setType(value);
        }
        if (attributes.getValueFromName("partner", value)) {
            pages_->setPartner(value);
        }
    } else if (nameIs(localName, localNameLength, "embed-browser")) {
        if (attributes.getValueFromName("url", value)) {
            pages_->setEmbedBrowserURL(value);
        }
        collecting_ = Field::EmbedBrowser;
        collectText_ = true;
    } else if (nameIs(localName, localNameLength, "external-browser")) {
        if (attributes.getValueFromName("url", value)) {
            pages_->setExternalBrowserURL(value);
        }
    }
}

void OVStoreResponseXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                            const char* localName, size_t localNameLength,
                                            const char* qualifiedName, size_t qualifiedNameLength,
                                            const OVXMLAttributes& attributes) {
    // Depth grows for every element, including ignored ones, so a credentials element wrapped in
    // another child sits at depth 3 and is never read.
    ++depth_;
    // If the root's name differs, insideRoot_ stays false and nothing beneath it is read, not even
    // the code.
    if (depth_ == 1 && nameIs(localName, localNameLength, rootName_)) {
        insideRoot_ = true;
        OVAutoPtr<OVString> code;
        if (attributes.getValueFromName("code", code)) {
            response_->setCode(intValueOf(code.get()));
        }
    } else if (depth_ == 2 && insideRoot_) {
        startChild(localName, localNameLength, attributes);
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVStoreResponseXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                          const char* localName, size_t localNameLength,
                                          const char* qualifiedName, size_t qualifiedNameLength) {
    if (insideRoot_) {
        if (depth_ == 1) {
            insideRoot_ = false;
        } else if (depth_ == 2 && collectText_) {
            // The end tag's name is checked as well, so the text is stored only when the element
            // that started collection is the one closing.
            if (collecting_ == Field::Error && nameIs(localName, localNameLength, "error")) {
                response_->error()->setText(currentText());
            } else if (collecting_ == Field::EmbedBrowser && pages_ != nullptr &&
                       nameIs(localName, localNameLength, "embed-browser")) {
                pages_->setEmbedBrowserText(currentText());
            }
            // Collection stops at the end of any direct child, so text from a later sibling is not
            // stored.
            collectText_ = false;
            collecting_ = Field::None;
        }
    }
    // The decrement comes after the checks, so an element's start and end see the same depth
    // value.
    --depth_;
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
