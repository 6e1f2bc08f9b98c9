/*
 * Parses fuzz bytes as a station-list response and checks the listing's shape: it exists, its
 * category and station counts stay within kMaxCategories and kMaxStations, and each category lands
 * in exactly one of the special or other lists.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVStationListXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    OVStationListXMLParser parser;
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    OVAutoPtr<OVStationListing> listing = parser.stationListing();
    modelfuzz::require(static_cast<bool>(listing));
    modelfuzz::require(listing->allCategories()->count() <= OVStationListXMLParser::kMaxCategories);
    modelfuzz::require(listing->stationsById()->count() <= OVStationListXMLParser::kMaxStations);
    // Every category stands in exactly one of the two split lists.
    modelfuzz::require(listing->allCategories()->count() ==
                       listing->specialCategories()->count() + listing->otherCategories()->count());
    for (const OVAutoPtr<OVStationCategory>& category : *listing->allCategories()) {
        for (const OVAutoPtr<OVStation>& station : *category->stations()) {
            // Stations in categories are the listing's own objects.
            modelfuzz::require(listing->stationForId(station->sid().get()).get() == station.get());
            // The kind must lie between OVStationKindOther and OVStationKindStations; the image id
            // is then read only so its code runs on each station.
            modelfuzz::require(station->kind() >= OVStationKindOther &&
                               station->kind() <= OVStationKindStations);
            (void)station->stationImageId();
        }
    }
    return 0;
}
