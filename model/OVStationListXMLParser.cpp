/*
 * Builds a station listing from the parser's element callbacks. reset gives a fresh listing and
 * clears the current category. A Category start opens a category that later Station elements join
 * until its end tag. Station elements are looked up by sid, so a station seen again is reused
 * instead of read again. endDocument marks the listing complete, and each callback does its own
 * work before passing the event to the base class.
 */
#include "model/OVStationListXMLParser.h"

void OVStationListXMLParser::reset() {
    OVBaseXMLParser::reset();
    // A listing handed out by an earlier parse is not touched again, because later events fill
    // this new object.
    stationListing_ = OVMake<OVStationListing>();
    currentCategory_ = nullptr;
}

void OVStationListXMLParser::endDocument() {
    // Only a parse that reaches endDocument sets this, so isComplete tells a caller whether the
    // whole document was read.
    stationListing_->setComplete(true);
    OVBaseXMLParser::endDocument();
}

void OVStationListXMLParser::startCategory(const OVXMLAttributes& attributes) {
    // Cleared first so that when the cap rejects this category, the stations up to its end tag
    // join no category instead of the previous one.
    currentCategory_ = nullptr;
    // With 10000 categories already held, the 10001st and every later one are dropped.
    if (stationListing_->allCategories()->count() >= kMaxCategories) {
        return;
    }
    currentCategory_ = OVMake<OVStationCategory>();
    OVAutoPtr<OVString> value;
    if (attributes.getValueFromName("name", value)) {
        // The name goes through decodeName, while the sid is stored as given.
        currentCategory_->setName(OVStationCategory::decodeName(value.get()));
    }
    if (attributes.getValueFromName("sid", value)) {
        currentCategory_->setSid(value);
    }
    // The category enters the listing at its start tag, so categories keep document order even
    // before their stations are read.
    stationListing_->addCategory(currentCategory_);
}

void OVStationListXMLParser::readNewStation(OVStation& station, const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (attributes.getValueFromName("name", value)) {
        station.setName(value);
    }
    if (attributes.getValueFromName("sig", value)) {
        station.setSig(value);
    }
    if (attributes.getValueFromName("type", value)) {
        station.setType(value);
    }
    // Runs once name, sig and type are stored, so it can use them; the fields read below are not
    // yet set when it runs.
    station.deriveKind();
    // Numbers and flags are read from the bytes: thousands of stations need no string for
    // them.
    if (auto bytes = attributes.bytesOf("categorysequence")) {
        station.setCategorysequence(OVString::intValueOf(*bytes));
    }
    if (attributes.getValueFromName("categoryname", value)) {
        station.setCategoryname(value);
    }
    if (auto bytes = attributes.bytesOf("sequence")) {
        station.setSequence(OVString::intValueOf(*bytes));
    }
    if (auto bytes = attributes.bytesOf("topstation")) {
        station.setTopstation(OVString::intValueOf(*bytes));
    }
    // Only the exact bytes "true" give true; a missing attribute, "True" or "1" all give false.
    station.setCustom(attributes.bytesOf("custom") == std::optional<std::string_view>("true"));
    station.setSync(attributes.bytesOf("sync") == std::optional<std::string_view>("true"));
    if (auto bytes = attributes.bytesOf("myorder")) {
        station.setMyorder(OVString::intValueOf(*bytes));
    }
}

void OVStationListXMLParser::startStation(const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> sid;
    // An element without a sid is dropped entirely: no station is created and the current category
    // gets nothing.
    if (!attributes.getValueFromName("sid", sid)) {
        return;
    }
    // Example: a sid already read under a first category is found here when it appears under a
    // second one, so the same object joins both and the second element's attributes are ignored.
    OVAutoPtr<OVStation> station = stationListing_->stationForId(sid.get());
    if (!station) {
        // The cap counts stations by id and applies only to new ones; a known station passes it
        // even when the listing is full.
        if (stationListing_->stationsById()->count() >= kMaxStations) {
            return;
        }
        // Its result is not needed, because stationForId has just shown the id is absent; station
        // receives the new object through the out parameter.
        stationListing_->findOrCreateStation(sid.get(), station);
        // Only the first occurrence of a station describes it.
        readNewStation(*station, attributes);
    }
    // A station outside any category, or inside one the cap rejected, is still entered by id but
    // belongs to no category.
    if (currentCategory_) {
        currentCategory_->addStation(station);
    }
}

void OVStationListXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                          const char* localName, size_t localNameLength,
                                          const char* qualifiedName, size_t qualifiedNameLength,
                                          const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "Category")) {
        startCategory(attributes);
    } else if (nameIs(localName, localNameLength, "Station")) {
        startStation(attributes);
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVStationListXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                        const char* localName, size_t localNameLength,
                                        const char* qualifiedName, size_t qualifiedNameLength) {
    if (nameIs(localName, localNameLength, "Category")) {
        // Stations that come after the category's end tag then join no category.
        currentCategory_ = nullptr;
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
