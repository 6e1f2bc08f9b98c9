#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVAlbumInfo.h"
#include "model/OVBaseXMLParser.h"

// Reads the album page of a track: the album's id and copyright from "album", and the review text
// and its author from "albumReview". Every parse starts a new model object.
class OVAlbumInfoXMLParser : public OVBaseXMLParser {
public:
    OVAlbumInfoXMLParser() = default;

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVAlbumInfo> albumInfo() const { return albumInfo_; }

private:
    OVAutoPtr<OVAlbumInfo> albumInfo_;
};
