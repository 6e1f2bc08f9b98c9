/*
 * Fills an OVArtistInfo with the text of the first artistBio element that has any, collected
 * through the base parser's collectText_ protocol.
 */
#include "model/OVArtistInfoXMLParser.h"

namespace {

// Null and empty count alike, so an empty artistBio does not block a later one.
bool holdsText(const OVAutoPtr<OVString>& text) {
    return text && text->length() > 0;
}

} // namespace

void OVArtistInfoXMLParser::reset() {
    OVBaseXMLParser::reset();
    // A new object on each parse leaves results handed out earlier untouched.
    artistInfo_ = OVMake<OVArtistInfo>();
}

void OVArtistInfoXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                         const char* localName, size_t localNameLength,
                                         const char* qualifiedName, size_t qualifiedNameLength,
                                         const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "artistBio") && !holdsText(artistInfo_->artistBio())) {
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVArtistInfoXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                       const char* localName, size_t localNameLength,
                                       const char* qualifiedName, size_t qualifiedNameLength) {
    // Rechecked at the end tag: <artistBio/><artistBio>x</artistBio> first stores an empty string,
    // which holdsText rejects, so the second element still starts collecting and the bio becomes
    // x.
    if (collectText_ && nameIs(localName, localNameLength, "artistBio") &&
        !holdsText(artistInfo_->artistBio())) {
        artistInfo_->setArtistBio(currentText());
        collectText_ = false;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
