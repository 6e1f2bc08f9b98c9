#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVXMLAttributes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class OVStationSlider;
using OVStationSliderArray = OVArray<OVAutoPtr<OVStationSlider>>;

// One tuning slider of a station (its id, display name and current weight). A station's
// sliders sit in a fixed array of kSlotCount slots; which slot a slider takes follows
// from its id, and empty slots hold null.
class OVStationSlider : public OVObject {
public:
    static constexpr size_t kSlotCount = 5;
    static constexpr int32_t kPremiumTier = 5;

    OVAutoPtr<OVString> id() const { return id_; }
    OVAutoPtr<OVString> name() const { return name_; }
    OVAutoPtr<OVString> weight() const { return weight_; }
    void setId(OVAutoPtr<OVString> value) { id_ = std::move(value); }
    void setName(OVAutoPtr<OVString> value) { name_ = std::move(value); }
    void setWeight(OVAutoPtr<OVString> value) { weight_ = std::move(value); }

    // A slider from the "id", "name" and "weight" attributes of a "Slider" element.
    static OVAutoPtr<OVStationSlider> fromAttributes(const OVXMLAttributes& attributes);

    // The slot for a slider id seen by an account of the given tier, or -1 when such a
    // slider is not shown. Slider 13 is offered from the premium tier on; the test is made
    // on the id's value, so "013" or " 13" cannot slip past it.
    static int slotFor(const OVString* id, int32_t tier);

    // Grows sliders to kSlotCount slots; slots that exist keep their sliders.
    static void giveSlots(OVStationSliderArray& sliders);

    // Puts slider into its slot, replacing what was there. Returns false (and stores
    // nothing) when the slider has no slot for this tier or its slot does not exist yet.
    static bool place(OVStationSliderArray& sliders, const OVAutoPtr<OVStationSlider>& slider,
                      int32_t tier);

private:
    OVAutoPtr<OVString> id_;
    OVAutoPtr<OVString> name_;
    OVAutoPtr<OVString> weight_;
};
