/*
 * Tests that the station-list parser turns an XML body into a station listing. Fixture tests parse
 * one shared fixture in SetUp and then inspect the listing it builds. The checks cover category
 * order, the split into special and other categories, the map from name to category, a single
 * object per station id, and the station attributes and kinds. Edge tests build a parser per
 * inline document and check the completeness flag, the response code, replacement of the listing
 * on a later parse, and the size caps.
 */
#include "model/OVStationListXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modeltest::fixture;
using modeltest::utf8;

namespace {

// Keeps array order so the vectors compare in document order; a category without a name comes out
// as "<null>", which is how the tests below spot the unnamed category.
std::vector<std::string> namesOf(const OVStationCategoryArray& categories) {
    std::vector<std::string> names;
    for (const OVAutoPtr<OVStationCategory>& category : categories) {
        names.push_back(utf8(category->name()));
    }
    return names;
}

// A fresh parser and listing are made for each TEST_F, so no test sees what another one changed.
class OVStationListXMLParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::u16string body = fixture("station_list/station_list.xml");
        // A fatal assertion in SetUp makes gtest skip the test body, so every test body may use
        // listing without a null check.
        ASSERT_TRUE(parser.parse(body.c_str()));
        listing = parser.stationListing();
        ASSERT_TRUE(listing);
    }

    // Copies the id into an OVString for the lookup; a station that is not found comes back null,
    // which callers check with ASSERT_TRUE.
    OVAutoPtr<OVStation> station(const char16_t* sid) {
        return listing->stationForId(OVString::copy(sid).get());
    }

    OVStationListXMLParser parser;
    OVAutoPtr<OVStationListing> listing;
};

} // namespace

// "Favorites " with its trailing space stays separate from "Favorites" and falls among the other
// categories, so the special names must match exactly.
TEST_F(OVStationListXMLParserTest, CategoriesInDocumentOrderSplitIntoSpecialAndOther) {
    EXPECT_TRUE(listing->isComplete());
    EXPECT_EQ(namesOf(*listing->allCategories()),
              (std::vector<std::string>{"Favorites", "Rock & Roll", "Top Stations", "Favorites ",
                                        "<null>"}));
    EXPECT_EQ(namesOf(*listing->specialCategories()),
              (std::vector<std::string>{"Favorites", "Top Stations"}));
    EXPECT_EQ(namesOf(*listing->otherCategories()),
              (std::vector<std::string>{"Rock & Roll", "Favorites ", "<null>"}));
    // The unnamed category is listed but not entered under a name.
    EXPECT_EQ(listing->categoriesByName()->count(), 4u);
    // Only the exact name finds the category; it must then carry the sid given in the document.
    OVAutoPtr<OVStationCategory> rock = listing->categoriesByName()->valueForKey(u"Rock & Roll");
    ASSERT_TRUE(rock);
    EXPECT_EQ(utf8(rock->sid()), "cat/rock");
}

// The same sid appears in the first two categories; the expected attributes are those of its first
// appearance, under Favorites.
TEST_F(OVStationListXMLParserTest, StationSharedBetweenCategoriesIsOneObjectWithFirstAttributes) {
    OVAutoPtr<OVStation> harbour = station(u"stations/100/881");
    ASSERT_TRUE(harbour);
    OVAutoPtr<OVStationCategory> favorites = listing->allCategories()->objectAtIndex(0);
    OVAutoPtr<OVStationCategory> rock = listing->allCategories()->objectAtIndex(1);
    EXPECT_EQ(favorites->stations()->objectAtIndex(0).get(), harbour.get());
    EXPECT_EQ(rock->stations()->objectAtIndex(0).get(), harbour.get());
    EXPECT_EQ(utf8(harbour->name()), "Harbour Radio");
    EXPECT_EQ(harbour->sequence(), 1);
    EXPECT_EQ(utf8(harbour->sig()), "s1");
    EXPECT_EQ(harbour->categorysequence(), 1);
    EXPECT_EQ(utf8(harbour->categoryname()), "Favorites");
    EXPECT_TRUE(harbour->custom());
    EXPECT_TRUE(harbour->sync());
    EXPECT_EQ(harbour->myorder(), 3);
    EXPECT_EQ(harbour->kind(), OVStationKindPlain);
    // The image id is the last path segment of the sid "stations/100/881".
    EXPECT_EQ(utf8(harbour->stationImageId()), "881");

    // A change made through one category is seen through the other.
    harbour->setDescription(OVString::copy(u"changed"));
    // Reading through the second category shows the edit, which holds only if both categories
    // point to the same object.
    EXPECT_EQ(utf8(rock->stations()->objectAtIndex(0)->description()), "changed");
}

