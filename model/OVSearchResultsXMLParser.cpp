/*
 * Builds the result list from parser callbacks. startElement tracks depth and opens the results
 * region only at a root element named "results". It then hands each direct child to readItem,
 * which creates the matching hit kind, fills it from the element's attributes and appends it.
 * endElement closes the region when that same results element ends. Both callbacks then forward to
 * the base parser.
 */
#include "model/OVSearchResultsXMLParser.h"

#include "model/OVSearchResultsItemArtist.h"
#include "model/OVSearchResultsItemSong.h"
#include "model/OVSearchResultsItemStation.h"

namespace {

// An attribute missing from the element leaves that field as it was. The same value holder is
// reused for each lookup.
void readCommonAttributes(OVSearchResultsItem& item, const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    if (attributes.getValueFromName("score", value)) {
        item.setScore(value);
    }
    if (attributes.getValueFromName("id", value)) {
        item.setId(value);
    }
    if (attributes.getValueFromName("name", value)) {
        item.setName(value);
    }
    if (attributes.getValueFromName("popularity", value)) {
        item.setPopularity(value);
    }
}

} // namespace

OVSearchResultsXMLParser::OVSearchResultsXMLParser() : results_(OVMake<OVSearchResultsArray>()) {}

void OVSearchResultsXMLParser::readItem(const char* localName, size_t localNameLength,
                                        const OVXMLAttributes& attributes) {
    // Once the cap is reached, later children are skipped. startElement still updates the depth
    // counters, so nesting stays correct.
    if (results_->count() >= kMaxResults) {
        return;
    }
    OVAutoPtr<OVString> value;
    OVAutoPtr<OVSearchResultsItem> item;
    // Attributes that belong to one kind only are read while the concrete pointer is at hand. The
    // common ones follow below for all three kinds.
    if (nameIs(localName, localNameLength, "artist")) {
        OVAutoPtr<OVSearchResultsItemArtist> artist = OVMake<OVSearchResultsItemArtist>();
        if (attributes.getValueFromName("trackCount", value)) {
            artist->setTrackCount(value);
        }
        if (attributes.getValueFromName("releaseYear", value)) {
            artist->setReleaseYear(value);
        }
        item = artist;
    } else if (nameIs(localName, localNameLength, "song")) {
        OVAutoPtr<OVSearchResultsItemSong> song = OVMake<OVSearchResultsItemSong>();
        if (attributes.getValueFromName("artistId", value)) {
            song->setArtistId(value);
        }
        if (attributes.getValueFromName("artistName", value)) {
            song->setArtistName(value);
        }
        item = song;
    } else if (nameIs(localName, localNameLength, "station")) {
        item = OVMake<OVSearchResultsItemStation>();
    } else {
        // An element under results with any other name is ignored and adds nothing to the array.
        return;
    }
    readCommonAttributes(*item, attributes);
    results_->append(item);
}

void OVSearchResultsXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                            const char* localName, size_t localNameLength,
                                            const char* qualifiedName, size_t qualifiedNameLength,
                                            const OVXMLAttributes& attributes) {
    // depth_ counts every open element, so the root sits at depth 1.
    ++depth_;
    // resultsDepth_ is 0 for the results element itself. For <results><song/></results>, the song
    // start raises it to 1 and becomes an item. The song's own children would reach 2 and are not
    // read.
    if (insideResults_) {
        ++resultsDepth_;
        if (resultsDepth_ == 1) {
            readItem(localName, localNameLength, attributes);
        }
    } else if (depth_ == 1 && nameIs(localName, localNameLength, "results")) {
        insideResults_ = true;
        resultsDepth_ = 0;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVSearchResultsXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                          const char* localName, size_t localNameLength,
                                          const char* qualifiedName, size_t qualifiedNameLength) {
    if (insideResults_) {
        // Closing a direct child brings resultsDepth_ from 1 back to 0. Only an end at 0 named
        // results closes the region, and the decrement then returns the counter to -1, its initial
        // value.
        if (resultsDepth_ == 0 && nameIs(localName, localNameLength, "results")) {
            insideResults_ = false;
        }
        --resultsDepth_;
    }
    --depth_;
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
