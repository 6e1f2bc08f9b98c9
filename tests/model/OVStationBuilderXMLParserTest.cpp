/*
 * Tests the station builder parser. sid comes from the first sid element with text and description
 * from Description. Sliders come from Slider elements inside Sliders and are placed into five
 * slots, the last filled only for a high enough tier from the FixedTier given to the constructor.
 * slotIds shows "-" for an empty slot.
 */
#include "model/OVStationBuilderXMLParser.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/TierFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modeltest::FixedTier;
using modeltest::fixture;
using modeltest::utf8;

namespace {

std::vector<std::string> slotIds(const OVStationSliderArray& sliders) {
    std::vector<std::string> ids;
    for (const OVAutoPtr<OVStationSlider>& slider : sliders) {
        ids.push_back(slider ? utf8(slider->id()) : "-");
    }
    return ids;
}

} // namespace

TEST(OVStationBuilderXMLParserTest, FixtureByTier) {
    std::u16string body = fixture("station_builder/builder.xml");
    struct Case {
        int32_t tier;
        std::vector<std::string> slots;
    };
    // Tier 1 leaves the fifth slot empty while tier 5 fills it with "13"; the other slots are the
    // same for both.
    const Case cases[] = {{1, {"-", "11", "-", "-", "-"}}, {5, {"-", "11", "-", "-", "13"}}};
    for (const Case& c : cases) {
        FixedTier tier(c.tier);
        OVStationBuilderXMLParser parser(&tier);
        ASSERT_TRUE(parser.parse(body.c_str()));
        // The empty first "sid" does not count; the first with text does.
        EXPECT_EQ(utf8(parser.sid()), "stations/400/1201");
        EXPECT_EQ(utf8(parser.description()), "A station built around The Lantern Keepers.");
        EXPECT_EQ(slotIds(*parser.sliders()), c.slots);
    }
}

TEST(OVStationBuilderXMLParserTest, Cases) {
    struct Case {
        const char* name;
        const char16_t* document;
        const char* sid;
        const char* description;
        std::vector<std::string> slots;
    };
    // The slots array stays empty unless a Sliders element was seen, and WrongCase then shows five
    // empty slots with its lowercase slider ignored. A Slider before Sliders and a sid attribute
    // are not read. Truncated keeps the sid that closed before the cut.
    const Case cases[] = {
        {"NoSid", u"<Response status=\"ok\"><Description>d</Description></Response>", "", "d", {}},
        {"SidAttributeIsNotTheSid", u"<Response><Station sid=\"a\"/></Response>", "", "", {}},
        {"FirstSidWithTextStays", u"<r><sid>a</sid><sid>b</sid></r>", "a", "", {}},
        {"SliderBeforeSliders", u"<r><Slider id=\"9\"/></r>", "", "", {}},
        {"WrongCase",
         u"<r><SID>a</SID><Sliders><slider id=\"9\"/></Sliders></r>",
         "",
         "",
         {"-", "-", "-", "-", "-"}},
        {"Truncated", u"<r><sid>abc</sid><Description>trunc", "abc", "", {}},
        {"NotXml", u"sid=abc", "", "", {}},
    };
    for (const Case& c : cases) {
        FixedTier tier(1);
        OVStationBuilderXMLParser parser(&tier);
        ASSERT_TRUE(parser.parse(c.document)) << c.name;
        EXPECT_EQ(utf8(parser.sid()), c.sid) << c.name;
        EXPECT_EQ(utf8(parser.description()), c.description) << c.name;
        EXPECT_EQ(slotIds(*parser.sliders()), c.slots) << c.name;
    }
}
