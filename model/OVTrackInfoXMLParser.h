#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVTrackInfo.h"

// Reads the lyrics page of a track: the lyrics text from "lyrics" with its writers, publishers and
// type. A later "lyrics" replaces the text and the attributes it carries. Every parse starts a new
// model object.
class OVTrackInfoXMLParser : public OVBaseXMLParser {
public:
    OVTrackInfoXMLParser() = default;

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVTrackInfo> trackInfo() const { return trackInfo_; }

private:
    OVAutoPtr<OVTrackInfo> trackInfo_;
};
