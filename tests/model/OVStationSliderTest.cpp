/*
 * Tests the slider slot rule and placement. slotFor maps an id and a tier to a slot index, or to
 * -1 when no slot applies. place can only put a slider into its slot once giveSlots has filled the
 * array up to kSlotCount entries.
 */
#include "model/OVStationSlider.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

TEST(OVStationSliderTest, SlotRule) {
    struct Case {
        const char16_t* id; // null: no id
        int32_t tier;
        int slot;
    };
    // Id 13 reaches slot 4 only from tier 5 up. The id is read from its leading digits: " 9" and
    // "9abc" count as 9, "013" as 13, while "x9", a negative or an overflowing number gives -1.
    const Case cases[] = {
        {u"9", 1, 0},    {u"3", 1, 1},      {u"11", 1, 1},
        {u"12", 1, 2},   {u"4", 1, 3},      {u"10", 1, 3},
        {u"13", 4, -1},  {u"13", 5, 4},     {u"13", 99, 4},
        {u"0", 10, -1},  {u"1", 10, -1},    {u"14", 10, -1},
        {u"", 10, -1},   {nullptr, 10, -1}, {u"x9", 10, -1},
        {u"013", 1, -1}, {u"013", 5, 4},    {u" 9", 1, 0},
        {u"9abc", 1, 0}, {u"-13", 10, -1},  {u"99999999999", 10, -1},
    };
    for (const Case& c : cases) {
        OVAutoPtr<OVString> id = c.id ? OVString::copy(c.id) : nullptr;
        EXPECT_EQ(OVStationSlider::slotFor(id.get(), c.tier), c.slot)
            << modeltest::utf8(id) << " tier " << c.tier;
    }
}

TEST(OVStationSliderTest, PlaceNeedsSlots) {
    OVStationSliderArray sliders;
    OVAutoPtr<OVStationSlider> slider = OVMake<OVStationSlider>();
    slider->setId(OVString::copy(u"9"));
    // With an empty array there is no slot to fill, so place refuses.
    EXPECT_FALSE(OVStationSlider::place(sliders, slider, 1));
    OVStationSlider::giveSlots(sliders);
    ASSERT_EQ(sliders.count(), OVStationSlider::kSlotCount);
    EXPECT_TRUE(OVStationSlider::place(sliders, slider, 1));
    EXPECT_EQ(sliders[0].get(), slider.get());
    // Giving slots again keeps what is there.
    OVStationSlider::giveSlots(sliders);
    EXPECT_EQ(sliders.count(), OVStationSlider::kSlotCount);
    EXPECT_EQ(sliders[0].get(), slider.get());
    // A null slider is refused even when its slot exists.
    EXPECT_FALSE(OVStationSlider::place(sliders, nullptr, 1));
}