TEST_F(OVStationListXMLParserTest, StationAttributesAndKinds) {
    struct Case {
        const char16_t* sid;
        int32_t kind;
        const char* artistId;
        bool custom;
        bool sync;
        int32_t sequence;
        int32_t topstation;
    };
    // Artist stations carry the id found after "artist:" in their type, while others keep a null
    // artist id; "777-old" ends up as Other.
    const Case cases[] = {
        {u"902", OVStationKindArtist, "a-301", false, false, 2, 0},
        {u"stations/200/777", OVStationKindArtistMix, "<null>", false, false, 0, 0},
        {u"stations/300/555", OVStationKindStations, "<null>", false, false, 0, 1},
        {u"777-old", OVStationKindOther, "<null>", false, false, 0, 0},
        {u"loose-1", OVStationKindPlain, "<null>", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        OVAutoPtr<OVStation> s = station(c.sid);
        // The streamed sid names the failing case, and ASSERT stops the whole test at the first
        // missing station.
        ASSERT_TRUE(s) << OVString::copy(c.sid)->utf8();
        EXPECT_EQ(s->kind(), c.kind) << s->sid()->utf8();
        EXPECT_EQ(utf8(s->artistId()), c.artistId) << s->sid()->utf8();
        EXPECT_EQ(s->custom(), c.custom) << s->sid()->utf8();
        EXPECT_EQ(s->sync(), c.sync) << s->sid()->utf8();
        EXPECT_EQ(s->sequence(), c.sequence) << s->sid()->utf8();
        EXPECT_EQ(s->topstation(), c.topstation) << s->sid()->utf8();
    }
    // The station outside any category is known but listed nowhere; the unnamed category
    // lists a station met before.
    EXPECT_EQ(listing->stationsById()->count(), 6u);
    // Index 4 is the unnamed category and index 3 is "Favorites ", which lists no station.
    OVAutoPtr<OVStationCategory> unnamed = listing->allCategories()->objectAtIndex(4);
    ASSERT_EQ(unnamed->stations()->count(), 1u);
    EXPECT_EQ(unnamed->stations()->objectAtIndex(0).get(), station(u"902").get());
    EXPECT_EQ(listing->allCategories()->objectAtIndex(3)->stations()->count(), 0u);
}

// Each document lacks a usable Category element. parse still returns true for truncated and
// non-XML input; only isComplete reports the break.
TEST(OVStationListXMLParserEdgeTest, DocumentsWithoutCategories) {
    struct Case {
        const char* name;
        const char16_t* document;
        bool complete;
        size_t stations;
        int32_t code;
    };
    // "StationWithoutSid" drops a station that has no id. "WrongCase" shows that element names are
    // matched case by case. In "Truncated", the station read before the cut still counts.
    const Case cases[] = {
        {"NoCategory", u"<Response status=\"ok\" code=\"200\"><Stations/></Response>", true, 0,
         200},
        {"StationWithoutSid", u"<Response code=\"200\"><Station name=\"x\"/></Response>", true, 0,
         200},
        {"ErrorAnswer", u"<Response status=\"fail\" code=\"401\"/>", true, 0, 401},
        {"WrongCase", u"<Response><category name=\"A\"><station sid=\"1\"/></category></Response>",
         true, 0, 0},
        {"Truncated", u"<Response code=\"200\"><Station sid=\"1\"/><Stat", false, 1, 200},
        {"NotXml", u"<<<>>>", false, 0, 0},
    };
    for (const Case& c : cases) {
        OVStationListXMLParser parser;
        // parse returns true even for "<<<>>>", so its result alone does not tell whether the XML
        // was well formed.
        ASSERT_TRUE(parser.parse(c.document)) << c.name;
        ASSERT_TRUE(parser.stationListing()) << c.name;
        EXPECT_TRUE(parser.stationListing()->allCategories()->empty()) << c.name;
        EXPECT_EQ(parser.stationListing()->isComplete(), c.complete) << c.name;
        EXPECT_EQ(parser.stationListing()->stationsById()->count(), c.stations) << c.name;
        // With no code attribute, as in WrongCase and NotXml, intValueOf gives 0.
        EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), c.code) << c.name;
    }
}

