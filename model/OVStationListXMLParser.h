#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVStationCategory.h"
#include "model/OVStationListing.h"

#include <cstddef>

// Reads the account's station list: categories, each followed by its stations. Every
// parse builds a new listing. A station listed in several categories is one object.
//
// The listing is built from an untrusted document, so its size is capped: a category or
// a new station beyond the caps is ignored (a station already known is still added to
// further categories; a category entry costs one pointer). The caps lie far beyond any
// real account, which has a few hundred stations.
class OVStationListXMLParser : public OVBaseXMLParser {
public:
    static constexpr size_t kMaxStations = 50000;
    static constexpr size_t kMaxCategories = 10000;

    OVStationListXMLParser() = default;

    void reset() override;
    void endDocument() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVStationListing> stationListing() const { return stationListing_; }

private:
    void startCategory(const OVXMLAttributes& attributes);
    void startStation(const OVXMLAttributes& attributes);
    static void readNewStation(OVStation& station, const OVXMLAttributes& attributes);

    OVAutoPtr<OVStationListing> stationListing_;
    OVAutoPtr<OVStationCategory> currentCategory_;
};
