/*
 * Tests the station description parser. It reads sid from the first Station with a non-empty sid
 * attribute and the first non-empty Description. It builds an image URL from the host passed in
 * and places sliders into five slots. The tier comes from the given source, or from OVTierSource's
 * shared one when none is passed; it is read during parse and decides whether the last slot is
 * filled. Every parse starts with new values and a new sliders array.
 */
#include "model/OVStationDescriptionXMLParser.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/TierFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modeltest::FixedTier;
using modeltest::fixture;
using modeltest::utf8;

namespace {

// The slider ids slot by slot, "-" for an empty slot.
std::vector<std::string> slotIds(const OVStationSliderArray& sliders) {
    std::vector<std::string> ids;
    for (const OVAutoPtr<OVStationSlider>& slider : sliders) {
        ids.push_back(slider ? utf8(slider->id()) : "-");
    }
    return ids;
}

OVAutoPtr<OVString> host() {
    return OVString::copy(u"images.orvella.localhost");
}

} // namespace

TEST(OVStationDescriptionXMLParserTest, FixtureForBasicAndPremiumTiers) {
    struct Case {
        int32_t tier;
        std::vector<std::string> slots;
    };
    // Tiers 1 and 4 leave the fifth slot empty; tiers 5 and 10 fill it with slider 13.
    const Case cases[] = {
        {1, {"9", "3", "12", "10", "-"}},
        {4, {"9", "3", "12", "10", "-"}},
        {5, {"9", "3", "12", "10", "13"}},
        {10, {"9", "3", "12", "10", "13"}},
    };
    std::u16string body = fixture("station_description/description.xml");
    for (const Case& c : cases) {
        FixedTier tier(c.tier);
        OVStationDescriptionXMLParser parser(host(), &tier);
        ASSERT_TRUE(parser.parse(body.c_str()));
        EXPECT_EQ(utf8(parser.sid()), "stations/200/777");
        EXPECT_EQ(utf8(parser.description()),
                  "Big choruses and bigger drums, mixed from the artists you play most.");
        // "Artist" came first, but "StationImage" wins.
        EXPECT_EQ(utf8(parser.stationImageURL()),
                  "http://images.orvella.localhost/stations/777/200x200.jpg");
        EXPECT_EQ(slotIds(*parser.sliders()), c.slots) << "tier " << c.tier;
        OVAutoPtr<OVStationSlider> first = parser.sliders()->objectAtIndex(0);
        EXPECT_EQ(utf8(first->name()), "Discovery");
        EXPECT_EQ(utf8(first->weight()), "40");
    }
}

