/*
 * Tests OVStationListing without a parser. findOrCreateStation returns true only when the id was
 * already known and hands back the single station for that id through its out-parameter.
 * addCategory files each category into the all, special, other and by-name collections.
 */
#include "model/OVStationListing.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::utf8;

TEST(OVStationListingTest, FindOrCreateKeepsOneStationPerId) {
    OVStationListing listing;
    OVAutoPtr<OVStation> created;
    // A false result means a new station was created; it carries the given sid, a null name and
    // kind Other.
    EXPECT_FALSE(listing.findOrCreateStation(OVString::copy(u"s/1").get(), created));
    ASSERT_TRUE(created);
    EXPECT_EQ(utf8(created->sid()), "s/1");
    EXPECT_EQ(utf8(created->name()), "<null>");
    EXPECT_EQ(created->kind(), OVStationKindOther);

    OVAutoPtr<OVStation> found;
    EXPECT_TRUE(listing.findOrCreateStation(OVString::copy(u"s/1").get(), found));
    EXPECT_EQ(found.get(), created.get());
    // Keys are exact.
    EXPECT_FALSE(listing.findOrCreateStation(OVString::copy(u"S/1").get(), found));
    // A null id is the empty id.
    EXPECT_FALSE(listing.findOrCreateStation(nullptr, found));
    // The three ids now stored are "s/1", "S/1" and the empty id.
    EXPECT_EQ(utf8(found->sid()), "");
    EXPECT_EQ(listing.stationsById()->count(), 3u);
}

TEST(OVStationListingTest, AddCategorySortsIntoTheLists) {
    OVStationListing listing;
    auto make = [](const char16_t* name) {
        OVAutoPtr<OVStationCategory> category = OVMake<OVStationCategory>();
        if (name != nullptr) {
            category->setName(OVString::copy(name));
        }
        return category;
    };
    listing.addCategory(make(u"Jazz"));
    listing.addCategory(make(u"Recently Played"));
    // An unnamed category enters the all and other lists but not the name map. The null pointer on
    // the next line is ignored, which leaves 3 categories in all.
    listing.addCategory(make(nullptr));
    listing.addCategory(nullptr);
    EXPECT_EQ(listing.allCategories()->count(), 3u);
    EXPECT_EQ(listing.specialCategories()->count(), 1u);
    EXPECT_EQ(listing.otherCategories()->count(), 2u);
    EXPECT_EQ(listing.categoriesByName()->count(), 2u);
    // A listing built by hand, with no parse, is not complete.
    EXPECT_FALSE(listing.isComplete());
}
