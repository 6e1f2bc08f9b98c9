/*
 * Tests the order in which a tier is looked up: a given source wins, otherwise the shared source
 * set through setShared, otherwise 0. The shared source is reset to null at the end so that later
 * tests start with none.
 */
#include "model/OVTierSource.h"
#include "tests/model/TierFixture.h"

#include <gtest/gtest.h>

TEST(OVTierSourceTest, GivenSourceThenSharedThenBasic) {
    modeltest::FixedTier given(3);
    modeltest::FixedTier shared(8);
    EXPECT_EQ(OVTierSource::tierOf(nullptr), 0);
    EXPECT_EQ(OVTierSource::tierOf(&given), 3);
    OVTierSource::setShared(&shared);
    EXPECT_EQ(OVTierSource::tierOf(nullptr), 8);
    EXPECT_EQ(OVTierSource::tierOf(&given), 3);
    OVTierSource::setShared(nullptr);
    EXPECT_EQ(OVTierSource::tierOf(nullptr), 0);
}
