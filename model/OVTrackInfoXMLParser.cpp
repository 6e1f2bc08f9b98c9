/*
 * Fills one OVTrackInfo from parser events. The "lyrics" start copies its writers, publishers and
 * type attributes and turns on text collection, and the matching end stores the collected text as
 * the lyrics. reset must run before a parse because it creates the object the handlers write into.
 */
#include "model/OVTrackInfoXMLParser.h"

void OVTrackInfoXMLParser::reset() {
    OVBaseXMLParser::reset();
    // The pointer is replaced rather than the old object cleared, so a caller still holding the
    // previous result keeps its values.
    trackInfo_ = OVMake<OVTrackInfo>();
}

void OVTrackInfoXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                        const char* localName, size_t localNameLength,
                                        const char* qualifiedName, size_t qualifiedNameLength,
                                        const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "lyrics")) {
        OVAutoPtr<OVString> value;
        // An attribute missing here leaves that field as an earlier "lyrics" set it.
        if (attributes.getValueFromName("writers", value)) {
            trackInfo_->setWriters(value);
        }
        if (attributes.getValueFromName("publishers", value)) {
            trackInfo_->setPublishers(value);
        }
        if (attributes.getValueFromName("type", value)) {
            trackInfo_->setType(value);
        }
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVTrackInfoXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                      const char* localName, size_t localNameLength,
                                      const char* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_ && nameIs(localName, localNameLength, "lyrics")) {
        trackInfo_->setLyrics(currentText());
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