// The first listing stays alive through its own OVAutoPtr and keeps its one category. The new
// listing does not inherit station "1", so the station table is rebuilt on each parse.
TEST(OVStationListXMLParserEdgeTest, SecondParseBuildsANewListing) {
    OVStationListXMLParser parser;
    ASSERT_TRUE(parser.parse(u"<r><Category name=\"A\"><Station sid=\"1\"/></Category></r>"));
    OVAutoPtr<OVStationListing> first = parser.stationListing();
    ASSERT_TRUE(parser.parse(u"<r><Category name=\"B\"/></r>"));
    EXPECT_NE(parser.stationListing().get(), first.get());
    EXPECT_EQ(first->allCategories()->count(), 1u);
    EXPECT_EQ(parser.stationListing()->stationsById()->count(), 0u);
    EXPECT_EQ(utf8(parser.stationListing()->allCategories()->objectAtIndex(0)->name()), "B");
}

// Both categories stay in document order, and the name map keeps the later one, which has sid "2".
TEST(OVStationListXMLParserEdgeTest, DuplicateCategoryNamesKeepBothAndMapTheLater) {
    OVStationListXMLParser parser;
    ASSERT_TRUE(
        parser.parse(u"<r><Category name=\"A\" sid=\"1\"/><Category name=\"A\" sid=\"2\"/></r>"));
    OVAutoPtr<OVStationListing> listing = parser.stationListing();
    EXPECT_EQ(listing->allCategories()->count(), 2u);
    EXPECT_EQ(utf8(listing->categoriesByName()->valueForKey(u"A")->sid()), "2");
}

TEST(OVStationListXMLParserEdgeTest, CapsBoundTheListing) {
    // More categories and distinct stations than the caps allow; the extra ones are
    // ignored, but known stations still join later categories.
    std::string document = "<r>";
    // Every category lists station "1", so after the first category no new distinct station is
    // added until the "last" category.
    for (size_t i = 0; i < OVStationListXMLParser::kMaxCategories + 5; ++i) {
        document += "<Category name=\"c" + std::to_string(i) + "\"><Station sid=\"1\"/></Category>";
    }
    document += "<Category name=\"last\">";
    for (size_t i = 0; i < OVStationListXMLParser::kMaxStations + 5; ++i) {
        document += "<Station sid=\"s" + std::to_string(i) + "\"/>";
    }
    document += "</Category></r>";
    OVStationListXMLParser parser;
    // The document is built as 8-bit text and widened to the char16_t form that parse takes.
    std::u16string body = modeltest::widen(document);
    ASSERT_TRUE(parser.parse(body.c_str()));
    OVAutoPtr<OVStationListing> listing = parser.stationListing();
    // The counts equal the caps exactly, and isComplete stays true, so reaching a cap is not
    // reported as a truncated document.
    EXPECT_EQ(listing->allCategories()->count(), OVStationListXMLParser::kMaxCategories);
    EXPECT_EQ(listing->stationsById()->count(), OVStationListXMLParser::kMaxStations);
    EXPECT_TRUE(listing->isComplete());
}
