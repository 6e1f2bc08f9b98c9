#include "model/OVTrackInfoXMLParser.h"

void OVTrackInfoXMLParser::reset() {
    OVBaseXMLParser::reset();
    trackInfo_ = OVMake<OVTrackInfo>();
}

void OVTrackInfoXMLParser::startElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                        const char16_t* localName, size_t localNameLength,
                                        const char16_t* qualifiedName, size_t qualifiedNameLength,
                                        const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, u"lyrics")) {
        OVAutoPtr<OVString> value;
        if (attributes.getValueFromName(u"writers", value)) {
            trackInfo_->setWriters(value);
        }
        if (attributes.getValueFromName(u"publishers", value)) {
            trackInfo_->setPublishers(value);
        }
        if (attributes.getValueFromName(u"type", value)) {
            trackInfo_->setType(value);
        }
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVTrackInfoXMLParser::endElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                      const char16_t* localName, size_t localNameLength,
                                      const char16_t* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_ && nameIs(localName, localNameLength, u"lyrics")) {
        trackInfo_->setLyrics(currentText());
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
