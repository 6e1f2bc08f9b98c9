/*
 * An artist hit adds the artist's track count and release year, both kept as the service's text,
 * and reports Artist from itemType() so that list readers can tell it from songs and stations.
 */
#pragma once

#include "model/OVSearchResultsItem.h"

// An artist found by a search.
class OVSearchResultsItemArtist : public OVSearchResultsItem {
public:
    int itemType() const override { return Artist; }

    OVAutoPtr<OVString> trackCount() const { return trackCount_; }
    OVAutoPtr<OVString> releaseYear() const { return releaseYear_; }
    void setTrackCount(OVAutoPtr<OVString> value) { trackCount_ = std::move(value); }
    void setReleaseYear(OVAutoPtr<OVString> value) { releaseYear_ = std::move(value); }

private:
    OVAutoPtr<OVString> trackCount_;
    OVAutoPtr<OVString> releaseYear_;
};
