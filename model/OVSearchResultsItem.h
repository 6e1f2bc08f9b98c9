/*
 * Declares the abstract base shared by every search hit. Each subclass reports its kind through
 * itemType(), and the four common fields are strings that the response reader sets one by one.
 * Results are held as an array of pointers to this base, so code that reads the list switches on
 * itemType() to tell the kinds apart.
 */
#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// One hit of a catalogue search. Every value stays the text the service sent, the score
// and popularity included.
class OVSearchResultsItem : public OVObject {
public:
    // The values are fixed per subclass: Artist, Song and Station hits each return their own.
    enum ItemType : int { Artist = 0, Song = 1, Station = 2 };

    // Pure virtual, so only a concrete hit kind can be created.
    virtual int itemType() const = 0;

    OVAutoPtr<OVString> score() const { return score_; }
    OVAutoPtr<OVString> id() const { return id_; }
    OVAutoPtr<OVString> name() const { return name_; }
    OVAutoPtr<OVString> popularity() const { return popularity_; }
    void setScore(OVAutoPtr<OVString> value) { score_ = std::move(value); }
    void setId(OVAutoPtr<OVString> value) { id_ = std::move(value); }
    void setName(OVAutoPtr<OVString> value) { name_ = std::move(value); }
    void setPopularity(OVAutoPtr<OVString> value) { popularity_ = std::move(value); }

private:
    OVAutoPtr<OVString> score_;
    OVAutoPtr<OVString> id_;
    OVAutoPtr<OVString> name_;
    OVAutoPtr<OVString> popularity_;
};

using OVSearchResultsArray = OVArray<OVAutoPtr<OVSearchResultsItem>>;
