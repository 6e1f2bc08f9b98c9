/*
 * Holds the lyrics text and the writers, publishers and type strings read from one "lyrics"
 * element. Each field keeps its default-constructed pointer until its setter runs, so a field the
 * answer lacked stays unset.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// The lyrics page of a track: the lyrics text with its writers and publishers.
class OVTrackInfo : public OVObject {
public:
    OVAutoPtr<OVString> lyrics() const { return lyrics_; }
    OVAutoPtr<OVString> writers() const { return writers_; }
    OVAutoPtr<OVString> publishers() const { return publishers_; }
    OVAutoPtr<OVString> type() const { return type_; }

    // Each setter moves its argument in and replaces whatever was stored before.
    void setLyrics(OVAutoPtr<OVString> value) { lyrics_ = std::move(value); }
    void setWriters(OVAutoPtr<OVString> value) { writers_ = std::move(value); }
    void setPublishers(OVAutoPtr<OVString> value) { publishers_ = std::move(value); }
    void setType(OVAutoPtr<OVString> value) { type_ = std::move(value); }

private:
    OVAutoPtr<OVString> lyrics_;
    OVAutoPtr<OVString> writers_;
    OVAutoPtr<OVString> publishers_;
    OVAutoPtr<OVString> type_;
};
