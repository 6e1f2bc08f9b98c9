/*
 * Tests how OVStation derives its kind and artist id from the type string, and how an image id is
 * cut from a station's sid.
 */
#include "model/OVStation.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::utf8;

TEST(OVStationTest, KindFromType) {
    struct Case {
        const char16_t* type; // null: no type at all
        int32_t kind;
        const char* artistId;
    };
    // Matching is exact and case-sensitive. An absent or empty type is Plain. The prefix "artist:"
    // gives Artist, with the rest of the string as the artist id, even when that rest is empty.
    // The prefix "stations/" gives Stations. Anything else is Other.
    const Case cases[] = {
        {nullptr, OVStationKindPlain, "<null>"},
        {u"", OVStationKindPlain, "<null>"},
        {u"artistMix", OVStationKindArtistMix, "<null>"},
        {u"artistMixed", OVStationKindOther, "<null>"},
        {u"ArtistMix", OVStationKindOther, "<null>"},
        {u"artist:1234", OVStationKindArtist, "1234"},
        {u"artist:", OVStationKindArtist, ""},
        {u"Artist:1234", OVStationKindOther, "<null>"},
        {u"stations/abc", OVStationKindStations, "<null>"},
        {u"stations", OVStationKindOther, "<null>"},
        {u"genre", OVStationKindOther, "<null>"},
    };
    for (const Case& c : cases) {
        OVStation station;
        station.setType(c.type != nullptr ? OVString::copy(c.type) : nullptr);
        // The kind and artist id are read only after an explicit deriveKind call on the type just
        // set.
        station.deriveKind();
        std::string label = c.type != nullptr ? OVString::copy(c.type)->utf8() : "<absent>";
        EXPECT_EQ(station.kind(), c.kind) << label;
        EXPECT_EQ(utf8(station.artistId()), c.artistId) << label;
    }
}

TEST(OVStationTest, ImageIdIsTheLastPathSegment) {
    struct Case {
        const char16_t* sid;
        const char* id;
    };
    // The image id is the part after the last '/': empty when the sid ends in a slash, the whole
    // string when there is no slash, and empty for a null sid.
    const Case cases[] = {
        {u"stations/123/456", "456"},
        {u"789", "789"},
        {u"", ""},
        {nullptr, ""},
        {u"a/", ""},
        {u"/x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(OVStation::imageIdOf(c.sid ? OVString::copy(c.sid).get() : nullptr)), c.id);
    }
}
