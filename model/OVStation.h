#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVStationSlider.h"

#include <cstdint>
#include <utility>

// Where a station's picture comes from follows from the kind of station.
enum OVStationKind : int32_t {
    OVStationKindOther = 0,     // no picture
    OVStationKindPlain = 1,     // the station's image id on the image path
    OVStationKindArtist = 2,    // the artist's portrait
    OVStationKindArtistMix = 3, // the image URL of the station description
    OVStationKindStations = 4,  // the image URL of the station description
};

// One station of the account. The listing keeps a single object per station id, shared
// by every category that lists it, so later answers (descriptions, pictures) reach all
// of them.
class OVStation : public OVObject {
public:
    OVAutoPtr<OVString> sid() const { return sid_; }
    OVAutoPtr<OVString> name() const { return name_; }
    OVAutoPtr<OVString> sig() const { return sig_; }
    OVAutoPtr<OVString> type() const { return type_; }
    int32_t kind() const { return kind_; }
    OVAutoPtr<OVString> artistId() const { return artistId_; }
    int32_t categorysequence() const { return categorysequence_; }
    OVAutoPtr<OVString> categoryname() const { return categoryname_; }
    int32_t sequence() const { return sequence_; }
    int32_t topstation() const { return topstation_; }
    bool custom() const { return custom_; }
    bool sync() const { return sync_; }
    int32_t myorder() const { return myorder_; }
    OVAutoPtr<OVString> description() const { return description_; }
    OVAutoPtr<OVObject> stationImage() const { return stationImage_; }
    OVAutoPtr<OVString> stationImageURL() const { return stationImageURL_; }
    OVAutoPtr<OVStationSliderArray> sliders() const { return sliders_; }

    void setSid(OVAutoPtr<OVString> value) { sid_ = std::move(value); }
    void setName(OVAutoPtr<OVString> value) { name_ = std::move(value); }
    void setSig(OVAutoPtr<OVString> value) { sig_ = std::move(value); }
    // Stores the type only; deriveKind() turns it into the kind.
    void setType(OVAutoPtr<OVString> value) { type_ = std::move(value); }
    void setKind(int32_t value) { kind_ = value; }
    void setArtistId(OVAutoPtr<OVString> value) { artistId_ = std::move(value); }
    void setCategorysequence(int32_t value) { categorysequence_ = value; }
    void setCategoryname(OVAutoPtr<OVString> value) { categoryname_ = std::move(value); }
    void setSequence(int32_t value) { sequence_ = value; }
    void setTopstation(int32_t value) { topstation_ = value; }
    void setCustom(bool value) { custom_ = value; }
    void setSync(bool value) { sync_ = value; }
    void setMyorder(int32_t value) { myorder_ = value; }
    void setDescription(OVAutoPtr<OVString> value) { description_ = std::move(value); }
    void setStationImage(OVAutoPtr<OVObject> value) { stationImage_ = std::move(value); }
    void setStationImageURL(OVAutoPtr<OVString> value) { stationImageURL_ = std::move(value); }
    void setSliders(OVAutoPtr<OVStationSliderArray> value) { sliders_ = std::move(value); }

    // Sets the kind (and, for an artist station, the artist id) from the current type.
    void deriveKind();
    // The kind a type stands for; artistId receives the artist id of an artist station
    // and is left alone otherwise.
    static int32_t kindOf(const OVString* type, OVAutoPtr<OVString>& artistId);

    // The last path segment of the station id: the picture's id on the image path.
    OVAutoPtr<OVString> stationImageId() const;
    static OVAutoPtr<OVString> imageIdOf(const OVString* sid);

private:
    OVAutoPtr<OVString> sid_;
    OVAutoPtr<OVString> name_;
    OVAutoPtr<OVString> sig_;
    OVAutoPtr<OVString> type_;
    int32_t kind_ = OVStationKindOther;
    OVAutoPtr<OVString> artistId_;
    int32_t categorysequence_ = 0;
    OVAutoPtr<OVString> categoryname_;
    int32_t sequence_ = 0;
    int32_t topstation_ = 0;
    bool custom_ = false;
    bool sync_ = false;
    int32_t myorder_ = 0;
    OVAutoPtr<OVString> description_;
    OVAutoPtr<OVObject> stationImage_;
    OVAutoPtr<OVString> stationImageURL_;
    OVAutoPtr<OVStationSliderArray> sliders_;
};