// With an Artist but no StationImage the URL is the portraits/200xy path plus the artist id;
// without a Sliders element the array is empty.
TEST(OVStationDescriptionXMLParserTest, ArtistPortraitAndFirstStation) {
    FixedTier tier(1);
    OVStationDescriptionXMLParser parser(host(), &tier);
    std::u16string body = fixture("station_description/artist_portrait.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    EXPECT_EQ(utf8(parser.sid()), "902");
    EXPECT_EQ(utf8(parser.stationImageURL()),
              "http://images.orvella.localhost/portraits/200xy/a-301");
    EXPECT_TRUE(parser.sliders()->empty());
}

TEST(OVStationDescriptionXMLParserTest, Cases) {
    struct Case {
        const char* name;
        const char16_t* document;
        const char* sid;
        const char* description;
        const char* imageURL;
        std::vector<std::string> slots;
    };
    // Slots follow the numeric value of the id: 9 to slot 1, 3 to slot 2, 12 to slot 3, 4 and 10
    // to slot 4 (later wins), and 13 to slot 5. " 3" still lands in slot 2. "nine", a missing or
    // empty id, and "-9" land nowhere. "013" and " 13" count as 13 and are dropped at tier 1. A
    // second Sliders keeps slots already filled.
    const Case cases[] = {
        {"Empty", u"<Response/>", "", "", "", {}},
        {"NotXml", u"", "", "", "", {}},
        {"SliderBeforeSlidersDropped",
         u"<r><Slider id=\"9\"/><Sliders/></r>",
         "",
         "",
         "",
         {"-", "-", "-", "-", "-"}},
        {"SecondSlidersKeepsSlots",
         u"<r><Sliders><Slider id=\"9\"/></Sliders><Sliders><Slider id=\"12\"/></Sliders></r>",
         "",
         "",
         "",
         {"9", "-", "12", "-", "-"}},
        {"SameSlotLaterWins",
         u"<r><Sliders><Slider id=\"4\"/><Slider id=\"10\"/></Sliders></r>",
         "",
         "",
         "",
         {"-", "-", "-", "10", "-"}},
        {"SliderIdsThatAreNotNumbers",
         u"<r><Sliders><Slider id=\"nine\"/><Slider/><Slider id=\"\"/><Slider id=\" 3\"/>"
         u"<Slider id=\"-9\"/></Sliders></r>",
         "",
         "",
         "",
         {"-", " 3", "-", "-", "-"}},
        {"PremiumSliderByValueNeedsTier",
         u"<r><Sliders><Slider id=\"013\"/><Slider id=\" 13\"/></Sliders></r>",
         "",
         "",
         "",
         {"-", "-", "-", "-", "-"}},
        {"FirstStationWithSidWins",
         u"<r><Station/><Station sid=\"\"/><Station sid=\"a\"/><Station sid=\"b\"/></r>",
         "a",
         "",
         "",
         {}},
        {"FirstNonEmptyDescription",
         u"<r><Description/><Description>two</Description><Description>three</Description></r>",
         "",
         "two",
         "",
         {}},
        {"LaterStationImageReplaces",
         u"<r><StationImage>a.jpg</StationImage><StationImage>b.jpg</StationImage>"
         u"<Artist id=\"x\"/></r>",
         "",
         "",
         "http://images.orvella.localhost/b.jpg",
         {}},
        {"ArtistWithoutIdLeavesAddressEmpty", u"<r><Artist/></r>", "", "", "", {}},
        {"FirstArtistWins",
         u"<r><Artist id=\"1\"/><Artist id=\"2\"/></r>",
         "",
         "",
         "http://images.orvella.localhost/portraits/200xy/1",
         {}},
        {"EmptyStationImage",
         u"<r><StationImage/></r>",
         "",
         "",
         "http://images.orvella.localhost/",
         {}},
        {"WrongCase",
         u"<r><station sid=\"a\"/><description>d</description><sliders/></r>",
         "",
         "",
         "",
         {}},
    };
    for (const Case& c : cases) {
        FixedTier tier(1);
        OVStationDescriptionXMLParser parser(host(), &tier);
        ASSERT_TRUE(parser.parse(c.document)) << c.name;
        EXPECT_EQ(utf8(parser.sid()), c.sid) << c.name;
        EXPECT_EQ(utf8(parser.description()), c.description) << c.name;
        EXPECT_EQ(utf8(parser.stationImageURL()), c.imageURL) << c.name;
        EXPECT_EQ(slotIds(*parser.sliders()), c.slots) << c.name;
    }
}

// The parser is built without a source, so the first parse reads as the basic tier and slot 5
// stays empty. After setShared the same parser fills it, showing the tier is looked up at parse
// time. Setting the shared source back to null stops it pointing at the local FixedTier once the
// test ends.
TEST(OVStationDescriptionXMLParserTest, SharedTierSourceIsUsedWhenNoneIsGiven) {
    const char16_t* document = u"<r><Sliders><Slider id=\"13\"/></Sliders></r>";
    OVStationDescriptionXMLParser parser(host());
    ASSERT_TRUE(parser.parse(document));
    EXPECT_FALSE(parser.sliders()->objectAtIndex(4)) << "no source reads as the basic tier";

    FixedTier premium(7);
    OVTierSource::setShared(&premium);
    ASSERT_TRUE(parser.parse(document));
    OVTierSource::setShared(nullptr);
    EXPECT_TRUE(parser.sliders()->objectAtIndex(4));
}

// The first sliders array is held by its own pointer, so it keeps its five slots after the second
// parse. That parse creates a different array and empties sid, description and the image URL.
TEST(OVStationDescriptionXMLParserTest, EveryParseStartsFresh) {
    FixedTier tier(1);
    OVStationDescriptionXMLParser parser(host(), &tier);
    std::u16string body = fixture("station_description/description.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    OVAutoPtr<OVStationSliderArray> first = parser.sliders();
    ASSERT_TRUE(parser.parse(u"<r/>"));
    EXPECT_NE(parser.sliders().get(), first.get());
    EXPECT_EQ(first->count(), 5u);
    EXPECT_EQ(utf8(parser.description()), "");
    EXPECT_EQ(utf8(parser.sid()), "");
    EXPECT_EQ(utf8(parser.stationImageURL()), "");
}
