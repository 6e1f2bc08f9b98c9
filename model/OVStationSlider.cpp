/*
 * Builds sliders from element attributes and places them into a fixed-length array, using a slot
 * derived from the slider's id and the account tier. giveSlots must run first, since place refuses
 * any slot at or beyond the array's current count.
 */
#include "model/OVStationSlider.h"

OVAutoPtr<OVStationSlider> OVStationSlider::fromAttributes(const OVXMLAttributes& attributes) {
    OVAutoPtr<OVStationSlider> slider = OVMake<OVStationSlider>();
    OVAutoPtr<OVString> value;
    if (attributes.getValueFromName("id", value)) {
        slider->setId(value);
    }
    if (attributes.getValueFromName("name", value)) {
        slider->setName(value);
    }
    if (attributes.getValueFromName("weight", value)) {
        slider->setWeight(value);
    }
    return slider;
}

int OVStationSlider::slotFor(const OVString* id, int32_t tier) {
    // Example: "3" and "11" both map to slot 1, so whichever is placed later replaces the other;
    // "13" gives slot 4 at tier 5 and -1 at tier 4.
    switch (OVString::intValueOf(id)) {
    case 9:
        return 0;
    case 3:
    case 11:
        return 1;
    case 12:
        return 2;
    case 4:
    case 10:
        return 3;
    case 13:
        return tier >= kPremiumTier ? 4 : -1;
    default:
        // Includes id "0" and ids that are not numbers.
        return -1;
    }
}

void OVStationSlider::giveSlots(OVStationSliderArray& sliders) {
    while (sliders.count() < kSlotCount) {
        sliders.append(nullptr);
    }
}

bool OVStationSlider::place(OVStationSliderArray& sliders, const OVAutoPtr<OVStationSlider>& slider,
                            int32_t tier) {
    if (!slider) {
        return false;
    }
    int slot = slotFor(slider->id().get(), tier);
    // Without giveSlots an empty array has count 0, so every placement fails here.
    if (slot < 0 || static_cast<size_t>(slot) >= sliders.count()) {
        return false;
    }
    sliders[static_cast<size_t>(slot)] = slider;
    return true;
}
