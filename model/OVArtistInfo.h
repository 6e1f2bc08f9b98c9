#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// The artist page of a track: the biography.
class OVArtistInfo : public OVObject {
public:
    OVAutoPtr<OVString> artistBio() const { return artistBio_; }
    void setArtistBio(OVAutoPtr<OVString> value) { artistBio_ = std::move(value); }

private:
    OVAutoPtr<OVString> artistBio_;
};
