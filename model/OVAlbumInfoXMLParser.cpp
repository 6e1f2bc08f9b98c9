#include "model/OVAlbumInfoXMLParser.h"

void OVAlbumInfoXMLParser::reset() {
    OVBaseXMLParser::reset();
    albumInfo_ = OVMake<OVAlbumInfo>();
}

void OVAlbumInfoXMLParser::startElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                        const char16_t* localName, size_t localNameLength,
                                        const char16_t* qualifiedName, size_t qualifiedNameLength,
                                        const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (nameIs(localName, localNameLength, u"album")) {
        // The copyright line belongs to an identified album only.
        if (attributes.getValueFromName(u"id", value)) {
            albumInfo_->setId(value);
            if (attributes.getValueFromName(u"copyright", value)) {
                albumInfo_->setCopyright(value);
            }
        }
    } else if (nameIs(localName, localNameLength, u"albumReview")) {
        if (attributes.getValueFromName(u"author", value)) {
            albumInfo_->setAuthor(value);
        }
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVAlbumInfoXMLParser::endElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                      const char16_t* localName, size_t localNameLength,
                                      const char16_t* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_ && nameIs(localName, localNameLength, u"albumReview")) {
        albumInfo_->setAlbumReview(currentText());
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
