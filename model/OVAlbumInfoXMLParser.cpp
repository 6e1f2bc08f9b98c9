/*
 * Fills an OVAlbumInfo from parse events: attributes of album and albumReview are read at their
 * start tags, and the review text is captured through the base parser's collectText_ protocol
 * between the start and end of albumReview.
 */
#include "model/OVAlbumInfoXMLParser.h"

void OVAlbumInfoXMLParser::reset() {
    OVBaseXMLParser::reset();
    // A new object on each parse, so an OVAlbumInfo handed out earlier is not changed by later
    // parses.
    albumInfo_ = OVMake<OVAlbumInfo>();
}

void OVAlbumInfoXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                        const char* localName, size_t localNameLength,
                                        const char* qualifiedName, size_t qualifiedNameLength,
                                        const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (nameIs(localName, localNameLength, "album")) {
        // The copyright line belongs to an identified album only.
        if (attributes.getValueFromName("id", value)) {
            albumInfo_->setId(value);
            if (attributes.getValueFromName("copyright", value)) {
                albumInfo_->setCopyright(value);
            }
        }
    } else if (nameIs(localName, localNameLength, "albumReview")) {
        if (attributes.getValueFromName("author", value)) {
            albumInfo_->setAuthor(value);
        }
        // Set before the base startElement runs, so the base starts an empty current text for this
        // element.
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVAlbumInfoXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                      const char* localName, size_t localNameLength,
                                      const char* qualifiedName, size_t qualifiedNameLength) {
    // Only the text after the last child start tag survives, because the base clears it at each
    // child start: <albumReview>a<b>c</b>d</albumReview> gives the review cd.
    if (collectText_ && nameIs(localName, localNameLength, "albumReview")) {
        albumInfo_->setAlbumReview(currentText());
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
