#pragma once

#include "model/OVSearchResultsItem.h"

// A song found by a search, with the artist who sings it.
class OVSearchResultsItemSong : public OVSearchResultsItem {
public:
    int itemType() const override { return Song; }

    OVAutoPtr<OVString> artistId() const { return artistId_; }
    OVAutoPtr<OVString> artistName() const { return artistName_; }
    void setArtistId(OVAutoPtr<OVString> value) { artistId_ = std::move(value); }
    void setArtistName(OVAutoPtr<OVString> value) { artistName_ = std::move(value); }

private:
    OVAutoPtr<OVString> artistId_;
    OVAutoPtr<OVString> artistName_;
};
