// Which tracks a listener may skip: the three conditions the skip command and the bans
// rely on, one at a time and together.
#include "app/OVAppStateMachine.h"
#include "model/OVTrack.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* skips; // null: the answer had none
    const char* skip;
    bool skipped;
    bool allowed;
};

class OVAppStateMachineSkipTest : public ::testing::TestWithParam<Case> {};

TEST_P(OVAppStateMachineSkipTest, SkipsLeftSkippingAllowedAndNotSkippedYet) {
    const Case& c = GetParam();
    auto track = OVMake<OVTrack>();
    if (c.skips != nullptr) {
        track->setSkips(OVString::fromNarrow(c.skips));
    }
    if (c.skip != nullptr) {
        track->setSkip(OVString::fromNarrow(c.skip));
    }
    track->setSkipped(c.skipped);
    EXPECT_EQ(OVAppStateMachine::canSkip(track.get()), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, OVAppStateMachineSkipTest,
    ::testing::Values(Case{"6", "yes", false, true}, Case{"1", nullptr, false, true},
                      Case{nullptr, nullptr, false, true}, Case{"", "", false, true},
                      Case{"0", "yes", false, false}, Case{"6", "no", false, false},
                      Case{"6", "yes", true, false}, Case{"0", "no", true, false}));

TEST(OVAppStateMachineSkipTest, NoTrackCannotBeSkipped) {
    EXPECT_FALSE(OVAppStateMachine::canSkip(nullptr));
}

} // namespace
