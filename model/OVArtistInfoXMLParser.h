#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVArtistInfo.h"
#include "model/OVBaseXMLParser.h"

// Reads the artist page of a track: the biography. The first "artistBio" with text wins; later ones
// are ignored. Every parse starts a new model object.
class OVArtistInfoXMLParser : public OVBaseXMLParser {
public:
    OVArtistInfoXMLParser() = default;

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVArtistInfo> artistInfo() const { return artistInfo_; }

private:
    OVAutoPtr<OVArtistInfo> artistInfo_;
};
