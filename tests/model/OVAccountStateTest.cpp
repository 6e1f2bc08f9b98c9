/*
 * Checks an account state's starting values, and how the shared state serves as the tier source
 * that parsers consult, without a separate state ever displacing it.
 */
#include "model/OVAccountState.h"

#include <gtest/gtest.h>

namespace {

TEST(OVAccountStateTest, StartsSignedOutWithEmptyUpdateAndUpgradeInformation) {
    auto state = OVMake<OVAccountState>();
    EXPECT_EQ(state->tier(), 0);
    EXPECT_FALSE(state->isExplicit());
    EXPECT_EQ(state->stationListing(), nullptr);
    EXPECT_EQ(state->currentStation(), nullptr);
    EXPECT_EQ(state->currentTrack(), nullptr);
    EXPECT_EQ(state->onDeckTrack(), nullptr);
    ASSERT_TRUE(state->searchQuery());
    EXPECT_EQ(state->searchQuery()->length(), 0u);
    ASSERT_TRUE(state->updateInfo());
    EXPECT_FALSE(state->updateInfo()->hasMandatory());
    ASSERT_TRUE(state->upgradeInfo());
    EXPECT_EQ(state->upgradeInfo()->upgrade()->length(), 0u);
    // Setting a null query still leaves a non-null search query.
    state->setSearchQuery(nullptr);
    EXPECT_TRUE(state->searchQuery());
}

TEST(OVAccountStateTest, TheSharedStateIsTheParsersTierSource) {
    OVAutoPtr<OVAccountState> shared = OVAccountState::sharedState();
    EXPECT_EQ(OVAccountState::sharedState(), shared);
    EXPECT_EQ(OVTierSource::shared(), shared.get());
    // tierOf(nullptr) falls back to the shared source, so a tier set on the shared state reads
    // back through it.
    shared->setTier(5);
    EXPECT_EQ(OVTierSource::tierOf(nullptr), 5);
    // Restores tier 0 so later tests do not see this change to the shared state.
    shared->setTier(0);

    // A separate state never takes over the shared source, not even when it goes.
    {
        auto separate = OVMake<OVAccountState>();
        separate->setTier(3);
        // Given a state directly, tierOf reads that state's own tier.
        EXPECT_EQ(OVTierSource::tierOf(separate.get()), 3);
    }
    EXPECT_EQ(OVTierSource::shared(), shared.get());
}

} // namespace
