/*
 * Parses fuzz bytes as a station-builder response under a tier taken from the first byte's low bit
 * (5 when odd, 1 otherwise or for empty input); success must give sid, description and a slider
 * array that is empty or exactly kSlotCount long.
 */
#include "fuzz/model/ModelFuzzing.h"
#include "model/OVStationBuilderXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = modelfuzz::body(data, size);
    modelfuzz::InputTier tier(data, size);
    OVStationBuilderXMLParser parser(&tier);
    if (!parser.parse(text.c_str())) {
        return 0;
    }
    modelfuzz::requireEnvelope(parser);
    modelfuzz::require(parser.sid() && parser.description());
    OVAutoPtr<OVStationSliderArray> sliders = parser.sliders();
    modelfuzz::require(sliders->count() == 0 || sliders->count() == OVStationSlider::kSlotCount);
    for (size_t i = 0; i < sliders->count(); ++i) {
        const OVAutoPtr<OVStationSlider>& slider = sliders->objectAtIndex(i);
        if (slider) {
            // Each slider present must sit at the slot slotFor computes for its id under the same
            // tier; empty slots are skipped.
            modelfuzz::require(OVStationSlider::slotFor(slider->id().get(), tier.tier()) ==
                               static_cast<int>(i));
        }
    }
    return 0;
}
