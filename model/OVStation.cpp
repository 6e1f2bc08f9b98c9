/*
 * Derives a station's kind from its type string and the station's image id from its station id.
 */
#include "model/OVStation.h"

#include <string_view>

int32_t OVStation::kindOf(const OVString* type, OVAutoPtr<OVString>& artistId) {
    std::u16string_view text = OVString::viewOf(type);
    // An empty type view means a plain station.
    if (text.empty()) {
        return OVStationKindPlain;
    }
    if (text == u"artistMix") {
        return OVStationKindArtistMix;
    }
    constexpr std::u16string_view kArtistPrefix = u"artist:";
    // For "artist:123" the artist id becomes "123". A bare "artist:" gives an empty id but still
    // the Artist kind.
    if (text.starts_with(kArtistPrefix)) {
        artistId = OVString::copy(text.substr(kArtistPrefix.size()));
        return OVStationKindArtist;
    }
    if (text.starts_with(u"stations/")) {
        return OVStationKindStations;
    }
    return OVStationKindOther;
}

void OVStation::deriveKind() {
    kind_ = kindOf(type_.get(), artistId_);
}

OVAutoPtr<OVString> OVStation::imageIdOf(const OVString* sid) {
    std::u16string_view text = OVString::viewOf(sid);
    // For "a/b/c" the id is "c". An id without a slash is copied whole, and one that ends in "/"
    // gives an empty id.
    size_t slash = text.rfind(u'/');
    return OVString::copy(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
}

OVAutoPtr<OVString> OVStation::stationImageId() const {
    return imageIdOf(sid_.get());
}
